// The order list of Scream Tracker 3 and Impulse Tracker: one pattern
// number per byte, 254 a marker that plays nothing, 255 the end of the song.
#pragma once

#include <cstdint>

#include "formats/reader.h"

namespace sondrix {

constexpr uint8_t order_marker = 254;
constexpr uint8_t order_end = 255;

// Counts the patterns played by the order list at the stream's position:
// at most `entries` bytes, fewer when the file ends first. The count is
// kept within the 16-bit song length.
inline int16_t count_orders(Reader& stream, uint32_t entries) {
    int16_t patterns = 0;
    uint8_t order;
    for (uint32_t i = 0; i < entries && stream.u8(order); ++i) {
        if (order == order_end) break;
        if (order != order_marker && patterns < INT16_MAX) ++patterns;
    }
    return patterns;
}

// The entries of an order list of at most `entries` bytes at `at` before
// its first `end` byte (or the end of the file), as the formats that end
// their lists with a mark count their song length.
inline int16_t count_entries_before(Reader& stream, uint64_t at, uint32_t entries, uint8_t end) {
    int16_t count = 0;
    uint8_t order;
    stream.seek(at);
    for (uint32_t i = 0; i < entries && stream.u8(order) && order != end; ++i) ++count;
    return count;
}

// The entries of the order list at the stream's position before its end
// marker, markers that play nothing among them: the list as the tracker
// shows it.
inline int count_order_entries(Reader& stream, uint32_t entries) {
    return count_entries_before(stream, stream.tell(), entries, order_end);
}

} // namespace sondrix
