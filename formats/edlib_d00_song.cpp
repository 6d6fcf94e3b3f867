// The playing time of EdLib D00 songs of versions 2 to 4, as EdLib's
// player counts it. The tracks record of the first subsong points at each
// channel's speed and arrangement: 16-bit entries naming sequences, where
// 0x8000 and up transposes the next entry, 0x9000 and up sets the speed
// (and plays the entry before it again), 0xFFFF jumps to the entry after
// it and 0xFFFE ends the channel. A sequence is 16-bit events ending at
// 0xFFFF: a note, rest or hold with its count of calls to wait in the high
// byte below 0x40 (0x20 added for a tied note), else an effect in the top
// four bits, of which 6 stops the voice for the count in the low twelve
// and the others go on to the next event. Each call counts a channel's
// delay down (version 2) or adds its speed until the delay passes 0x7F
// (versions 3 and 4); then the channel waits out its count or reads its
// next event. The song ends on the call on which every channel has ended
// or jumped once, which the player does not play.
#include <algorithm>
#include <array>
#include <vector>

#include "formats/adlib_songs.h"
#include "formats/edlib_d00_layout.h"
#include "formats/module_info.h"

namespace sondrix {

namespace {

using namespace edlib_d00_layout;

// Every 16-bit place the player can reach lies below 3 x 64 KiB: a pointer
// and twice a 16-bit index.
constexpr size_t reach = 3 * 0x10000;
constexpr uint16_t sequence_end = 0xFFFF;
constexpr uint16_t arrangement_end = 0xFFFE;
constexpr uint16_t arrangement_jump = 0xFFFF;
constexpr uint16_t set_speed_entry = 0x9000;
constexpr uint16_t transpose_entry = 0x8000;
constexpr uint8_t first_effect_count = 0x40;
constexpr uint8_t tie_count = 0x20;
constexpr unsigned effect_shift = 12;
constexpr uint16_t effect_operand = 0x0FFF;
constexpr uint8_t stop_voice = 6;
constexpr uint8_t version_3 = 3;
constexpr uint16_t adding_delay_end = 0x7F; // versions 3 and 4
// Entries and events one channel may read in one call: past it the
// arrangement only jumps or the sequences hold nothing to wait on, and the
// player would never return; the channel ends there.
constexpr uint32_t most_reads_a_call = 1 << 16;
constexpr double longest_seconds = 3600;
// Each channel's place, then its volume, and spare bytes.
constexpr uint64_t tracks_record_size = 32;

class Image {
  public:
    explicit Image(std::vector<uint8_t> bytes) : bytes_(std::move(bytes)) {}
    // The index'th 16-bit word from at, when the file holds it.
    bool word(uint64_t at, uint32_t index, uint16_t& out) const {
        const uint64_t place = at + 2 * uint64_t{index};
        if (place + 2 > bytes_.size()) return false;
        out = get_u16le(bytes_.data() + place);
        return true;
    }
    uint64_t size() const { return bytes_.size(); }

  private:
    std::vector<uint8_t> bytes_;
};

struct Channel {
    uint64_t arrangement = 0;
    uint64_t sequence = 0;
    uint16_t entry = 0;
    uint16_t event = 0;
    uint16_t delay = 0;
    uint16_t speed = 0;
    uint16_t wait = 0;
    bool ended = false; // ended or jumped once
};

class Player {
  public:
    // sequences: where the table of the sequences' places lies.
    Player(const Image& image, uint8_t version, uint64_t sequences)
        : image_(image), version_(version), sequences_(sequences) {}

    void call(Channel& c) const {
        if (version_ < version_3 ? c.delay != 0 : c.delay <= adding_delay_end) {
            if (version_ < version_3)
                --c.delay;
            else if (c.speed != 0)
                c.delay = static_cast<uint16_t>(c.delay + c.speed);
            else
                c.ended = true;
            return;
        }
        if (c.speed == 0) {
            c.ended = true;
            return;
        }
        c.delay = version_ < version_3
                      ? c.speed
                      : static_cast<uint16_t>((c.delay & adding_delay_end) + c.speed);
        if (c.wait != 0) {
            --c.wait;
            return;
        }
        if (!next_event(c)) {
            c.ended = true;
            c.speed = 0; // the player would never come back from this call
        }
    }

