// The song of Oktalyzer: big-endian chunks from offset 8. "SPEE" holds
// the initial speed, "PLEN" the song length, "PATT" the order list and
// each "PBOD" one pattern in file order: its row count, then 4-byte cells
// (note, sample, effect, parameter) for every channel of a row. The
// Amiga's vertical blank times the ticks: the tempo is always 125.
#include <algorithm>

#include "formats/chunks.h"
#include "formats/module_info.h"
#include "formats/oktalyzer_layout.h"
#include "formats/song_decoders.h"

namespace sondrix {

namespace {

using namespace oktalyzer_layout;

constexpr size_t order_entries = 128;
constexpr size_t cell_size = 4;
constexpr size_t effect_in_cell = 2;
constexpr size_t max_patterns = 256;

// Effects are numbered as the letters Oktalyzer shows, '1' to '9' then
// 'A' = 10 on: P the position jump, S the speed.
constexpr uint8_t effect_jump = 25;
constexpr uint8_t effect_speed = 28;
constexpr uint8_t speed_bits = 0x0F;

Pattern read_pattern(Reader& stream, const Chunk& chunk, size_t channels, Song& song) {
    Pattern p;
    uint16_t rows = 0;
    stream.seek(chunk.data_start);
    if (!stream.u16be(rows)) {
        song.cut = true;
        p.rows = 0;
        return p;
    }
    p.rows = rows;
    size_t row_size = channels * cell_size;
    PackedData data(stream, chunk.data_start + 2, row_size * rows);
    const std::vector<uint8_t>& cells = data.bytes();
    auto rows_done = static_cast<uint16_t>(cells.size() / row_size);
    for (uint16_t row = 0; row < std::min(rows, rows_done); ++row)
        for (size_t c = 0; c < channels; ++c) {
            const uint8_t* cell = &cells[row * row_size + c * cell_size];
            uint8_t param = cell[effect_in_cell + 1];
            if (cell[effect_in_cell] == effect_jump)
                p.add(row, c, Timing::position_jump, param);
            else if (cell[effect_in_cell] == effect_speed && (param & speed_bits) != 0)
                p.add(row, c, Timing::set_speed, param & speed_bits);
        }
    finish_pattern(p, rows_done, data, song);
    return p;
}

} // namespace

std::optional<Song> decode_oktalyzer_song(Reader& stream, const ModuleInfo& info) {
    Song song;
    uint8_t channels = std::max<uint8_t>(info.current_descriptor.channel_count, 1);
    uint16_t length = 0;
    uint8_t orders[order_entries] = {};
    bool have_orders = false;
    walk_chunks(stream, oktalyzer_chunks, [&](const Chunk& chunk) {
        uint16_t value = 0;
        if (chunk.is("SPEE")) {
            if (stream.u16be(value) && value != 0)
                song.speed = static_cast<uint8_t>(std::min<uint16_t>(value, 255));
        } else if (chunk.is("PLEN")) {
            if (stream.u16be(value)) length = value;
        } else if (chunk.is("PATT")) {
            have_orders = stream.read_exact(orders, sizeof orders);
        } else if (chunk.is("PBOD")) {
            if (song.patterns.size() == max_patterns) return ChunkStep::stop;
            // The order list comes first in the files Oktalyzer writes:
            // patterns it does not name need not be read.
            auto n = static_cast<uint8_t>(song.patterns.size());
            const uint8_t* end = orders + std::min<size_t>(length, order_entries);
            if (have_orders && std::find(static_cast<const uint8_t*>(orders), end, n) == end)
                song.patterns.emplace_back();
            else
                song.patterns.push_back(read_pattern(stream, chunk, channels, song));
        }
        return ChunkStep::next;
    });
    if (!have_orders) song.cut = true;
    for (size_t i = 0; i < std::min<size_t>(length, order_entries); ++i)
        song.orders.push_back(
            {orders[i] < song.patterns.size() ? OrderType::play : OrderType::skip, orders[i]});
    return song;
}

} // namespace sondrix
