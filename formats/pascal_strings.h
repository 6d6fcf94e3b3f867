// Strings stored as a length followed by that many characters, the way
// several formats keep their names. One walker serves every handler that
// locates or skips such strings, with a 1-byte length or a 2-byte
// little-endian one.
#pragma once

#include <algorithm>
#include <cstdint>

#include "formats/name_plan.h"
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

// Names in fixed records of stride bytes from first on, each a length
// byte and at most max_length characters: the places of count of them.
inline NameList counted_name_records(Reader& file, uint64_t first, uint32_t stride, uint32_t count,
                                     uint32_t max_length) {
    NameList names;
    for (uint32_t i = 0; i < count; ++i) {
        uint8_t length;
        uint64_t at = first + uint64_t{stride} * i;
        if (file.read_at(at, &length, 1) != 1) break;
        names.push_back(NamePlace{at + 1, std::min<uint32_t>(length, max_length)});
    }
    return names;
}

} // namespace sondrix
