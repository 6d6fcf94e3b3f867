// Symphonie's blocks: a 32-bit length, then the data as it is or, behind
// "PACK\xFF\xFF" and the unpacked length, in runs.
#pragma once

#include <cstdint>
#include <vector>

#include "formats/reader.h"

namespace sondrix {

struct SymphonieBlock {
    uint32_t stored_length = 0; // the bytes after the length
    bool packed = false;
    bool whole = false; // the file holds all the stored bytes
    uint64_t end() const { return data_at + stored_length; }
    uint64_t data_at = 0;
};

// The block whose length lies at `at`.
SymphonieBlock symphonie_block(Reader& stream, uint64_t at);

// Its data, at most max_size bytes of it. A packed block that does not
// unpack to its stated length gives nothing, as the tracker's loader.
std::vector<uint8_t> unpack_symphonie_block(Reader& stream, const SymphonieBlock& block,
                                            size_t max_size);

} // namespace sondrix
