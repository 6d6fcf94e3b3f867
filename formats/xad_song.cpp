// The playing time of the XAD players, as AdPlug's XAD frame calls them:
// each call at the player's rate; every `speed` calls (the speed as it
// stood before) the player reads its next row or events. The song ends on
// the call on which the player goes back to an earlier place or starts
// over, which is not played.
//
// - Hypnosis (60 Hz): rows of nine events and three spare bytes from
//   offset 0x69 to the end of the data; the speed at offset 5.
// - PSI (70 Hz): eight channels, each a stream of events with its loop;
//   0 goes to the loop, a byte with the top bit sets the channel's note
//   length in rows. The song goes back once every channel has looped.
// - Flash (17.5 Hz): orders at 0x600 ended by 0xFF, patterns of 64 rows of
//   nine 2-byte events from 0x633; 0x01 breaks the pattern, 0xFy sets the
//   speed to y + 1.
// - RAT (60 Hz): its header's channel count, order end, start and loop,
//   speed and the paragraph of its patterns of 64 rows of 5-byte events;
//   effect 1 sets the speed, 2 jumps (back: the song loops), 3 breaks.
// - Hybrid: orders of nine patterns at 0x1D4, patterns of 64 rows of
//   2-byte events from 0xADE; its own speed counter (from 6), whose speed
//   also sets the rate (34, 42, 43 or 44 Hz for speeds 2, 5, 6 and 7, else
//   50 Hz); 0x7D sets the speed, 0x7E jumps (back: the song loops), 0x7F
//   breaks.
// - BMF Adlib Tracker (0.9b at 18.2 Hz, 1.1 at 68.5 Hz, 1.2 at 70 Hz): nine
//   channel streams of events, each a note with an optional delay and
//   command, with loop marks; 1.2's command 4 sets the speed at once. The
//   song goes back once every stream has ended.
#include <algorithm>
#include <array>
#include <string_view>
#include <vector>

#include "formats/adlib_songs.h"
#include "formats/module_info.h"
#include "formats/xad_layout.h"

namespace sondrix {

namespace {

using namespace xad_layout;

constexpr double longest_seconds = 3600;
constexpr size_t rows = 64;
constexpr uint8_t last_row = rows - 1;
constexpr size_t most_data = 1 << 20;

// The player's data, read as the players read it: a byte past the end
// reads as 0.
class Tune {
  public:
    explicit Tune(std::vector<uint8_t> bytes) : bytes_(std::move(bytes)) {}
    uint8_t at(uint64_t i) const { return i < bytes_.size() ? bytes_[i] : 0; }
    uint16_t u16(uint64_t i) const { return static_cast<uint16_t>(at(i) | at(i + 1) << 8); }
    void set(uint64_t i, uint8_t v) {
        if (i < bytes_.size()) bytes_[i] = v;
    }
    uint64_t size() const { return bytes_.size(); }

  private:
    std::vector<uint8_t> bytes_;
};

// The frame's calls: the player's update every `speed` calls, its rate
// after each call. A player has speed, update(counter) (true when the
// song goes back; BMF sets the frame's counter) and rate().
template <typename Player> Song calls_of(Player& player) {
    TickedSong song;
    uint8_t counter = 1;
    const auto most_calls = static_cast<uint64_t>(longest_seconds * 70);
    for (uint64_t call = 0; call < most_calls; ++call) {
        if (--counter == 0) {
            counter = player.speed;
            if (player.update(counter)) return song.finish();
        }
        song.wait(1, player.rate());
    }
    Song cut = song.finish();
    cut.cut = true;
    return cut;
}

struct Hypnosis {
    static constexpr uint8_t speed_at = 5;
    static constexpr uint64_t rows_at = 0x69;
    static constexpr uint64_t row_size = 12;
    const Tune& tune;
    uint8_t speed = tune.at(speed_at);
    uint64_t pointer = rows_at;

    bool update(uint8_t&) {
        pointer += row_size;
        return pointer >= tune.size();
    }
    static double rate() { return 60; }
};

struct Psi {
    static constexpr size_t voices = 8;
    static constexpr uint64_t sequences_pointer_at = 2;
    static constexpr uint8_t length_flag = 0x80;
    Tune& tune;
    uint8_t speed;
    uint64_t table = tune.u16(sequences_pointer_at);
    std::array<uint8_t, voices> length{};
    std::array<uint8_t, voices> left{};
    std::array<bool, voices> looped{};