  private:
    enum class Step : uint8_t { sequence, ended, looping };

    // The arrangement's next sequence from the channel's entry on.
    Step next_sequence(Channel& c, uint32_t& reads) const {
        for (; reads < most_reads_a_call; ++reads) {
            uint16_t entry = 0;
            if (!image_.word(c.arrangement, c.entry, entry) || entry == arrangement_end) {
                c.ended = true;
                return Step::ended;
            }
            if (entry == arrangement_jump) {
                c.ended = true;
                if (!image_.word(c.arrangement, c.entry + 1u, c.entry)) return Step::ended;
                continue;
            }
            if (entry >= set_speed_entry) {
                c.speed = entry & 0xFF;
                entry = 0;
                if (c.entry > 0) image_.word(c.arrangement, c.entry - 1u, entry);
                ++c.entry;
            } else if (entry >= transpose_entry) {
                if (!image_.word(c.arrangement, c.entry + 1u, entry)) {
                    c.ended = true;
                    return Step::ended;
                }
                ++c.entry;
            }
            uint16_t at = 0;
            if (!image_.word(sequences_, entry, at) || uint64_t{at} + 2 > image_.size()) {
                c.ended = true;
                return Step::ended;
            }
            c.sequence = at;
            return Step::sequence;
        }
        return Step::looping;
    }

    // Reads events up to one that waits; false when the channel reads on
    // without end.
    bool next_event(Channel& c) const {
        uint32_t reads = 0;
        Step step = next_sequence(c, reads);
        while (step == Step::sequence && reads++ < most_reads_a_call) {
            uint16_t event = sequence_end;
            image_.word(c.sequence, c.event, event);
            if (event == sequence_end) {
                c.event = 0;
                ++c.entry;
                step = next_sequence(c, reads);
                continue;
            }
            ++c.event;
            const uint8_t count = static_cast<uint8_t>(event >> 8);
            if (count < first_effect_count) {
                c.wait = count >= tie_count && (event & 0xFF) != 0 && (event & 0xFF) != 0x80 &&
                                 (event & 0xFF) != 0x7E
                             ? count - tie_count
                             : count;
                return true;
            }
            if (event >> effect_shift == stop_voice) {
                c.wait = event & effect_operand;
                return true;
            }
        }
        return step == Step::ended;
    }

    const Image& image_;
    uint8_t version_;
    uint64_t sequences_;
};

} // namespace

std::optional<Song> decode_edlib_d00_song(Reader& stream, const ModuleInfo&) {
    std::array<uint8_t, header_size> header{};
    if (stream.read_at(0, header.data(), header.size()) != header.size()) return std::nullopt;
    const uint8_t version = header[version_at];
    const uint8_t timer = header[timer_at];
    if ((version & reheadered_flag) != 0 || version < first_version || version > last_version ||
        timer == 0)
        return std::nullopt;
    std::vector<uint8_t> bytes(static_cast<size_t>(std::min<uint64_t>(stream.size(), reach)));
    bytes.resize(stream.read_at(0, bytes.data(), bytes.size()));
    const Image image(std::move(bytes));

    const uint16_t tracks = get_u16le(header.data() + tracks_pointer_at);
    const uint16_t sequences = get_u16le(header.data() + sequences_pointer_at);
    const Player player(image, version, sequences);
    // A tracks record the file does not hold whole leaves every channel
    // silent.
    std::array<Channel, channels> channel{};
    for (size_t i = 0; i < channels && tracks + tracks_record_size <= image.size(); ++i) {
        uint16_t at = 0;
        if (!image.word(tracks, static_cast<uint32_t>(i), at) || at == 0 ||
            uint64_t{at} + 4 > image.size())
            continue;
        image.word(at, 0, channel[i].speed);
        channel[i].arrangement = at + 2u;
    }
    const auto most_calls = static_cast<uint64_t>(longest_seconds * timer);
    uint64_t calls = 0;
    bool ended = false;
    while (!ended && calls < most_calls) {
        ++calls;
        for (Channel& c : channel) player.call(c);
        ended =
            std::all_of(channel.begin(), channel.end(), [](const Channel& c) { return c.ended; });
    }
    TickedSong song;
    song.wait(calls - 1, timer);
    Song timed = song.finish();
    timed.cut = timed.cut || !ended;
    return timed;
}

} // namespace sondrix
