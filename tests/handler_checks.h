// Helpers shared by the handler tests: a file image written front to back,
// the corpus files of one kind, the bounds every record must keep, and the
// walk over truncated copies of a file.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/test_support.h"

namespace sondrix::test {

// Appends values at the end of a Bytes image.
struct Appender {
    Bytes bytes;

    size_t at() const { return bytes.size(); }
    Appender& text(const std::string& s) {
        bytes.text(at(), s);
        return *this;
    }
    Appender& u8(uint8_t v) {
        bytes.u8(at(), v);
        return *this;
    }
    Appender& u16le(uint16_t v) {
        bytes.u16le(at(), v);
        return *this;
    }
    Appender& u32le(uint32_t v) {
        bytes.u32le(at(), v);
        return *this;
    }
    Appender& zeros(size_t n) {
        bytes.fill(at(), n, 0);
        return *this;
    }
    // A name padded with blanks (or cut) to a fixed width.
    Appender& field(const std::string& s, size_t width, char pad = ' ') {
        std::string f = s.substr(0, width);
        f.resize(width, pad);
        return text(f);
    }
};

// What every examined file's record keeps, whatever its bytes.
inline void expect_sane_record(const Examined& e, const char* type_name) {
    EXPECT_STREQ(e.info.current_descriptor.type_name, type_name);
    EXPECT_TRUE(e.kind.has_value());
    expect_record_within_bounds(e);
}

} // namespace sondrix::test
