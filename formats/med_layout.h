// Where MED/OctaMED keeps what its handler and its song decoder both read:
// the file header's version and offsets, and in the song structure the
// counts, the timing and the channel mode.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>

#include "formats/reader.h"

namespace sondrix::med_layout {

// File header.
constexpr uint64_t version_at = 3; // '0' to '3'
constexpr uint64_t song_structure_at = 8;
constexpr uint64_t blocks_at = 16; // the block array
constexpr uint64_t expansion_at = 32;

// Song structure: the block count, then the song length; from 508 the
// play sequence (from MMD2 on the pointers to the play sequence table and
// to the section table); the tempo, then at 767 the flags, flags2 and the
// ticks per line.
constexpr uint64_t block_count_at = 504;
constexpr uint64_t play_sequence_at = 508;
constexpr uint64_t play_sequence_count_at = 522;
constexpr uint64_t tempo_at = 764;
constexpr uint64_t flags_at = 767;
constexpr size_t play_sequence_entries = 256;

constexpr uint8_t eight_channels = 0x40;
constexpr uint8_t bpm_mode = 0x20;       // in flags2
constexpr uint8_t lines_per_beat = 0x1F; // in flags2, less one

// The song structure's fields that both read; each is none where the file
// lacks its bytes.
struct SongHeader {
    std::optional<uint32_t> offset; // of the song structure
    std::optional<uint16_t> block_count;
    std::optional<uint16_t> song_length;
    std::optional<uint16_t> tempo;
    std::optional<uint8_t> flags;
    std::optional<uint8_t> flags2;
    std::optional<uint8_t> ticks_per_line;

    bool complete() const {
        return block_count && song_length && tempo && flags && flags2 && ticks_per_line;
    }
};

inline SongHeader read_song_header(Reader& stream) {
    SongHeader h;
    const HeaderBytes<4> file(stream, song_structure_at);
    if (!file.has(4)) return h;
    h.offset = file.u32be(0);
    const HeaderBytes<4> counts(stream, uint64_t{*h.offset} + block_count_at);
    if (counts.has(2)) h.block_count = counts.u16be(0);
    if (counts.has(4)) h.song_length = counts.u16be(2);
    const HeaderBytes<6> timing(stream, uint64_t{*h.offset} + tempo_at);
    if (timing.has(2)) h.tempo = timing.u16be(0);
    if (timing.has(4)) h.flags = timing.u8(3);
    if (timing.has(5)) h.flags2 = timing.u8(4);
    if (timing.has(6)) h.ticks_per_line = timing.u8(5);
    return h;
}

} // namespace sondrix::med_layout
