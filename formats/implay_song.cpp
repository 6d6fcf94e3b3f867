// IMPlay songs (IMS), AdLib Visual Composer's MIDI-like song format as
// IMPlay keeps it: the version (1.0), a tune id of 0, the song name in 30
// bytes (Korean songs keep it in their own code page), ticks per beat,
// beats per measure, the total ticks, the size of the event data, the
// event count, the sound mode (melodic or with drums), the pitch bend
// range and the basic tempo, then the events and, behind them, 0x7777, the
// timbre count and the timbres' names of 9 bytes, whose settings lie in a
// bank beside the song. The player plays nine AdLib voices.
//
// The playing time follows IMPlay's player as AdPlug has it: a timer of
// tempo x ticks per beat / 60 Hz; each event waits its delay in ticks
// (0xF8 adding 240 more), never longer than 10 seconds; the events read as
// MIDI messages with running status, where 0xF0 0x7F 0x00 sets the tempo
// to the basic tempo times a whole and 128ths, and 0xFC or the data's end
// stops the song.
#include <algorithm>
#include <vector>

#include "formats/adlib_songs.h"
#include "formats/format.h"
#include "formats/module_info.h"
#include "formats/reader.h"

namespace sondrix {

namespace {

constexpr uint64_t song_name_at = 6;
constexpr uint32_t song_name_width = 30;
constexpr uint64_t ticks_per_beat_at = 36;
constexpr uint64_t beats_per_measure_at = 37;
constexpr uint64_t total_ticks_at = 38;
constexpr uint64_t data_size_at = 42;
constexpr uint64_t events_at = 46;
constexpr uint64_t sound_mode_at = 58;
constexpr uint64_t pitch_bend_range_at = 59;
constexpr uint64_t basic_tempo_at = 60;
constexpr uint64_t header_size = 70;
constexpr uint16_t timbre_mark = 0x7777;
constexpr uint64_t timbre_list_head = 4; // the mark and the count
constexpr uint32_t timbre_name_width = 9;
constexpr uint8_t most_sound_mode = 1;
constexpr uint8_t most_pitch_bend_range = 12;
constexpr uint8_t channels = 9;

struct TimbreList {
    uint64_t names_at = 0;
    uint16_t count = 0;
};

// The timbre list behind the events, when the mark is there and the names
// end the file.
std::optional<TimbreList> timbre_list(Reader& file, uint32_t data_size) {
    const uint64_t at = header_size + uint64_t{data_size};
    uint16_t mark = 0;
    uint16_t count = 0;
    file.seek(at);
    if (!file.u16le(mark) || mark != timbre_mark || !file.u16le(count) ||
        file.size() != at + timbre_list_head + uint64_t{timbre_name_width} * count)
        return std::nullopt;
    return TimbreList{at + timbre_list_head, count};
}

enum Status : uint8_t {
    note_off = 0x80,
    note_on = 0x90,
    after_touch = 0xA0,
    control_change = 0xB0,
    program_change = 0xC0,
    channel_pressure = 0xD0,
    pitch_bend = 0xE0,
    system_exclusive = 0xF0,
    end_of_exclusive = 0xF7,
    overflow = 0xF8, // a delay of 240 ticks more
    stop = 0xFC,
};
constexpr uint8_t adlib_exclusive = 0x7F;
constexpr uint8_t tempo_exclusive = 0x00;
constexpr uint32_t overflow_ticks = 240;
constexpr float longest_delay_seconds = 10.0F;
constexpr unsigned tempo_fraction_bits = 7;

float timer_rate(uint16_t tempo, uint8_t ticks_per_beat) {
    return static_cast<float>(tempo * ticks_per_beat) / 60.0F;
}

// The player's walk through the event data: bytes past the end read as 0.
class EventWalk {
  public:
    EventWalk(std::vector<uint8_t> data, uint16_t basic_tempo, uint8_t ticks_per_beat)
        : data_(std::move(data)), basic_tempo_(basic_tempo), ticks_per_beat_(ticks_per_beat),
          timer_(timer_rate(basic_tempo, ticks_per_beat)) {}

    bool at_end() const { return pos_ >= data_.size(); }
    float timer() const { return timer_; }

    uint32_t delay() {
        uint32_t ticks = 0;
        while (!at_end() && data_[pos_] == overflow) {
            ticks += overflow_ticks;
            ++pos_;
        }
        if (!at_end()) ticks += data_[pos_++];
        if (static_cast<float>(ticks) / timer_ > longest_delay_seconds)
            ticks = static_cast<uint32_t>(timer_ * longest_delay_seconds);
        return ticks;
    }

    // The events up to the next delay that is not 0; true when the song
    // ended among them.
    bool events() {
        while (!at_end()) {
            event();
            if (at_end()) return true;
            if (data_[pos_] != 0) return false;
            ++pos_;
        }
        return true;
    }

  private:
    uint8_t next() { return pos_ < data_.size() ? data_[pos_++] : 0; }
    uint8_t peek() const { return pos_ < data_.size() ? data_[pos_] : 0; }

