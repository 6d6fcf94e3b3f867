// Strings that end with a zero byte, one after the other, as AHX,
// HivelyTracker and several AdLib trackers keep their names.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "formats/name_plan.h"
#include "formats/reader.h"

namespace sondrix {

struct ZeroString {
    uint64_t offset = 0; // file position of the first character
    uint64_t length = 0; // characters before the zero byte or the end of the file
};

// The string at the current position; moves past it and its zero byte.
inline ZeroString next_zero_string(Reader& file) {
    ZeroString s{file.tell(), 0};
    uint8_t chunk[256];
    size_t got;
    while ((got = file.read(chunk, sizeof chunk)) > 0) {
        if (const void* end = std::memchr(chunk, 0, got)) {
            size_t in_chunk = static_cast<size_t>(static_cast<const uint8_t*>(end) - chunk);
            s.length += in_chunk;
            file.seek(s.offset + s.length + 1);
            return s;
        }
        s.length += got;
    }
    return s;
}

// Where a name of at most max_width bytes shows: the string, cut there.
inline NamePlace zero_string_place(const ZeroString& s, uint32_t max_width) {
    return NamePlace{s.offset, static_cast<uint32_t>(std::min<uint64_t>(s.length, max_width))};
}

} // namespace sondrix
