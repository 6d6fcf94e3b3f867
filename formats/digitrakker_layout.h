// Where Digitrakker keeps what the handler and the song decoder both read:
// the version byte, the chunks (a 2-letter name, a 4-byte length), and in
// the "IN" chunk, behind the song name and the composer, the order count,
// the timing, the channel settings and the order list.
#pragma once

#include <cstddef>
#include <cstdint>

#include "formats/chunks.h"

namespace sondrix::digitrakker_layout {

constexpr uint64_t version_at = 4;
constexpr uint8_t first_version_1 = 0x10;
constexpr ChunkLayout chunk_layout{5, 2, false};

// "IN", from the data start.
constexpr uint64_t order_count_at = 52; // the song length, then the restart position
constexpr uint64_t speed_at = 57;       // then the tempo
constexpr uint64_t channel_settings_at = 59;
constexpr size_t channel_settings_size = 32;
constexpr uint64_t orders_at = 91;

} // namespace sondrix::digitrakker_layout
