// The patterns of Impulse Tracker: the order list at 192, then the
// instrument, sample and pattern pointers (32 bits each). A pattern holds
// its packed length, its row count, 4 reserved bytes and the packed rows:
// a channel byte (0 ends the row, bit 7: a new mask follows), then the
// fields the channel's mask names; its high four bits repeat the channel's
// last note, instrument, volume or command.
#include <algorithm>
#include <array>

#include "formats/impulse_tracker_layout.h"
#include "formats/song_decoders.h"

namespace sondrix {

namespace {

using namespace impulse_tracker_layout;

constexpr uint64_t pattern_header_size = 8; // length, rows, reserved
constexpr uint16_t max_rows = 256;

constexpr uint8_t channel_bits = 0x3F;
constexpr uint8_t new_mask = 0x80;
constexpr uint8_t mask_note = 0x01;
constexpr uint8_t mask_instrument = 0x02;
constexpr uint8_t mask_volume = 0x04;
constexpr uint8_t mask_command = 0x08;
constexpr uint8_t mask_last_note = 0x10;
constexpr uint8_t mask_last_command = 0x80;
constexpr uint8_t note_fade = 120;    // and up: fade, cut, off
constexpr uint8_t slowest_tempo = 32; // below: the default

struct Command {
    uint8_t command = 0;
    uint8_t param = 0;
};

Pattern read_pattern(Reader& stream, uint64_t at, Song& song) {
    Pattern p;
    uint16_t length = 0;
    uint16_t rows = 0;
    stream.seek(at);
    if (!stream.u16le(length) || !stream.u16le(rows)) {
        song.cut = true;
        return p;
    }
    p.rows = std::clamp<uint16_t>(rows, 1, max_rows);
    PackedData data(stream, at + pattern_header_size, length);
    std::array<uint8_t, max_channels> masks{};
    std::array<Command, max_channels> last{};
    std::array<uint8_t, max_channels> last_note{};
    LetterMemory memory;
    read_packed_rows(data, p, song, [&](uint8_t what, uint16_t row) {
        size_t channel = (what - 1) & channel_bits;
        if ((what & new_mask) != 0 && !data.next(masks[channel])) return false;
        uint8_t mask = masks[channel];
        if ((mask & mask_note) != 0 && !data.next(last_note[channel])) return false;
        if ((mask & (mask_note | mask_last_note)) != 0 && last_note[channel] < note_fade)
            p.add_note(channel);
        if ((mask & mask_instrument) != 0 && !data.skip(1)) return false;
        if ((mask & mask_volume) != 0 && !data.skip(1)) return false;
        if ((mask & mask_command) != 0 &&
            (!data.next(last[channel].command) || !data.next(last[channel].param)))
            return false;
        if ((mask & (mask_command | mask_last_command)) != 0)
            add_letter_effect(p, row, channel, last[channel].command, last[channel].param,
                              LetterDialect::impulse_tracker, memory);
        return true;
    });
    return p;
}

} // namespace

std::optional<Song> decode_impulse_tracker_song(Reader& stream, const ModuleInfo&) {
    Song song;
    song.flow.start_follows_end = true;
    song.notes_read = true;
    const Header h = read_header(stream);
    if (!h.has(Header::patterns_end)) {
        song.cut = true;
        return song;
    }
    if (h.has(Header::initial_speed_end)) song.speed = h.initial_speed;
    if (h.has(Header::initial_tempo_end) && h.initial_tempo >= slowest_tempo)
        song.tempo = h.initial_tempo;

    stream.seek(order_list_offset);
    read_marked_orders(stream, h.orders, song);

    // A pointer of 0: the pattern is 64 empty rows.
    uint64_t pointers =
        order_list_offset + h.orders + (uint64_t(h.instruments) + h.samples) * pointer_size;
    read_pointed_patterns(stream, {pointers, h.patterns, PatternPointers::Unit::offset_32},
                          read_pattern, song);
    return song;
}

} // namespace sondrix
