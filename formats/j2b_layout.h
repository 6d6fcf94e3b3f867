// Where Jazz Jackrabbit 2's music (the Galaxy Sound System's RIFF "AMFF"
// and its later "AM  ") keeps what the handler and the pattern decoder both
// read: a J2B file is a "MUSE" header and the RIFF file deflated; the RIFF
// file is a list of chunks, "MAIN" ("INIT" in AM) with the song, "ORDR"
// with the orders, a "PATT" per pattern and the instruments.
#pragma once

#include <cstdint>
#include <optional>

#include "formats/chunks.h"
#include "formats/format.h"

namespace sondrix::j2b_layout {

// The J2B wrapper.
constexpr uint64_t muse_header_size = 24;
constexpr uint64_t packed_length_offset = 16;
constexpr uint64_t unpacked_length_offset = 20;

// The RIFF file: its form at 8, the chunks from 12 on.
constexpr uint64_t form_offset = 8;
constexpr uint64_t first_chunk = 12;

enum class Version : uint8_t {
    amff, // the first: instruments as "INST" chunks holding their samples
    am,   // the later: chunks padded to even lengths, instruments in RIFF "AI  "
};

// The RIFF form of a decoded file, or none.
std::optional<Version> version_of(Reader& riff);

constexpr ChunkLayout chunks_of(Version v) {
    return {.first_chunk = first_chunk,
            .id_size = 4,
            .big_endian_length = false,
            .alignment = static_cast<uint8_t>(v == Version::am ? 2 : 1)};
}
constexpr const char* main_chunk_of(Version v) {
    return v == Version::am ? "INIT" : "MAIN";
}

// The song chunk: the name, flags, channels, speed, tempo.
constexpr uint32_t song_name_size = 64;
constexpr uint64_t channels_in_main = 65;
constexpr uint64_t speed_in_main = 66;
constexpr uint64_t tempo_in_main = 67;
constexpr uint32_t main_size = 73;

// "ORDR": the count less one, then the pattern numbers.
constexpr uint8_t order_skip = 0xFE;
constexpr uint8_t order_end = 0xFF;

// "PATT": the pattern's number and data length, then its rows less one.
constexpr uint64_t pattern_head_size = 5;

} // namespace sondrix::j2b_layout

namespace sondrix {
struct ModuleInfo;
std::optional<Song> decode_j2b_song(Reader& riff, const ModuleInfo& info);
} // namespace sondrix
