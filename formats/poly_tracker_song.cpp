// The patterns of Poly Tracker (version 0x0203): the order list at 96 (255
// ends it), 128 pattern paragraph pointers at 352, and per pattern 64
// packed rows. In a row each entry starts with a byte holding the channel
// and which fields follow (note and instrument, effect and parameter,
// volume); a zero byte ends the row. The effects are Protracker's.
#include "formats/scream_tracker_3_layout.h"
#include "formats/song_decoders.h"

namespace sondrix {

namespace {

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
    read_packed_rows(data, p, song, [&](uint8_t what, uint16_t row) {
        if ((what & has_note) != 0 && !data.skip(2)) return false;
        uint8_t effect = 0;
        uint8_t param = 0;
        if ((what & has_effect) != 0) {
            if (!data.next(effect) || !data.next(param)) return false;
            add_protracker_effect(p, row, what & channel_bits, effect, param,
                                  SpeedEffect::speed_or_tempo);
        }
        return (what & has_volume) == 0 || data.skip(1);
    });
    return p;
}

} // namespace

std::optional<Song> decode_poly_tracker_song(Reader& stream, const ModuleInfo&) {
    Song song;
    const auto counts = scream_tracker_3_layout::read_header_counts(stream);
    if (!counts.complete()) {
        song.cut = true;
        return song;
    }
    stream.seek(order_list_offset);
    read_marked_orders(stream, counts.orders, song);

    read_pointed_patterns(stream,
                          {pattern_pointers_offset,
                           std::min<size_t>(counts.patterns, pattern_pointers),
                           PatternPointers::Unit::paragraph_16},
                          read_pattern, song);
    return song;
}

} // namespace sondrix
