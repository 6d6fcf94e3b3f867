// The patterns of Composer 669 and Extended 669: the order list (255 ends
// it), a speed and a break row per pattern, then behind the sample records
// 64 rows of 8 cells of 3 bytes each. The command in the high nibble of
// the third byte, its value in the low one; only the speed command
// changes the timing. Patterns restart at their own speed.
#include <algorithm>

#include "formats/composer_669_layout.h"
#include "formats/song_decoders.h"

namespace sondrix {

namespace {

using namespace composer_669_layout;

constexpr size_t channels = 8;
constexpr size_t cell_size = 3;
constexpr size_t rows = 64;
constexpr uint64_t pattern_size = rows * channels * cell_size;
constexpr uint8_t end_of_orders = 255;
constexpr uint8_t command_speed = 5;
// The player's timer: 78 beats per minute in tracker terms.
constexpr double composer_tempo = 78;

} // namespace

std::optional<Song> decode_composer_669_song(Reader& stream, const ModuleInfo&) {
    Song song;
    song.tempo = composer_tempo;
    uint8_t samples = 0;
    uint8_t patterns = 0;
    uint8_t loop_order = 0;
    uint8_t orders[list_size];
    uint8_t speeds[list_size];
    uint8_t breaks[list_size];
    stream.seek(sample_count_offset);
    if (!stream.u8(samples) || !stream.u8(patterns) || !stream.u8(loop_order) ||
        stream.read_at(order_list_offset, orders, list_size) != list_size ||
        stream.read_at(speed_list_offset, speeds, list_size) != list_size ||
        stream.read_at(break_list_offset, breaks, list_size) != list_size) {
        song.cut = true;
        return song;
    }
    for (size_t i = 0; i < list_size && orders[i] != end_of_orders; ++i)
        song.orders.push_back(
            {orders[i] < patterns ? OrderType::play : OrderType::skip, orders[i]});
    if (loop_order != 0 && loop_order < song.orders.size()) song.restart = loop_order;

    const uint64_t patterns_at = samples_offset + sample_record_size * samples;
    std::vector<bool> played = played_patterns(song, patterns);
    song.patterns.resize(patterns);
    for (size_t n = 0; n < patterns && n < list_size; ++n) {
        if (!played[n]) continue;
        Pattern& p = song.patterns[n];
        p.rows = static_cast<uint16_t>(std::min<size_t>(breaks[n], rows - 1) + 1);
        // Each pattern starts at its own speed.
        if (speeds[n] != 0) p.add(0, 0, Timing::set_speed, speeds[n]);
        PackedData cells(stream, patterns_at + n * pattern_size, pattern_size);
        const std::vector<uint8_t>& data = cells.bytes();
        uint16_t rows_read = static_cast<uint16_t>(data.size() / (channels * cell_size));
        finish_pattern(p, rows_read, cells, song);
        for (uint16_t row = 0; row < p.rows; ++row)
            for (size_t c = 0; c < channels; ++c) {
                uint8_t command = data[(row * channels + c) * cell_size + 2];
                if ((command >> 4) == command_speed && (command & 0x0F) != 0)
                    p.add(row, c, Timing::set_speed, command & 0x0F);
            }
    }
    return song;
}

} // namespace sondrix
