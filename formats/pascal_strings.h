// Strings stored as a length followed by that many characters, the way
// several formats keep their names. One walker serves every handler that
// locates or skips such strings, with a 1-byte length or a 2-byte
// little-endian one.
#pragma once

#include <cstdint>
#include <limits>

#include "formats/reader.h"

namespace sondrix {

enum class LengthPrefix : uint8_t { byte = 1, word_le = 2 };

struct PascalString {
    uint64_t offset = 0; // file position of the first character
    uint32_t length = 0; // as stored; 0 when the length could not be read
};

// Reads the length at the current position and moves past the characters.
// A length cut off by the end of the file counts as 0, so the walk stays
// at the end instead of jumping by a length it never read.
inline PascalString next_pascal_string(Reader& file, LengthPrefix prefix) {
    PascalString s;
    if (prefix == LengthPrefix::byte) {
        uint8_t n;
        if (file.u8(n)) s.length = n;
    } else {
        uint16_t n;
        if (file.u16le(n)) s.length = n;
    }
    s.offset = file.tell();
    file.skip(s.length);
    return s;
}

inline void skip_pascal_strings(Reader& file, LengthPrefix prefix, uint32_t count) {
    for (uint32_t i = 0; i < count && !file.at_end(); ++i) next_pascal_string(file, prefix);
}

// A file position as the 32-bit offset the handler tables hold. A walk that
// ran far past the end of a small file saturates instead of wrapping back
// into it.
inline uint32_t table_offset(uint64_t pos) {
    constexpr uint64_t most = std::numeric_limits<uint32_t>::max();
    return static_cast<uint32_t>(pos < most ? pos : most);
}

// A stored length as the one byte the name-length tables hold: longer names
// are shown cut, never as an empty or wrapped-round length.
inline uint8_t table_length(uint32_t length) {
    return static_cast<uint8_t>(length < 255 ? length : 255);
}

} // namespace sondrix
