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

} // namespace sondrix::test