    Psi(Tune& t, uint8_t s) : tune(t), speed(s) {
        length.fill(1);
        left.fill(1);
    }
    bool update(uint8_t&) {
        bool song_looped = false;
        for (size_t i = 0; i < voices; ++i) {
            const uint64_t place = table + 4 * i;
            uint16_t ptr = tune.u16(place);
            if (--left[i] != 0) continue;
            uint8_t event = tune.at(ptr++);
            if (event == 0) {
                ptr = tune.u16(place + 2);
                event = tune.at(ptr++);
                looped[i] = true;
                song_looped = std::all_of(looped.begin(), looped.end(), [](bool b) { return b; });
            }
            if ((event & length_flag) != 0) {
                length[i] = event & ~length_flag;
                ptr++;
            }
            left[i] = length[i];
            // The player keeps the place in the table itself.
            tune.set(place, static_cast<uint8_t>(ptr));
            tune.set(place + 1, static_cast<uint8_t>(ptr >> 8));
        }
        return song_looped;
    }
    static double rate() { return 70; }
};

struct Flash {
    static constexpr uint64_t orders_at = 0x600;
    static constexpr uint64_t patterns_at = 0x633;
    static constexpr uint64_t pattern_size = 64 * 18;
    static constexpr uint8_t order_end = 0xFF;
    static constexpr uint8_t instrument = 0x80;
    static constexpr uint8_t pattern_break = 0x01;
    static constexpr uint8_t set_speed = 0xF;
    const Tune& tune;
    uint8_t speed;
    uint8_t order = 0;
    uint8_t row = 0;

    bool update(uint8_t&) {
        auto at = static_cast<uint16_t>(tune.at(orders_at + order) * pattern_size + row * 18u +
                                        patterns_at);
        for (size_t i = 0; i < channels; ++i, at = static_cast<uint16_t>(at + 2)) {
            const uint8_t b0 = tune.at(at);
            const uint8_t b1 = tune.at(static_cast<uint16_t>(at + 1));
            if (b0 == instrument) continue;
            if (b1 == pattern_break) row = last_row;
            if (b1 >> 4 == set_speed) speed = static_cast<uint8_t>((b1 & 0x0F) + 1);
        }
        if (++row < rows) return false;
        row = 0;
        ++order;
        if (tune.at(orders_at + order) != order_end) return false;
        order = 0;
        return true;
    }
    static double rate() { return 17.5; }
};

struct Rat {
    static constexpr uint64_t channels_at = 0x24;
    static constexpr uint64_t order_end_at = 0x26;
    static constexpr uint64_t patterns_count_at = 0x2A;
    static constexpr uint64_t order_start_at = 0x2C;
    static constexpr uint64_t order_loop_at = 0x2E;
    static constexpr uint64_t speed_at = 0x31;
    static constexpr uint64_t pattern_paragraph_at = 0x3E;
    static constexpr uint64_t orders_at = 0x40;
    static constexpr uint64_t event_size = 5;
    static constexpr uint64_t effect_in_event = 3;
    static constexpr uint8_t no_effect = 0xFF;
    enum Effect : uint8_t { set_speed = 1, jump = 2, pattern_break = 3 };
    const Tune& tune;
    uint8_t voices = tune.at(channels_at);
    uint8_t order_end = tune.at(order_end_at);
    uint8_t patterns = tune.at(patterns_count_at);
    uint8_t order_loop = tune.at(order_loop_at);
    uint64_t events = uint64_t{tune.u16(pattern_paragraph_at)} << 4;
    uint8_t speed = tune.at(speed_at);
    uint8_t order = tune.at(order_start_at);
    uint8_t row = 0;

    bool update(uint8_t&) {
        std::array<std::array<uint8_t, 2>, channels> effect{};
        const uint8_t pattern = tune.at(orders_at + order);
        for (size_t i = 0; i < voices && i < channels; ++i) {
            if (pattern >= patterns) continue;
            const uint64_t at = events + ((pattern * rows + row) * voices + i) * event_size;
            if (tune.at(at + effect_in_event) != no_effect)
                effect[i] = {tune.at(at + effect_in_event), tune.at(at + effect_in_event + 1)};
        }
        ++row;
        bool looped = false;
        for (size_t i = 0; i < voices && i < channels; ++i) {
            const uint8_t before = order;
            switch (effect[i][0]) {
            case set_speed:
                speed = effect[i][1];
                break;
            case jump:
                order = effect[i][1] < order_end ? effect[i][1] : 0;
                looped = looped || order <= before;
                row = 0;
                break;
            case pattern_break:
                row = rows;
                break;
            default:
                break;
            }
        }
        if (row >= rows) {
            row = 0;
            if (++order == order_end) {
                order = order_loop;
                looped = true;
            }
        }
        return looped;
    }
    static double rate() { return 60; }
};

struct Hybrid {
    static constexpr uint64_t orders_at = 0x1D4;
    static constexpr uint64_t patterns_at = 0xADE;
    static constexpr uint64_t pattern_size = rows * 2;
    static constexpr unsigned event_shift = 9;
    enum Event : uint8_t { set_speed = 0x7D, jump = 0x7E, pattern_break = 0x7F };
    const Tune& tune;
    uint8_t speed = 1; // the frame's: the player counts its own
    uint8_t own_speed = 6;
    uint8_t counter = 1;
    uint8_t order = 0;
    uint8_t row = 0;

