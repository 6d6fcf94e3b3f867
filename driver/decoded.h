// Bytes a file keeps coded or packed, decoded into memory so that the
// examination reads them in the file's place: the coded header of a format
// (its record says where it lies) and the modules packed as a whole.
// Bounded as archive members are: at most 16 MiB, at most 64 times the
// coded size; what lies beyond reads as missing, like a cut file.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "formats/byte_source.h"
#include "formats/format.h"
#include "formats/reader.h"

namespace sondrix {

// The most a coded part of coded_size bytes may decode to.
uint64_t decoded_bound(uint64_t coded_size);

// What a decoder made: the bytes, and whether they are less than the file
// promised (the input ended or was corrupt, or the bound was reached).
struct Decoded {
    std::vector<uint8_t> bytes;
    bool cut = false;
};

// The zlib stream of length bytes at offset, inflated to at most limit
// bytes.
Decoded inflate_part(Reader& file, uint64_t offset, uint64_t length, uint64_t limit);

// The coded part decoded, as a source for the examination.
std::unique_ptr<ByteSource> decode_coded_part(Reader& file, const CodedPart& part);

} // namespace sondrix
