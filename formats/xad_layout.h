// The XAD header that the handler and the players' timing both read: the
// song name and the author, the player's number and its speed, then the
// player's own data.
#pragma once

#include <cstdint>
#include <optional>

#include "formats/reader.h"
#include "formats/song_walk.h"

namespace sondrix {

struct ModuleInfo;

namespace xad_layout {

constexpr uint64_t song_name_at = 4;
constexpr uint64_t author_at = 40;
constexpr uint32_t text_width = 36;
constexpr uint64_t player_at = 76;
constexpr uint64_t speed_at = 78;
constexpr uint64_t data_at = 80;
constexpr uint8_t channels = 9;

enum class XadPlayer : uint8_t { hypnosis = 1, psi, flash, bmf, rat, hybrid };
constexpr uint8_t last_player = static_cast<uint8_t>(XadPlayer::hybrid);

} // namespace xad_layout

// The players' calls as AdPlug's XAD frame makes them, up to the call on
// which the song goes back or ends, which is not played; none for BMF,
// whose player is not followed.
std::optional<Song> decode_xad_song(Reader& stream, const ModuleInfo& info);

} // namespace sondrix