    bool update(uint8_t&) {
        if (--counter != 0) return false;
        counter = own_speed;
        const uint8_t this_row = row;
        const uint8_t this_order = order;
        bool looped = false;
        for (size_t i = 0; i < channels; ++i) {
            const uint8_t pattern = tune.at(orders_at + order * uint64_t{channels} + i);
            const uint16_t event = tune.u16(patterns_at + pattern * pattern_size + this_row * 2u);
            switch (event >> event_shift) {
            case set_speed:
                own_speed = static_cast<uint8_t>(event);
                break;
            case jump:
                order = static_cast<uint8_t>(event);
                row = last_row;
                looped = looped || order <= this_order;
                break;
            case pattern_break:
                row = last_row;
                break;
            default:
                break;
            }
        }
        if (++row >= rows) {
            row = 0;
            ++order;
        }
        return looped;
    }
    double rate() const {
        switch (own_speed) {
        case 2:
            return 34;
        case 5:
            return 42;
        case 6:
            return 43;
        case 7:
            return 44;
        default:
            return 50;
        }
    }
};

class Bmf {
  public:
    uint8_t speed = 0;

    // Reads the streams as the player converts them; false where the
    // player refuses the file.
    bool load(const Tune& tune) {
        uint64_t at = 0;
        const bool marked = mark_is(tune, "BMF1.2") || mark_is(tune, "BMF1.1");
        if (marked) {
            rate_ = mark_is(tune, "BMF1.2") ? 70 : 68.5;
            at = mark_size;
            for (int text = 0; text < 2; ++text) {
                while (at < tune.size() && tune.at(at) != 0) ++at;
                if (at++ >= tune.size()) return false;
            }
        }
        if (at >= tune.size()) return false;
        speed = tune.at(at++);
        if (!marked) speed /= 3;
        uint32_t streams = 0;
        if (marked) {
            if (tune.size() < at + 4) return false;
            const uint32_t present = flags(tune, at);
            at += 4;
            for (uint32_t i = 0; i < instruments; ++i)
                if ((present >> (31 - i) & 1) != 0) at += instrument_size;
            if (tune.size() < at + 4) return false;
            const uint32_t flagged = flags(tune, at);
            at += 4;
            for (uint32_t i = 0; i < channels; ++i) streams |= (flagged >> (31 - i) & 1) << i;
        } else {
            at = mark_size + old_instruments_size;
            if (tune.size() < at || tune.at(old_stream_count_at) > channels) return false;
            streams = (1u << tune.at(old_stream_count_at)) - 1;
        }
        version_12_ = mark_is(tune, "BMF1.2");
        old_ = !marked;
        for (size_t i = 0; i < channels; ++i) {
            streams_[i].clear();
            if ((streams >> i & 1) == 0)
                streams_[i].push_back({end_of_stream, 0, 0});
            else if (!convert(tune, at, streams_[i]))
                return false;
        }
        return true;
    }

    bool update(uint8_t& counter) {
        for (size_t i = 0; i < channels; ++i) {
            Voice& v = voices_[i];
            if (v.ended) continue;
            if (v.delay != 0) {
                --v.delay;
                continue;
            }
            for (uint32_t reads = 0;; ++reads) {
                const Event& e = v.at < streams_[i].size() ? streams_[i][v.at] : ended_stream;
                if (e.command == end_of_stream || reads > most_loop_reads) {
                    v.ended = true;
                    --active_;
                    break;
                }
                if (e.command == save_loop) {
                    v.loop_at = ++v.at;
                    v.loops = e.data;
                    continue;
                }
                if (e.command == loop_back) {
                    if (v.loops != 0) {
                        v.at = v.loop_at;
                        --v.loops;
                    } else {
                        ++v.at;
                    }
                    continue;
                }
                if (e.command == set_speed) counter = speed = e.data;
                v.delay = e.delay;
                ++v.at;
                break;
            }
        }
        return active_ == 0;
    }
    double rate() const { return rate_; }

