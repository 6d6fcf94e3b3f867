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
    uint8_t b[6];
    if (stream.read_at(song_structure_at, b, 4) != 4) return h;
    h.offset = get_u32be(b);
    size_t got = stream.read_at(uint64_t{*h.offset} + block_count_at, b, 4);
    if (got >= 2) h.block_count = get_u16be(b);
    if (got >= 4) h.song_length = get_u16be(b + 2);
    got = stream.read_at(uint64_t{*h.offset} + tempo_at, b, 6);
    if (got >= 2) h.tempo = get_u16be(b);
    if (got >= 4) h.flags = b[3];
    if (got >= 5) h.flags2 = b[4];
    if (got >= 6) h.ticks_per_line = b[5];
    return h;
}

} // namespace sondrix::med_layout