    void skip_exclusive() {
        while (!at_end() && next() != end_of_exclusive) {
        }
    }

    void event() {
        uint8_t what = peek() < note_off ? status_ : next();
        if (what == stop) {
            pos_ = data_.size();
            return;
        }
        if (what == system_exclusive) {
            const size_t start = pos_;
            const bool adlib = next() == adlib_exclusive;
            if (!adlib || next() != tempo_exclusive) {
                // The player steps back two bytes: to the status byte
                // when the first one was not the AdLib's.
                pos_ = adlib ? start : start - 1;
                skip_exclusive();
                return;
            }
            const uint8_t whole = next();
            const uint8_t fraction = next();
            auto tempo = static_cast<uint16_t>(basic_tempo_ * whole +
                                               ((basic_tempo_ * fraction) >> tempo_fraction_bits));
            timer_ = timer_rate(tempo != 0 ? tempo : basic_tempo_, ticks_per_beat_);
            ++pos_; // the end of the message
            return;
        }
        status_ = what;
        switch (what & 0xF0) {
        case note_on:
        case note_off:
        case pitch_bend:
        case control_change:
            pos_ += 2;
            break;
        case after_touch:
        case program_change:
        case channel_pressure:
            ++pos_;
            break;
        default:
            // An unknown status: on to the byte after the next status
            // byte, and back to it unless a delay overflow follows.
            while (next() < note_off && !at_end()) {
            }
            if (!at_end() && data_[pos_] != overflow) --pos_;
            break;
        }
    }

    std::vector<uint8_t> data_;
    size_t pos_ = 0;
    uint8_t status_ = 0;
    uint16_t basic_tempo_;
    uint8_t ticks_per_beat_;
    float timer_;
};

// Each delay of d ticks lasts d ticks of the timer (at least one); the
// tick on which the events run lasts as the timer they leave, and the one
// on which the song ends is not played.
std::optional<Song> decode_ims(Reader& stream, const ModuleInfo&) {
    uint8_t ticks_per_beat = 0;
    uint32_t data_size = 0;
    uint16_t basic_tempo = 0;
    stream.seek(ticks_per_beat_at);
    stream.u8(ticks_per_beat);
    stream.seek(data_size_at);
    stream.u32le(data_size);
    stream.seek(basic_tempo_at);
    if (!stream.u16le(basic_tempo) || basic_tempo == 0 || ticks_per_beat == 0) return std::nullopt;
    std::vector<uint8_t> data(
        static_cast<size_t>(std::min<uint64_t>(data_size, stream.size() - header_size)));
    data.resize(stream.read_at(header_size, data.data(), data.size()));
    EventWalk walk(std::move(data), basic_tempo, ticks_per_beat);
    TickedSong song;
    while (!walk.at_end()) {
        const uint32_t ticks = std::max<uint32_t>(walk.delay(), 1);
        song.wait(ticks - 1, walk.timer());
        if (walk.events()) break;
        song.wait(1, walk.timer());
    }
    return song.finish();
}

NamePlan read_ims(Reader& stream, ModuleInfo&, MessageLocator&) {
    uint32_t data_size = 0;
    stream.seek(data_size_at);
    std::optional<TimbreList> timbres;
    if (!stream.u32le(data_size) || !(timbres = timbre_list(stream, data_size))) return NameList{};
    return NameTable{.first = timbres->names_at,
                     .stride = timbre_name_width,
                     .count = timbres->count,
                     .width = timbre_name_width};
}

// Version 1.0 and a tune id of 0, the counts of the header not zero, its
// modes in their ranges, and the timbre list where the data size puts it,
// ending the file.
bool detect_ims(const Probe& probe) {
    if (!probe.is(0, std::string_view("\x01\x00\x00\x00\x00\x00", 6)) || !probe.has(header_size))
        return false;
    const uint8_t* h = probe.head();
    const uint8_t pitch_bend_range = h[pitch_bend_range_at];
    if (h[ticks_per_beat_at] == 0 || h[beats_per_measure_at] == 0 ||
        get_u32le(h + total_ticks_at) == 0 || get_u32le(h + data_size_at) == 0 ||
        get_u32le(h + events_at) == 0 || h[sound_mode_at] > most_sound_mode ||
        pitch_bend_range == 0 || pitch_bend_range > most_pitch_bend_range)
        return false;
    return timbre_list(probe.file(), get_u32le(h + data_size_at)).has_value();
}

constexpr std::string_view ims_extensions[] = {"ims"};

} // namespace

extern const Format implay_song_format = {
    .kind = Kind::implay_song,
    .id = "implay_song",
    .descriptor = {.type_name = "IMPlay Song",
                   .channel_count = channels,
                   .song_name_offset = song_name_at,
                   .song_name_length = song_name_width},
    .extensions = ims_extensions,
    .detect = detect_ims,
    .read = read_ims,
    .decode_song = decode_ims,
};

} // namespace sondrix
