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

// Paths of the corpus files whose MANIFEST.tsv row gives this kind.
inline std::vector<std::string> corpus_files_of_kind(const std::string& dir, int kind) {
    std::ifstream manifest(dir + "/MANIFEST.tsv");
    std::string line;
    std::getline(manifest, line); // column names
    std::set<std::string> paths;
    while (std::getline(manifest, line)) {
        std::vector<std::string> columns;
        std::stringstream row(line);
        for (std::string column; std::getline(row, column, '\t');) columns.push_back(column);
        if (columns.size() > 5 && columns[5] == std::to_string(kind))
            paths.insert(dir + "/" + columns[0]);
    }
    return {paths.begin(), paths.end()};
}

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
inline void expect_sane_module(const Examined& e, const std::vector<uint8_t>& bytes, int kind) {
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

// Examines every prefix up to 4 KiB and then every 97th, and the whole
// file: each gives a record within its bounds, whatever was cut off.
inline void examine_prefixes(const std::vector<uint8_t>& bytes) {
    constexpr size_t dense = 4096;
    constexpr size_t step = 97;
    for (size_t n = 0; n <= bytes.size(); n += n < dense ? 1 : step) {
        std::vector<uint8_t> prefix(bytes.begin(), bytes.begin() + static_cast<long>(n));
        auto e = examine_bytes(prefix);
        ASSERT_GE(e->info.name_row_count, 0) << "prefix of " << n << " bytes";
        ASSERT_LE(e->info.name_row_count, name_list_rows) << "prefix of " << n << " bytes";
        ASSERT_LE(e->message.size(), size_t(max_message_lines)) << "prefix of " << n << " bytes";
    }
    auto whole = examine_bytes(bytes);
    EXPECT_GT(whole->kind, 0);
}

} // namespace sondrix::test
