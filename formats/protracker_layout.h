// Where the Amiga modules (Protracker, Soundtracker and their kin) keep
// what the handler and the pattern decoder both read: 31 or 15 sample
// records of 30 bytes behind the 20-byte song name, the song length, the
// restart byte, the 128-entry order list and, with 31 samples, the tag.
#pragma once

#include <cstddef>
#include <cstdint>

namespace sondrix::protracker_layout {

constexpr size_t order_entries = 128;
constexpr uint64_t tag_offset = 1080;

// Where the song length lies (then the restart byte, then the order
// list) and the first pattern begins.
struct Layout {
    uint64_t song_length;
    uint64_t patterns;
};
constexpr Layout layout_31{950, 1084}; // 20 + 31 * 30; behind the tag
constexpr Layout layout_15{470, 600};  // 20 + 15 * 30

} // namespace sondrix::protracker_layout
