// The patterns of Poly Tracker (version 0x0203): the order list at 96 (255
// ends it), 128 pattern paragraph pointers at 352, and per pattern 64
// packed rows. In a row each entry starts with a byte holding the channel
// and which fields follow (note and instrument, effect and parameter,
// volume); a zero byte ends the row. The effects are Protracker's.
#include "formats/song_decoders.h"

namespace sondrix {

namespace {

constexpr uint64_t counts_offset = 32; // orders, instruments, patterns
constexpr uint64_t order_list_offset = 96;
constexpr uint64_t pattern_pointers_offset = 352;
constexpr size_t pattern_pointers = 128;
// Patterns carry no length; none packs more than 64 rows of 32 channels of
// 6 bytes and their row ends.
constexpr size_t longest_pattern = 64 * (32 * 6 + 1);

constexpr uint8_t channel_bits = 0x1F;
constexpr uint8_t has_note = 0x20;   // note and instrument, 2 bytes
constexpr uint8_t has_effect = 0x40; // effect and parameter
constexpr uint8_t has_volume = 0x80; // 1 byte

Pattern read_pattern(Reader& stream, uint64_t at, Song& song) {
    Pattern p;
    PackedData data(stream, at, longest_pattern);
    uint8_t what;
    uint16_t row = 0;
    while (row < p.rows && data.next(what)) {
        if (what == 0) {
            ++row;
            continue;
        }
        if ((what & has_note) != 0 && !data.skip(2)) break;
        uint8_t effect = 0;
        uint8_t param = 0;
        if ((what & has_effect) != 0) {
            if (!data.next(effect) || !data.next(param)) break;
            add_protracker_effect(p, row, what & channel_bits, effect, param,
                                  SpeedEffect::speed_or_tempo);
        }
        if ((what & has_volume) != 0 && !data.skip(1)) break;
    }
    finish_pattern(p, row, data, song);
    return p;
}

} // namespace

std::optional<Song> decode_poly_tracker_song(Reader& stream) {
    Song song;
    uint16_t orders = 0;
    uint16_t instruments = 0;
    uint16_t patterns = 0;
    stream.seek(counts_offset);
    if (!stream.u16le(orders) || !stream.u16le(instruments) || !stream.u16le(patterns)) {
        song.cut = true;
        return song;
    }
    stream.seek(order_list_offset);
    read_marked_orders(stream, orders, song);

    read_pointed_patterns(stream,
                          {pattern_pointers_offset, std::min<size_t>(patterns, pattern_pointers),
                           PatternPointers::Unit::paragraph_16},
                          read_pattern, song);
    return song;
}

} // namespace sondrix
