// Where Farandole Composer keeps what its handler and its pattern decoder
// both read: fixed header fields, then, behind the song text of variable
// length, the order list, the counts and the pattern lengths.
#pragma once

#include <cstddef>
#include <cstdint>

namespace sondrix::farandole_layout {

constexpr uint64_t header_length_offset = 47; // start of file to first pattern
constexpr uint64_t channel_flags_offset = 50;
constexpr size_t channel_flag_count = 16;
constexpr uint64_t default_tempo_offset = 75;
constexpr uint64_t song_text_length_offset = 96;
constexpr uint32_t song_text_offset = 98;
// Behind the song text: the 256-byte order list, the pattern count, the
// song length, the loop position and the 256 pattern lengths.
constexpr size_t order_entries = 256;
constexpr uint64_t song_length_after_text = 257;
constexpr uint64_t pattern_lengths_after_text = 259;
constexpr size_t pattern_length_count = 256;

} // namespace sondrix::farandole_layout
