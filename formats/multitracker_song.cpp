// The patterns of MultiTracker: after the header and the sample records the
// 128-entry order list, the tracks (64 cells of 3 bytes each: note,
// instrument and effect, parameter) and per pattern 32 track numbers, 0 for
// an empty track. The effects are Protracker's.
#include <algorithm>

#include "formats/song_decoders.h"

namespace sondrix {

namespace {

constexpr uint64_t counts_offset = 24; // tracks, last pattern, last order
constexpr uint64_t sample_count_offset = 30;
constexpr uint64_t beats_per_track_offset = 32; // then the channel count
constexpr uint64_t header_size = 66;
constexpr uint64_t sample_record_size = 37;
constexpr size_t order_list_size = 128;
constexpr size_t track_rows = 64;
constexpr size_t cell_size = 3;
constexpr uint64_t track_size = track_rows * cell_size;
constexpr size_t tracks_per_pattern = 32;

} // namespace

std::optional<Song> decode_multitracker_song(Reader& stream, const ModuleInfo&) {
    Song song;
    uint16_t tracks = 0;
    uint8_t last_pattern = 0;
    uint8_t last_order = 0;
    uint8_t samples = 0;
    uint8_t rows = 0;
    uint8_t channels = 0;
    stream.seek(counts_offset);
    bool header = stream.u16le(tracks) && stream.u8(last_pattern) && stream.u8(last_order) &&
                  stream.seek(sample_count_offset) && stream.u8(samples) &&
                  stream.seek(beats_per_track_offset) && stream.u8(rows) && stream.u8(channels);
    uint8_t orders[order_list_size];
    uint64_t orders_at = header_size + sample_record_size * samples;
    if (!header || stream.read_at(orders_at, orders, sizeof orders) != sizeof orders) {
        song.cut = true;
        return song;
    }
    for (size_t i = 0; i <= last_order && i < order_list_size; ++i)
        song.orders.push_back({OrderType::play, orders[i]});

    const uint64_t tracks_at = orders_at + order_list_size;
    const uint64_t patterns_at = tracks_at + track_size * tracks;
    std::vector<bool> played = played_patterns(song, size_t(last_pattern) + 1);
    song.patterns.resize(played.size());
    for (size_t n = 0; n < played.size(); ++n) {
        if (!played[n]) continue;
        Pattern& p = song.patterns[n];
        p.rows = static_cast<uint16_t>(std::clamp<size_t>(rows, 1, track_rows));
        PackedData numbers(stream, patterns_at + n * tracks_per_pattern * 2,
                           tracks_per_pattern * 2);
        if (numbers.cut_short()) song.cut = true;
        // Cells row by row, so that the events come in row order.
        std::vector<PackedData> cells;
        for (size_t c = 0; c < channels && c < tracks_per_pattern; ++c) {
            size_t at = c * 2;
            uint16_t track =
                at + 1 < numbers.bytes().size() ? get_u16le(numbers.bytes().data() + at) : 0;
            // Track 0 is the empty one: nothing to read.
            uint64_t track_at = track == 0 ? 0 : tracks_at + (track - 1) * track_size;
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