  private:
    static constexpr size_t mark_size = 6;
    static constexpr uint32_t instruments = 32;
    static constexpr uint64_t instrument_size = 24;
    static constexpr uint64_t old_instruments_size = 32 * 15;
    static constexpr uint64_t old_stream_count_at = 5;
    static constexpr size_t most_events = 1024; // the player keeps no more
    static constexpr uint32_t most_loop_reads = 1 << 16;
    enum Command : uint8_t {
        set_speed = 0x10,
        loop_back = 0xFD,
        save_loop = 0xFE,
        end_of_stream = 0xFF,
    };
    struct Event {
        uint8_t command = 0;
        uint8_t data = 0;
        uint8_t delay = 0;
    };
    struct Voice {
        size_t at = 0;
        size_t loop_at = 0;
        uint8_t delay = 0;
        uint8_t loops = 0;
        bool ended = false;
    };
    static constexpr Event ended_stream{end_of_stream, 0, 0};

    static bool mark_is(const Tune& tune, std::string_view mark) {
        for (size_t i = 0; i < mark.size(); ++i)
            if (tune.size() <= i || tune.at(i) != static_cast<uint8_t>(mark[i])) return false;
        return true;
    }
    static uint32_t flags(const Tune& tune, uint64_t at) {
        return uint32_t{tune.at(at)} << 24 | uint32_t{tune.at(at + 1)} << 16 |
               uint32_t{tune.at(at + 2)} << 8 | tune.at(at + 3);
    }

    // One stream up to its end mark, the events past the player's room
    // written over its last one.
    bool convert(const Tune& tune, uint64_t& at, std::vector<Event>& out) const {
        while (true) {
            if (at >= tune.size()) return false;
            Event e;
            const uint8_t first = tune.at(at++);
            if (first == 0xFE) {
                e.command = end_of_stream;
            } else if (first == 0xFC) {
                if (at >= tune.size()) return false;
                e.command = save_loop;
                e.data = static_cast<uint8_t>((tune.at(at++) & (old_ ? 0x7F : 0x3F)) - 1);
            } else if (first == 0x7D) {
                e.command = loop_back;
            } else if ((first & 0x80) != 0 && !optional_part(tune, at, e)) {
                return false;
            }
            if (out.size() == most_events) out.pop_back();
            out.push_back(e);
            if (e.command == end_of_stream) return true;
        }
    }

    // The delay and the command after a note byte with its top bit set.
    bool optional_part(const Tune& tune, uint64_t& at, Event& e) const {
        if (at >= tune.size()) return false;
        if ((tune.at(at) & 0x80) != 0) {
            e.delay = tune.at(at) & 0x3F;
            if ((tune.at(at++) & 0x40) == 0) return true;
        }
        if (at >= tune.size()) return false;
        const uint8_t command = tune.at(at);
        if (command >= 0x20 || old_) {
            ++at; // volume, instrument, or 0.9b's unknown command
        } else if (version_12_ && command >= 0x01 && command <= 0x06) {
            if (at + 2 > tune.size()) return false;
            if (command == 0x04) e = {set_speed, tune.at(at + 1), e.delay};
            at += 2;
        }
        return true;
    }

    double rate_ = 18.2;
    bool version_12_ = false;
    bool old_ = false;
    std::array<std::vector<Event>, channels> streams_;
    std::array<Voice, channels> voices_{};
    int active_ = channels;
};

} // namespace

std::optional<Song> decode_xad_song(Reader& stream, const ModuleInfo&) {
    uint16_t number = 0;
    uint8_t speed = 0;
    stream.seek(player_at);
    if (!stream.u16le(number) || !stream.u8(speed) || stream.size() <= data_at) return std::nullopt;
    std::vector<uint8_t> bytes(
        static_cast<size_t>(std::min<uint64_t>(stream.size() - data_at, most_data)));
    bytes.resize(stream.read_at(data_at, bytes.data(), bytes.size()));
    Tune tune(std::move(bytes));
    switch (static_cast<XadPlayer>(number)) {
    case XadPlayer::hypnosis: {
        Hypnosis p{tune};
        return calls_of(p);
    }
    case XadPlayer::psi: {
        Psi p(tune, speed);
        return calls_of(p);
    }
    case XadPlayer::flash: {
        Flash p{tune, speed};
        return calls_of(p);
    }
    case XadPlayer::rat: {
        Rat p{tune};
        if (p.voices > channels) return std::nullopt;
        return calls_of(p);
    }
    case XadPlayer::hybrid: {
        Hybrid p{tune};
        return calls_of(p);
    }
    case XadPlayer::bmf: {
        Bmf p;
        if (!p.load(tune)) return std::nullopt;
        return calls_of(p);
    }
    default:
        return std::nullopt;
    }
}

} // namespace sondrix
