// The patterns of MultiTracker: after the header and the sample records the
// 128-entry order list, the tracks (64 cells of 3 bytes each: note,
// instrument and effect, parameter) and per pattern 32 track numbers, 0 for
// an empty track. The effects are Protracker's.
#include <algorithm>

#include "formats/multitracker_layout.h"
#include "formats/song_decoders.h"

namespace sondrix {

std::optional<Song> decode_multitracker_song(Reader& stream, const ModuleInfo&) {
    using namespace multitracker_layout;
    Song song;
    const Header h = read_header(stream);
    uint8_t orders[order_list_size];
    if (!h.has_channels() ||
        stream.read_at(order_list_offset(h), orders, sizeof orders) != sizeof orders) {
        song.cut = true;
        return song;
    }
    for (size_t i = 0; i <= h.last_order && i < order_list_size; ++i)
        song.orders.push_back({OrderType::play, orders[i]});

    const uint64_t tracks_at = tracks_offset(h);
    const uint64_t patterns_at = patterns_offset(h);
    std::vector<bool> played = played_patterns(song, size_t(h.last_pattern) + 1);
    song.patterns.resize(played.size());
    for (size_t n = 0; n < played.size(); ++n) {
        if (!played[n]) continue;
        Pattern& p = song.patterns[n];
        p.rows = static_cast<uint16_t>(std::clamp<size_t>(h.beats_per_track, 1, track_rows));
        PackedData numbers(stream, patterns_at + n * pattern_entry_size, pattern_entry_size);
        if (numbers.cut_short()) song.cut = true;
        // Cells row by row, so that the events come in row order.
        std::vector<PackedData> cells;
        for (size_t c = 0; c < h.channels && c < tracks_per_pattern; ++c) {
            size_t at = c * 2;
            uint16_t track =
                at + 1 < numbers.bytes().size() ? get_u16le(numbers.bytes().data() + at) : 0;
            // Track 0 is the empty one: nothing to read.
            uint64_t track_at = track == 0 ? 0 : tracks_at + (track - 1) * uint64_t{track_size};
            cells.emplace_back(stream, track_at, track == 0 ? 0 : track_size);
            if (cells.back().cut_short()) song.cut = true;
        }
        for (uint16_t row = 0; row < p.rows; ++row)
            for (size_t c = 0; c < cells.size(); ++c) {
                const std::vector<uint8_t>& t = cells[c].bytes();
                size_t at = row * cell_size;
                if (at + cell_size > t.size()) continue;
                add_protracker_effect(p, row, c, t[at + 1] & 0x0F, t[at + 2],
                                      SpeedEffect::speed_or_tempo);
            }
    }
    return song;
}

} // namespace sondrix
