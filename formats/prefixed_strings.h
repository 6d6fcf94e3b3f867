// Strings stored as a length byte followed by that many characters, one
// after the other, so that each one's place is known only by walking all
// before it.
#pragma once

#include <cstdint>

#include "formats/reader.h"

namespace sondrix {

struct PrefixedString {
    uint64_t offset = 0; // first character, just past the length byte
    uint8_t length = 0;
};

// Reads the length byte at the stream's position and moves past the text.
// False when the file has no length byte left: the walk is over.
inline bool next_prefixed_string(Reader& stream, PrefixedString& string) {
    uint8_t length;
    if (!stream.u8(length)) return false;
    string.offset = stream.tell();
    string.length = length;
    stream.skip(length);
    return true;
}

// Moves past count strings, or to the end of the file if it ends first.
inline void skip_prefixed_strings(Reader& stream, uint32_t count) {
    PrefixedString string;
    for (uint32_t i = 0; i < count && next_prefixed_string(stream, string); ++i) {
    }
}

} // namespace sondrix
