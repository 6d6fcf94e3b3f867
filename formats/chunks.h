// The one chunk walk of the chunked formats: an identifier, a data length,
// the data. Each step resumes at the chunk's data start plus its length,
// whatever the chunk's handling read, so a walk always moves forward and
// ends at the end of the file.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "formats/reader.h"

namespace sondrix {

struct ChunkLayout {
    uint64_t first_chunk;   // offset of the first chunk head
    uint8_t id_size;        // 2 or 4 characters
    bool big_endian_length; // else little-endian
    // Where the chunks end: a chunk that holds chunks ends its own walk.
    uint64_t end = UINT64_MAX;
    // Chunks padded to an even length, as RIFF keeps them, have 2.
    uint8_t alignment = 1;
    // The length counts the chunk's head too (Graoumf Tracker 2).
    bool length_counts_head = false;
};

struct Chunk {
    char id[5] = {};
    uint32_t length = 0;
    uint64_t data_start = 0;

    bool is(const char* tag) const { return std::strcmp(id, tag) == 0; }
    uint64_t end() const { return data_start + length; }
};

enum class ChunkStep {
    next,            // go on with the following chunk
    stop,            // end the walk here
    stop_after_seek, // seek past this chunk, then end
};

// Calls on_chunk(const Chunk&) -> ChunkStep for every chunk until one asks
// to stop, a head cannot be read, or the walk reaches the end of the file.
template <typename OnChunk>
void walk_chunks(Reader& file, const ChunkLayout& layout, OnChunk on_chunk) {
    uint64_t head = layout.first_chunk;
    const uint64_t end = std::min(file.size(), layout.end);
    while (head < end) {
        Chunk chunk;
        file.seek(head);
        if (!file.read_exact(chunk.id, layout.id_size)) return;
        bool have_length =
            layout.big_endian_length ? file.u32be(chunk.length) : file.u32le(chunk.length);
        if (!have_length) return;
        chunk.data_start = file.tell();
        if (layout.length_counts_head) {
            uint32_t head_size = static_cast<uint32_t>(chunk.data_start - head);
            chunk.length = chunk.length > head_size ? chunk.length - head_size : 0;
        }
        ChunkStep step = on_chunk(static_cast<const Chunk&>(chunk));
        file.seek(chunk.data_start);
        if (step == ChunkStep::stop || chunk.data_start >= end) return;
        head = chunk.end();
        if (layout.alignment == 2) head += head & 1;
        if (!file.seek(head) || step == ChunkStep::stop_after_seek) return;
    }
}

} // namespace sondrix
