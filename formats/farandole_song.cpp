// The song of Farandole Composer: the default tempo in the header; behind
// the song text the order list, the song length, the loop position and the
// pattern lengths; the patterns from the header length on, one after the
// other. A pattern is its break row, a byte Farandole left unused, then
// rows of 16 cells of 4 bytes, the effect in the last.
#include <algorithm>

#include "formats/farandole_layout.h"
#include "formats/song_decoders.h"

namespace sondrix {

namespace {

using namespace farandole_layout;

constexpr uint8_t end_of_orders = 255;

constexpr size_t pattern_head_size = 2; // break row, unused
constexpr size_t channels = 16;
constexpr size_t cell_size = 4;
constexpr size_t row_size = channels * cell_size;
constexpr size_t effect_in_cell = 3;

// Farandole's tempo is the ticks of a row at a fixed 32 ticks a second,
// which is 80 beats per minute in the common measure.
constexpr double farandole_bpm = 80;
constexpr uint8_t command_tempo = 0xF;

// The break byte holds the pattern's last row less one: a pattern of the
// rows 0 to 31 keeps 30. 0 and rows past the stored ones play them all.
uint16_t played_rows(uint8_t break_row, size_t rows) {
    if (break_row == 0 || break_row + 2u >= rows) return static_cast<uint16_t>(rows);
    return uint16_t(break_row + 2);
}

Pattern read_pattern(Reader& stream, uint64_t at, uint16_t length, Song& song) {
    Pattern p;
    PackedData data(stream, at, length);
    const std::vector<uint8_t>& bytes = data.bytes();
    if (data.cut_short()) song.cut = true;
    if (bytes.size() < pattern_head_size) {
        p.rows = 0;
        return p;
    }
    size_t rows = std::min<size_t>((length - pattern_head_size) / row_size,
                                   (bytes.size() - pattern_head_size) / row_size);
    p.rows = played_rows(bytes[0], rows);
    for (uint16_t row = 0; row < p.rows; ++row)
        for (size_t c = 0; c < channels; ++c) {
            uint8_t effect =
                bytes[pattern_head_size + row * row_size + c * cell_size + effect_in_cell];
            if ((effect >> 4) == command_tempo) p.add(row, c, Timing::set_speed, effect & 0x0F);
        }
    return p;
}

} // namespace

std::optional<Song> decode_farandole_song(Reader& stream, const ModuleInfo&) {
    Song song;
    song.tempo = farandole_bpm;
    uint16_t header_length = 0;
    uint8_t tempo = 0;
    uint16_t text_length = 0;
    if (!stream.seek(header_length_offset) || !stream.u16le(header_length) ||
        !stream.seek(default_tempo_offset) || !stream.u8(tempo) ||
        !stream.seek(song_text_length_offset) || !stream.u16le(text_length)) {
        song.cut = true;
        return song;
    }
    if (tempo != 0) song.speed = tempo;

    uint8_t orders[order_entries] = {};
    uint8_t pattern_count = 0;
    uint8_t length = 0;
    uint8_t loop_to = 0;
    uint16_t pattern_lengths[pattern_length_count] = {};
    stream.seek(song_text_offset + text_length);
    if (!stream.read_exact(orders, sizeof orders) || !stream.u8(pattern_count) ||
        !stream.u8(length) || !stream.u8(loop_to)) {
        song.cut = true;
        return song;
    }
    for (uint16_t& l : pattern_lengths)
        if (!stream.u16le(l)) song.cut = true;
    for (size_t i = 0; i < length && orders[i] != end_of_orders; ++i)
        song.orders.push_back({OrderType::play, orders[i]});
    if (loop_to < song.orders.size()) song.restart = loop_to;

    // A pattern of length 0 is not stored; it plays nothing.
    std::vector<bool> played = played_patterns(song, pattern_length_count);
    song.patterns.resize(pattern_length_count);
    uint64_t at = header_length;
    for (size_t n = 0; n < pattern_length_count; ++n) {
        if (pattern_lengths[n] == 0)
            song.patterns[n].rows = 0;
        else if (played[n])
            song.patterns[n] = read_pattern(stream, at, pattern_lengths[n], song);
        at += pattern_lengths[n];
    }
    return song;
}

} // namespace sondrix
