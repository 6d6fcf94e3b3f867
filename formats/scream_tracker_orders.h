// Scream Tracker 1 and 2 end their order lists at the first entry above
// the last pattern they can hold.
#pragma once

#include <cstddef>
#include <cstdint>

namespace sondrix {

constexpr uint8_t last_scream_tracker_pattern = 98;

// How many of the got orders play before the list ends.
inline int16_t scream_tracker_song_length(const uint8_t* orders, size_t got) {
    int16_t length = 0;
    while (static_cast<size_t>(length) < got && orders[length] <= last_scream_tracker_pattern)
        ++length;
    return length;
}

} // namespace sondrix
