// How Digital Symphony packs its blocks: a packing byte, then the data
// as it is or in 13-bit LZW, and its samples also in sigma-delta coding.
// Packed blocks do not say how long they are: only unpacking them finds
// where the next part of the file begins.
#pragma once

#include <cstdint>
#include <vector>

#include "formats/reader.h"

namespace sondrix {

struct Unpacked {
    uint64_t end = 0;      // where the next part begins
    bool complete = false; // size bytes came out before the file ended
};

// A block of size bytes from at on: its packing byte (0 stored, 1 LZW),
// then the data. out, when given, receives the bytes; without it only
// the end is found.
Unpacked read_dsym_block(Reader& stream, uint64_t at, uint32_t size, std::vector<uint8_t>* out);

// The LZW data alone, from at on.
Unpacked unpack_dsym_lzw(Reader& stream, uint64_t at, uint32_t size, std::vector<uint8_t>* out);

// Passes over sigma-delta coded sample data of size points from at on.
Unpacked skip_dsym_sigma_delta(Reader& stream, uint64_t at, uint32_t size);

} // namespace sondrix
