// Checks that the handler tests share: the corpus files of one kind, the
// record that any module shown as one list must show, and an examination of every
// prefix of a file.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/test_support.h"

namespace sondrix::test {

inline std::unique_ptr<Examined> examine_corpus_file(const std::string& dir,
                                                     const std::string& relative) {
    return examine_bytes(read_file(dir + "/" + relative), relative.c_str());
}

// "%3i  ", the start of a numbered name cell.
inline std::string number_prefix(int number) {
    char text[16];
    std::snprintf(text, sizeof text, "%3i  ", number);
    return text;
}

// What every module shown as one list of names has, whatever its counts.
inline void expect_single_list_record(const Examined& e, Kind kind) {
    const FormatDescriptor& d = e.info.current_descriptor;
    ASSERT_EQ(e.kind, kind);
    EXPECT_STREQ(d.type_name, descriptor_of(kind).type_name);
    EXPECT_EQ(e.info.name_row_count, (e.info.names.name_count() + 1) / 2);
    EXPECT_GE(d.song_length, 0);
    char length_text[17];
    std::snprintf(length_text, sizeof length_text, "%i Patterns", d.song_length);
    EXPECT_STREQ(e.info.song_length_text, length_text);
    // The right column goes on numbering where the left one ends.
    if (e.info.names.name_count() > 0) {
        EXPECT_EQ(left_cell(e, 0).substr(0, 5), number_prefix(1));
    }
    if (e.info.names.name_count() > 1) {
        EXPECT_EQ(right_cell(e, 0).substr(0, 5), number_prefix(e.info.name_row_count + 1));
    }
    EXPECT_NE(e.report.find(std::string("Moduletype: ") + d.type_name), std::string::npos);
    EXPECT_LE(e.message.size(), size_t{max_message_lines});
}

} // namespace sondrix::test
