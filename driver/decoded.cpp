/*
 * Turns the coded stretch of a file into an in-memory source that is read in the file's place.
 * decode_coded_part clamps the stretch to the file, derives an output limit from the clamped
 * length, and picks a decoder by the part's coding. The result goes through append into one
 * buffer, which the returned source takes over. No error is reported to the caller: a failed
 * inflate or decrypt just leaves fewer bytes.
 */
#include "driver/decoded.h"

#include <zlib.h>

#include <algorithm>

#include "driver/archive.h"
#include "driver/unpack.h"
#include "formats/twin_team_coding.h"

namespace sondrix {

namespace {

// Coded bytes handed to zlib at a time.
constexpr size_t inflate_chunk = 16 << 10;

void append(Decoded& to, Decoded part) {
    if (to.bytes.empty())
        to.bytes = std::move(part.bytes);
    else
        to.bytes.insert(to.bytes.end(), part.bytes.begin(), part.bytes.end());
    to.cut = part.cut;
}

// A Twin TrackPlayer file, read whole as far as its blocks can need:
// literals cost a code byte for every 64, and the block table two bytes a
// block.
std::vector<uint8_t> unpack_twin_team(Reader& file, uint64_t offset, uint64_t length,
                                      uint64_t limit) {
    constexpr uint64_t block_table_room = 2 * 0x10000 + 16;
    // A limit of 1 MiB asks for 1,048,576 + 32,768 + 131,088 = 1,212,432 bytes, or for length when
    // that is less.
    uint64_t wanted = std::min(length, limit + limit / 32 + block_table_room);
    std::vector<uint8_t> coded(static_cast<size_t>(wanted));
    coded.resize(file.read_at(offset, coded.data(), coded.size()));
    // The flag tells decrypt whether the bytes read reach the end of the file; when it fails, the
    // result is empty.
    if (!twin_team::decrypt(coded, offset + coded.size() == file.size())) return {};
    return twin_team::unpack(coded, static_cast<size_t>(limit));
}

} // namespace

uint64_t decoded_bound(uint64_t coded_size) {
    return std::min<uint64_t>(member_memory_cap, coded_size * unpack_ratio);
}

Decoded inflate_part(Reader& file, uint64_t offset, uint64_t length, uint64_t limit) {
    Decoded out;
    z_stream z{};
    if (inflateInit(&z) != Z_OK) {
        out.cut = true;
        return out;
    }
    std::vector<uint8_t> in(inflate_chunk);
    uint8_t piece[inflate_chunk];
    uint64_t read = 0;
    int status = Z_OK;
    while (status == Z_OK && read < length && out.bytes.size() < limit) {
        size_t want = static_cast<size_t>(std::min<uint64_t>(in.size(), length - read));
        size_t got = file.read_at(offset + read, in.data(), want);
        // A read of nothing leaves status at Z_OK, so without this the loop would not end.
        if (got == 0) break;
        read += got;
        z.next_in = in.data();
        z.avail_in = static_cast<uInt>(got);
        // Each input piece is inflated to its end, a bounded piece of
        // output at a time; anything but progress (the end, an error) ends it.
        while (z.avail_in > 0 && status == Z_OK && out.bytes.size() < limit) {
            // Keeps the output within limit: with 20,000 the first call has room for 16,384 bytes,
            // and once those are filled the next has 3,616.
            size_t room =
                static_cast<size_t>(std::min<uint64_t>(sizeof piece, limit - out.bytes.size()));
            z.next_out = piece;
            z.avail_out = static_cast<uInt>(room);
            status = inflate(&z, Z_NO_FLUSH);
            out.bytes.insert(out.bytes.end(), piece, piece + (room - z.avail_out));
        }
    }
    inflateEnd(&z);
    // Input that ran out, an error and a reached limit all leave a status other than the stream's
    // end.
    out.cut = status != Z_STREAM_END;
    return out;
}

std::unique_ptr<ByteSource> decode_coded_part(Reader& file, const CodedPart& part) {
    // An offset at or past the end gives 0 here, where the bare subtraction could wrap to a huge
    // length.
    uint64_t in_file = part.offset < file.size() ? file.size() - part.offset : 0;
    uint64_t length = std::min(part.length, in_file);
    uint64_t limit = std::min(part.decoded_size, decoded_bound(length));
    Decoded decoded;
    if (part.after_head) {
        // The bytes before the part keep their places, so the decoded ones start at part.offset as
        // in the file; limit does not count them.
        decoded.bytes.resize(static_cast<size_t>(std::min(part.offset, file.size())));
        file.read_at(0, decoded.bytes.data(), decoded.bytes.size());
    }
    switch (part.coding) {
    case Coding::deflate:
        append(decoded, inflate_part(file, part.offset, length, limit));
        break;
    case Coding::mo3_lz:
        append(decoded, {unpack_mo3_music(file, part.offset, length, limit), false});
        break;
    case Coding::twin_team:
        append(decoded, {unpack_twin_team(file, part.offset, length, limit), false});
        break;
    }
    return std::make_unique<MemorySource>(std::move(decoded.bytes));
}

} // namespace sondrix
