// Where Impulse Tracker keeps what the handler and the pattern decoder both
// read: the counts of the header, its timing and flags, then the order list
// and behind it the instrument, sample and pattern pointers.
#pragma once

#include <cstdint>

namespace sondrix::impulse_tracker_layout {

constexpr uint64_t counts_offset = 32;        // orders, instruments, samples, patterns
constexpr uint64_t flags_offset = 44;         // flags, special
constexpr uint64_t initial_speed_offset = 50; // then the initial tempo
constexpr uint64_t message_offset = 54;       // length (2), offset (4)
constexpr uint64_t order_list_offset = 192;
constexpr uint32_t pointer_size = 4;

} // namespace sondrix::impulse_tracker_layout
