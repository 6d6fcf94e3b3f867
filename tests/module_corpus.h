// Checks shared by the handler tests: the corpus files of one kind, what
// any module's record must look like, and the walk over truncated copies.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "formats/descriptor.h"
#include "tests/test_support.h"

namespace sondrix::test {

inline bool any_cell_is(const Examined& e, const char* text) {
    for (int row = 0; row < name_list_rows; ++row)
        if (std::strstr(e.info.name_list[row].left, text) ||
            std::strstr(e.info.name_list[row].right, text))
            return true;
    return false;
}

// What every well-formed module of the kind shows: its kind, the song
// name that its bytes hold, a song length that is a count of patterns, a
// row count within the list, and no sign of a walk gone astray.
inline void expect_sane_module(const Examined& e, const std::vector<uint8_t>& bytes, Kind kind) {
    ASSERT_EQ(e.kind, kind);
    const FormatDescriptor& d = e.info.current_descriptor;
    EXPECT_STREQ(d.type_name, descriptor_of(kind).type_name);

    size_t length = std::min<size_t>(d.song_name_length, 40);
    std::string stored;
    for (size_t i = 0; i < length && d.song_name_offset + i < bytes.size(); ++i)
        stored.push_back(static_cast<char>(bytes[d.song_name_offset + i]));
    EXPECT_EQ(std::string(e.info.song_name), stored.substr(0, stored.find('\0')));

    EXPECT_GE(d.song_length, 0);
    EXPECT_LE(d.song_length, 256);
    char text[17];
    std::snprintf(text, sizeof text, "%i Patterns", d.song_length);
    EXPECT_STREQ(e.info.song_length_text, text);

    EXPECT_GE(e.info.name_row_count, 0);
    EXPECT_LE(e.info.name_row_count, name_list_rows);
    EXPECT_FALSE(any_cell_is(e, "Corrupted file"));
    EXPECT_FALSE(any_cell_is(e, "Unsupported module version"));
    EXPECT_FALSE(e.report.empty());
}

} // namespace sondrix::test
