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
    const ModuleInfo& info = e.info;
    EXPECT_STREQ(info.current_descriptor.type_name, type_name);
    EXPECT_GE(info.name_row_count, 0);
    EXPECT_LE(info.name_row_count, name_list_rows);
    EXPECT_LT(strnlen(info.song_name, sizeof info.song_name), sizeof info.song_name);
    EXPECT_LT(strnlen(info.song_length_text, sizeof info.song_length_text),
              sizeof info.song_length_text);
    for (const NameRow& row : info.name_list) {
        EXPECT_LT(strnlen(row.left, cell_width), size_t(cell_width));
        EXPECT_LT(strnlen(row.right, cell_width), size_t(cell_width));
    }
    // The name reader has consumed every handler table.
    EXPECT_TRUE(info.name_offsets.empty());
    EXPECT_TRUE(info.sample_name_offsets.empty());
    EXPECT_TRUE(info.name_lengths.empty());
    EXPECT_TRUE(info.samples_per_instrument.empty());
    EXPECT_FALSE(e.report.empty());
}

} // namespace sondrix::test
