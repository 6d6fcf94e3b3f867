// Strings stored as a length followed by that many characters, the way
// several formats keep their names. One walker serves every handler that
// locates or skips such strings, with a 1-byte length or a 2-byte
// little-endian one.
#pragma once

#include <cstdint>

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

} // namespace sondrix
