// Helpers for the chunked-format and audio tests: files made of chunks, the
// corpus files of one kind, and examining every prefix of a file.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/test_support.h"

namespace sondrix::test {

// A file image of chunk heads (4-character identifier, 32-bit length) and
// data, appended one after the other.
struct ChunkFile {
    Bytes bytes;
    size_t at = 0;
    bool big_endian = false;

    ChunkFile(const std::string& start, size_t first_chunk, bool big)
        : at(first_chunk), big_endian(big) {
        bytes.text(0, start);
        bytes.reserve(first_chunk);
    }
    // A head whose length need not match the data that follows.
    ChunkFile& head(const std::string& id, uint32_t length) {
        bytes.text(at, id);
        if (big_endian)
            bytes.u32be(at + 4, length);
        else
            bytes.u32le(at + 4, length);
        at += 8;
        return *this;
    }
    ChunkFile& data(const std::vector<uint8_t>& d) {
        bytes.reserve(at + d.size());
        std::copy(d.begin(), d.end(), bytes.data.begin() + static_cast<std::ptrdiff_t>(at));
        at += d.size();
        return *this;
    }
    ChunkFile& chunk(const std::string& id, const std::vector<uint8_t>& d) {
        return head(id, static_cast<uint32_t>(d.size())).data(d);
    }
    ChunkFile& chunk(const std::string& id, const std::string& d) {
        return chunk(id, std::vector<uint8_t>(d.begin(), d.end()));
    }
    const std::vector<uint8_t>& file() const { return bytes.data; }
};

// Paths of the corpus files of the given kind, from MANIFEST.tsv.
inline std::vector<std::string> corpus_files_of_kind(const std::string& dir, int kind) {
    std::vector<std::string> paths;
    std::ifstream manifest(dir + "/MANIFEST.tsv");
    std::string line;
    std::getline(manifest, line); // column names
    while (std::getline(manifest, line)) {
        std::vector<std::string> columns;
        std::stringstream fields(line);
        for (std::string field; std::getline(fields, field, '\t');) columns.push_back(field);
        if (columns.size() > 5 && columns[5] == std::to_string(kind))
            paths.push_back(dir + "/" + columns[0]);
    }
    return paths;
}

// Every prefix up to 4 KiB, then every 97th, and the whole file.
inline std::vector<size_t> prefix_lengths(size_t size) {
    std::vector<size_t> lengths;
    for (size_t n = 0; n <= size; n = n < 4096 ? n + 1 : n + 97) lengths.push_back(n);
    if (lengths.back() != size) lengths.push_back(size);
    return lengths;
}

// Each prefix is either still the file's kind or not recognised at all,
// and gives a report within the record's bounds.
inline void examine_prefixes(const std::vector<uint8_t>& file, const std::string& label) {
    auto whole = examine_bytes(file);
    for (size_t n : prefix_lengths(file.size())) {
        std::vector<uint8_t> prefix(file.begin(), file.begin() + static_cast<std::ptrdiff_t>(n));
        auto e = examine_bytes(prefix);
        ASSERT_TRUE(e->kind == whole->kind || e->kind == 0) << label << " cut to " << n;
        ASSERT_GE(e->info.name_row_count, 0) << label << " cut to " << n;
        ASSERT_LE(e->info.name_row_count, name_list_rows) << label << " cut to " << n;
        if (e->kind > 0) {
            ASSERT_FALSE(e->report.empty()) << label << " cut to " << n;
        }
    }
}

} // namespace sondrix::test
