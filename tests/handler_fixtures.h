// What the handler tests share: files of chunks built in the test, the
// corpus files, and the one check of a sane record.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "formats/descriptor.h"
#include "tests/test_support.h"

namespace sondrix::test {

// A file of chunks (4-byte identifier, 32-bit length, data) appended one
// after the other behind a head of first_chunk bytes.
struct ChunkFile {
    static constexpr size_t id_size = 4;
    Bytes bytes;
    ByteOrder order;

    ChunkFile(const std::string& start, size_t first_chunk, bool big)
        : order(big ? ByteOrder::big : ByteOrder::little) {
        bytes.text(0, start).reserve(first_chunk);
    }
    // A head whose length need not match the data that follows.
    ChunkFile& head(const std::string& id, uint32_t length) {
        bytes.add_field(id, id_size).u32(bytes.size(), length, order);
        return *this;
    }
    ChunkFile& data(const std::vector<uint8_t>& d) {
        bytes.add(d);
        return *this;
    }
    ChunkFile& chunk(const std::string& id, const std::vector<uint8_t>& d) {
        bytes.add_chunk(id, Bytes(d), order);
        return *this;
    }
    ChunkFile& chunk(const std::string& id, const std::string& d) {
        bytes.add_chunk(id, d, order);
        return *this;
    }
    const std::vector<uint8_t>& file() const { return bytes.data; }
};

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

// A name without its trailing blanks: two lists show zero bytes as blanks.
inline std::string trimmed(std::string s) {
    while (!s.empty() && s.back() == ' ') s.pop_back();
    return s;
}

// The names of the one list, or the samples of two, as the listing keeps
// them, trimmed.
inline std::vector<std::string> listed_sample_names(const Examined& e) {
    std::vector<std::string> out;
    for (const ListedName& n : e.info.names.samples) out.push_back(trimmed(n.text));
    return out;
}

inline bool any_cell_is(const Examined& e, const char* text) {
    for (int row = 0; row < name_list_rows; ++row)
        if (std::strstr(e.info.name_list[row].left, text) ||
            std::strstr(e.info.name_list[row].right, text))
            return true;
    return false;
}

// What every file of the kind shows, whatever its bytes: its kind and type
// name, a record within its bounds, a report that names the type. A module
// counts its song length in patterns and shows no notice of a version it
// cannot read; one list of names goes on numbering from the left column to
// the right. Given the file's bytes, the song name is the one they hold.
inline void expect_sane_record(const Examined& e, Kind kind,
                               const std::vector<uint8_t>* bytes = nullptr) {
    ASSERT_EQ(e.kind, kind);
    const FormatDescriptor& d = e.info.current_descriptor;
    EXPECT_STREQ(d.type_name, descriptor_of(kind).type_name);
    expect_record_within_bounds(e);
    EXPECT_NE(e.report.find(std::string("Moduletype: ") + d.type_name), std::string::npos);

    const NameListing& names = e.info.names;
    if (names.form != ListForm::none) {
        EXPECT_GE(d.song_length, 0);
        char length_text[17];
        std::snprintf(length_text, sizeof length_text, "%i Patterns", d.song_length);
        EXPECT_STREQ(e.info.song_length_text, length_text);
        EXPECT_FALSE(any_cell_is(e, "Unsupported module version"));
    }
    if (names.form == ListForm::one_list) {
        const int count = static_cast<int>(names.samples.size());
        EXPECT_EQ(e.info.name_row_count, (count + 1) / 2);
        if (count > 0) {
            EXPECT_EQ(left_cell(e, 0).substr(0, 5), number_prefix(1));
        }
        if (count > 1) {
            EXPECT_EQ(right_cell(e, 0).substr(0, 5), number_prefix(e.info.name_row_count + 1));
        }
    }
    if (bytes != nullptr) {
        size_t length = std::min<size_t>(d.song_name_length, 40);
        std::string stored;
        for (size_t i = 0; i < length && d.song_name_offset + i < bytes->size(); ++i)
            stored.push_back(static_cast<char>((*bytes)[d.song_name_offset + i]));
        EXPECT_EQ(std::string(e.info.song_name), stored.substr(0, stored.find('\0')));
    }
}

// A crafted AdLib song and what the report shows of it: the song name,
// the song length and the first two names, on nine channels.
struct AdlibShown {
    const char* what;
    Bytes file;
    Kind kind;
    const char* song_name;
    const char* song_length;
    const char* first_name;
    const char* second_name;
};

// The song examined as shown, and every prefix of it; a coded file keeps
// its song name in the decoded bytes, not at its place in the file.
inline std::unique_ptr<Examined> expect_adlib_shown(const AdlibShown& c, bool coded = false) {
    SCOPED_TRACE(c.what);
    auto e = examine_bytes(c.file.data);
    expect_sane_record(*e, c.kind, coded ? nullptr : &c.file.data);
    EXPECT_STREQ(e->info.song_name, c.song_name);
    EXPECT_STREQ(e->info.song_length_text, c.song_length);
    EXPECT_EQ(e->info.current_descriptor.channel_count, 9);
    EXPECT_EQ(left_cell(*e, 0), c.first_name);
    EXPECT_EQ(left_cell(*e, 1), c.second_name);
    examine_prefixes(c.file.data, c.what);
    return e;
}

} // namespace sondrix::test
