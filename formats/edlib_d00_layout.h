// The header of EdLib D00 songs of the later versions, which the handler
// and the sequence decoder both read.
#pragma once

#include <cstdint>
#include <optional>

#include "formats/reader.h"
#include "formats/song_walk.h"

namespace sondrix {

struct ModuleInfo;

namespace edlib_d00_layout {

constexpr uint64_t type_at = 6;
constexpr uint64_t version_at = 7;
constexpr uint64_t timer_at = 8; // the player's calls a second
constexpr uint64_t subsongs_at = 9;
constexpr uint64_t sound_card_at = 10;
constexpr uint64_t song_name_at = 11;
constexpr uint64_t author_at = 43;
constexpr uint32_t text_width = 32;
constexpr uint64_t tracks_pointer_at = 107; // then the sequences' pointers
constexpr uint64_t sequences_pointer_at = 109;
constexpr uint64_t header_size = 119;
constexpr uint8_t reheadered_flag = 0x80;
constexpr uint8_t first_version = 2;
constexpr uint8_t last_version = 4;
constexpr uint8_t channels = 9;

} // namespace edlib_d00_layout

// The first subsong's nine channels played as the player plays them, to
// the call on which every channel has ended or gone back; none for an old
// song given the new header.
std::optional<Song> decode_edlib_d00_song(Reader& stream, const ModuleInfo& info);

} // namespace sondrix
