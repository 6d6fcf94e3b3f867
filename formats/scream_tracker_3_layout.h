// Where Scream Tracker 3 keeps what the handler and the pattern decoder
// both read: the counts and the initial timing of the header, then the
// order list and behind it the paragraph pointers.
#pragma once

#include <cstdint>

namespace sondrix::scream_tracker_3_layout {

constexpr uint64_t counts_offset = 32;        // order count, instrument count
constexpr uint64_t initial_speed_offset = 49; // then the initial tempo
constexpr uint64_t order_list_offset = 96;
constexpr uint32_t paragraph = 16; // pointers count in 16-byte paragraphs

} // namespace sondrix::scream_tracker_3_layout
