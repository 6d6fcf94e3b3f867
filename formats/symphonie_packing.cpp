/*
 * Locates a stored block and then expands it. symphonie_block reads the length and looks for the
 * mark; its result tells unpack_symphonie_block whether to copy the bytes or decode runs. Both
 * seek the shared stream themselves, so its position on entry does not matter.
 */
#include "formats/symphonie_packing.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "formats/song_decoders.h"

namespace sondrix {

namespace {

constexpr char pack_mark[] = "PACK\xFF\xFF";
constexpr size_t pack_mark_size = 6;
constexpr uint32_t packed_head_size = pack_mark_size + 4;
// A run codes at most 255 copies of 4 bytes in 6: no block unpacks to
// more than 170 times its stored size.
constexpr uint64_t max_expansion = 170;

enum class Run : int8_t { bytes = 0, repeated_dwords = 1, two_dwords = 2, zeros = 3, end = -1 };

} // namespace

SymphonieBlock symphonie_block(Reader& stream, uint64_t at) {
    SymphonieBlock b;
    stream.seek(at);
    if (!stream.u32be(b.stored_length)) return b;
    b.data_at = at + 4;
    b.whole = b.data_at + b.stored_length <= stream.size();
    char mark[pack_mark_size];
    // The length test comes first, so a block too short for mark and unpacked length counts as
    // raw.
    b.packed = b.stored_length >= packed_head_size && stream.read_exact(mark, sizeof mark) &&
               std::memcmp(mark, pack_mark, pack_mark_size) == 0;
    return b;
}

std::vector<uint8_t> unpack_symphonie_block(Reader& stream, const SymphonieBlock& block,
                                            size_t max_size) {
    if (!block.whole) return {};
    if (!block.packed) {
        PackedData raw(stream, block.data_at, std::min<size_t>(block.stored_length, max_size));
        return raw.bytes();
    }
    uint32_t length = 0;
    stream.seek(block.data_at + pack_mark_size);
    if (!stream.u32be(length)) return {};
    // Bounds the reservation by what the runs could yield: 16 stored bytes leave 6 for runs, so at
    // most 1020.
    length = static_cast<uint32_t>(std::min<uint64_t>(
        length, uint64_t{block.stored_length - packed_head_size} * max_expansion));
    PackedData runs(stream, block.data_at + packed_head_size,
                    block.stored_length - packed_head_size);
    std::vector<uint8_t> out;
    out.reserve(std::min<size_t>(length, max_size));
    size_t remain = length;
    // Bytes past max_size are counted, not kept.
    auto put = [&](const uint8_t* bytes, size_t n) {
        // With max_size 10 and 8 bytes held, a put of 4 keeps 2 yet lowers remain by 4.
        size_t keep = std::min(n, max_size - std::min(max_size, out.size()));
        if (bytes)
            out.insert(out.end(), bytes, bytes + keep);
        else
            out.insert(out.end(), keep, 0);
        // remain is unsigned, so each run must check that it fits before calling put.
        remain -= n;
    };
    uint8_t type = 0;
    while (runs.next(type)) {
        uint8_t n = 0;
        std::array<uint8_t, 4> dword{};
        auto read_dword = [&] {
            for (uint8_t& b : dword)
                if (!runs.next(b)) return false;
            return true;
        };
        // The signed cast turns byte 0xFF into -1, the end code.
        auto run = static_cast<Run>(static_cast<int8_t>(type));
        if (run == Run::bytes) {
            if (!runs.next(n) || remain < n) break;
            uint8_t bytes[255];
            // n is at most 255, so the 8-bit index stops before it can wrap.
            for (uint8_t i = 0; i < n; ++i)
                if (!runs.next(bytes[i])) return {};
            put(bytes, n);
        } else if (run == Run::repeated_dwords) {
            if (!runs.next(n) || remain < n * 4u || !read_dword()) break;
            for (uint8_t i = 0; i < n; ++i) put(dword.data(), 4);
        } else if (run == Run::two_dwords) {
            if (remain < 8 || !read_dword()) break;
            put(dword.data(), 4);
            put(dword.data(), 4);
        } else if (run == Run::zeros) {
            if (!runs.next(n) || remain < n) break;
            put(nullptr, n);
        } else {
            break;
        }
    }
    // Runs that stopped early, for whatever reason, leave a remainder here.
    if (remain != 0) return {};
    return out;
}

} // namespace sondrix
