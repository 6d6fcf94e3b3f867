// The memory a compressed stream's decoder will take, read from the
// stream's own headers before any of it is decoded: the LZMA family (xz,
// lzma, lzip) lets a stream ask for a dictionary of gigabytes, which its
// decoder would take whatever the stream holds.
#pragma once

#include <cstdint>
#include <optional>

#include "formats/byte_source.h"

namespace sondrix {

enum class LzmaContainer { xz, lzma_alone, lzip };

// Which of the family a stream is by its first bytes, as libarchive's
// bidders tell them; none for other streams.
std::optional<LzmaContainer> lzma_container_of(ByteSource& stream);

// The largest memory the stream's decoder needs: of an xz stream, over
// every block when its index at the end can be read and is to be (a file
// on disk, where reading its end costs no unpacking), else of its first.
// None when the headers cannot be read: the decoder then fails on them by
// itself.
enum class XzBlocks { first, all };
std::optional<uint64_t> lzma_decoder_memory(ByteSource& stream, LzmaContainer container,
                                            XzBlocks blocks);

} // namespace sondrix
