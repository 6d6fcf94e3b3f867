// The song of MED and OctaMED ("MMD0" to "MMD3"), big-endian structures
// linked by file offsets. The song structure holds the timing and the
// order list (from MMD2 on, sections of play sequences); the block array
// points to the blocks, each a small header and one cell per track and
// line: 3 bytes in MMD0, 4 from MMD1 on.
#include <algorithm>
#include <array>

#include "formats/med_layout.h"
#include "formats/med_tempo.h"
#include "formats/song_decoders.h"

namespace sondrix {

namespace {

using namespace med_layout;

// A play sequence: its name, two words, the length, then the entries;
// entries from 0x8000 on are commands that play nothing.
constexpr uint64_t sequence_length_at = 40;
constexpr uint16_t first_sequence_command = 0x8000;

// Block headers: tracks and lines (less one), bytes in MMD0 and words
// later, where a pointer to the block information follows.
struct CellLayout {
    size_t header;
    size_t cell;
    bool wide; // 16-bit header counts, 8-bit commands
};
constexpr CellLayout mmd0_cells{2, 3, false};
constexpr CellLayout mmd1_cells{8, 4, true};

// OctaMED keeps a block to 3200 lines; a song to 4096 positions here.
constexpr uint16_t max_block_lines = 3200;
constexpr size_t max_positions = 4096;

constexpr uint8_t command_ticks_per_line = 0x09;
constexpr uint8_t command_jump = 0x0B;
constexpr uint8_t command_tempo = 0x0F;
constexpr uint8_t command_loop = 0x16;
constexpr uint8_t command_break = 0x1D;
constexpr uint8_t command_row_delay = 0x1E;
constexpr uint8_t tempo_next_block = 0x00;
constexpr uint8_t last_tempo = 0xF0;
constexpr uint8_t tempo_stop = 0xFE;

// The tempo number as beats per minute. In the 8-channel mode 1 to 10
// pick fixed rates; otherwise 1 to 10 are SoundTracker's vertical-blank
// speeds and larger numbers a timer rate where 33 is 125 BPM; the BPM mode
// counts beats of a number of lines.
struct TempoMode {
    bool eight_channels = false;
    bool bpm = false;
    unsigned lines_per_beat = 4;
};
constexpr std::array<double, 10> eight_channel_tempos{179, 164, 152, 141, 131,
                                                      123, 116, 110, 104, 99};
constexpr unsigned beat_quarters = 4;

double tempo_bpm(uint16_t tempo, const TempoMode& mode) {
    if (tempo == 0) return default_tempo;
    if (mode.bpm && !mode.eight_channels)
        return double(tempo) * mode.lines_per_beat / beat_quarters;
    if (mode.eight_channels)
        return eight_channel_tempos[std::min<size_t>(tempo, eight_channel_tempos.size()) - 1];
    return med_timer_tempo_bpm(tempo);
}

void add_med_effect(Pattern& p, uint16_t row, size_t track, uint8_t command, uint8_t data) {
    switch (command) {
    case command_ticks_per_line:
        p.add(row, track, Timing::set_speed, data);
        break;
    case command_jump:
        p.add(row, track, Timing::position_jump, data);
        break;
    case command_tempo:
        if (data == tempo_next_block)
            p.add(row, track, Timing::pattern_break, 0);
        else if (data <= last_tempo)
            p.add(row, track, Timing::set_tempo, data);
        else if (data == tempo_stop)
            p.add(row, track, Timing::song_stop, 0);
        break;
    case command_loop:
        p.add(row, track, data == 0 ? Timing::loop_start : Timing::loop_repeat, data);
        break;
    case command_break:
        p.add(row, track, Timing::pattern_break, data);
        break;
    case command_row_delay:
        p.add(row, track, Timing::row_delay, data);
        break;
    default:
        break;
    }
}

// Blocks lie side by side, so that their cells add up to less than the
// file: blocks that claim more overlap, and are not read again and again.
Pattern read_block(Reader& stream, uint64_t at, const CellLayout& layout, uint64_t& budget,
                   Song& song) {
    Pattern p;
    uint16_t tracks = 0;
    uint16_t lines = 0;
    stream.seek(at);
    bool read = false;
    if (layout.wide) {
        read = stream.u16be(tracks) && stream.u16be(lines);
    } else {
        uint8_t t = 0;
        uint8_t l = 0;
        read = stream.u8(t) && stream.u8(l);
        tracks = t;
        lines = l;
    }
    if (!read) {
        song.cut = true;
        p.rows = 0;
        return p;
    }
    p.rows = static_cast<uint16_t>(std::min<uint32_t>(uint32_t(lines) + 1, max_block_lines));
    size_t row_bytes = size_t(tracks) * layout.cell;
    if (row_bytes * p.rows > budget) {
        song.cut = true;
        p.rows = 0;
        return p;
    }
    budget -= row_bytes * p.rows;
    PackedData data(stream, at + layout.header, row_bytes * p.rows);
    const std::vector<uint8_t>& cells = data.bytes();
    uint16_t rows_done = row_bytes == 0 ? p.rows : uint16_t(cells.size() / row_bytes);
    for (uint16_t row = 0; row < std::min(rows_done, p.rows); ++row)
        for (size_t track = 0; track < tracks; ++track) {
            const uint8_t* cell = &cells[row * row_bytes + track * layout.cell];
            if (layout.wide)
                add_med_effect(p, row, track, cell[2], cell[3]);
            else
                add_med_effect(p, row, track, cell[1] & 0x0F, cell[2]);
        }
    finish_pattern(p, rows_done, data, song);
    return p;
}

// A position naming a block the file does not have plays nothing.
void add_position(Song& song, uint16_t block, uint16_t block_count) {
    if (song.orders.size() == max_positions) {
        song.cut = true;
        return;
    }
    song.orders.push_back({block < block_count ? OrderType::play : OrderType::skip, block});
}

// MMD0 and MMD1: one list of block numbers.
void read_play_sequence(Reader& stream, uint64_t song_structure, uint16_t length,
                        uint16_t block_count, Song& song) {
    uint8_t sequence[play_sequence_entries] = {};
    size_t count = std::min<size_t>(length, play_sequence_entries);
    if (stream.read_at(song_structure + play_sequence_at, sequence, count) != count)
        song.cut = true;
    for (size_t i = 0; i < count; ++i) add_position(song, sequence[i], block_count);
}

// MMD2 on: the song plays `length` sections, each naming a play sequence.
void read_sections(Reader& stream, uint64_t song_structure, uint16_t length, uint16_t block_count,
                   Song& song) {
    uint32_t sequences = 0;
    uint32_t sections = 0;
    uint16_t sequence_count = 0;
    if (!stream.seek(song_structure + play_sequence_at) || !stream.u32be(sequences) ||
        !stream.u32be(sections) || !stream.seek(song_structure + play_sequence_count_at) ||
        !stream.u16be(sequence_count)) {
        song.cut = true;
        return;
    }
    for (uint16_t s = 0; s < length && song.orders.size() < max_positions; ++s) {
        uint16_t number = 0;
        uint32_t sequence = 0;
        uint16_t entries = 0;
        if (!stream.seek(uint64_t(sections) + 2 * uint64_t(s)) || !stream.u16be(number)) {
            song.cut = true;
            return;
        }
        if (number >= sequence_count) continue;
        if (!stream.seek(uint64_t(sequences) + 4 * uint64_t(number)) || !stream.u32be(sequence) ||
            !stream.seek(uint64_t(sequence) + sequence_length_at) || !stream.u16be(entries)) {
            song.cut = true;
            return;
        }
        for (uint16_t e = 0; e < entries && song.orders.size() < max_positions; ++e) {
            uint16_t block = 0;
            if (!stream.u16be(block)) {
                song.cut = true;
                return;
            }
            if (block < first_sequence_command) add_position(song, block, block_count);
        }
    }
}

} // namespace

std::optional<Song> decode_med_song(Reader& stream, const ModuleInfo&) {
    uint8_t version = 0;
    uint32_t blocks = 0;
    if (!stream.seek(version_at) || !stream.u8(version)) return std::nullopt;
    if (version < '0' || version > '3') return std::nullopt; // packed, or unknown
    Song song;
    const CellLayout& layout = version == '0' ? mmd0_cells : mmd1_cells;
    const SongHeader h = read_song_header(stream);
    if (!h.offset || !stream.seek(blocks_at) || !stream.u32be(blocks) || !h.complete()) {
        song.cut = true;
        return song;
    }
    const uint64_t song_structure = *h.offset;
    const uint16_t block_count = *h.block_count;
    const uint16_t length = *h.song_length;
    TempoMode mode;
    mode.eight_channels = (*h.flags & eight_channels) != 0;
    mode.bpm = (*h.flags2 & bpm_mode) != 0;
    mode.lines_per_beat = (*h.flags2 & lines_per_beat) + 1u;
    song.tempo = tempo_bpm(*h.tempo, mode);
    song.tempo_of_value.resize(last_tempo + 1);
    for (uint16_t v = 0; v <= last_tempo; ++v) song.tempo_of_value[v] = tempo_bpm(v, mode);
    if (*h.ticks_per_line != 0) song.speed = *h.ticks_per_line;

    if (version < '2')
        read_play_sequence(stream, song_structure, length, block_count, song);
    else
        read_sections(stream, song_structure, length, block_count, song);

    song.patterns.resize(block_count);
    std::vector<bool> played = played_patterns(song, block_count);
    uint64_t budget = stream.size();
    for (uint16_t n = 0; n < block_count; ++n) {
        if (!played[n]) continue;
        uint32_t block = 0;
        if (!stream.seek(uint64_t(blocks) + 4 * uint64_t(n)) || !stream.u32be(block))
            song.cut = true;
        else if (block != 0)
            song.patterns[n] = read_block(stream, block, layout, budget, song);
    }
    return song;
}

} // namespace sondrix
