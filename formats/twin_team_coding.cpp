/*
 * Checks and removes the XOR coding of a file, then expands its LZ77 blocks into one buffer.
 * Decryption works in place and must come before unpacking, which takes the same bytes with the
 * key header still in front, as its offsets count from the file's start. Each block is decoded
 * code by code: one function reads a code's sizes, another tests them against the input and output
 * before it copies anything.
 */
#include "formats/twin_team_coding.h"

#include <algorithm>

#include "formats/reader.h"

namespace sondrix::twin_team {

namespace {

constexpr size_t unpacked_length_size = 2;

// The LZ77 codes by their top two bits: literals; a long copy; a short
// copy with literals; a far copy with literals.
enum class Code : uint8_t { literals, copy, near_copy_literals, far_copy_literals };

struct Step {
    size_t consumed = 1; // the code byte and its parameters
    size_t distance = 0;
    size_t copy = 0;
    size_t literals = 0;
};

// Parameter bytes past the end read as 0; the caller notices the cut code because consumed then
// carries it beyond the input.
Step step_of(std::span<const uint8_t> in, size_t at) {
    uint8_t code = in[at];
    uint8_t p1 = at + 1 < in.size() ? in[at + 1] : 0;
    uint8_t p2 = at + 2 < in.size() ? in[at + 2] : 0;
    size_t low = code & 0x3F;
    Step s;
    switch (static_cast<Code>(code >> 6)) {
    case Code::literals:
        s.literals = low + 1;
        break;
    case Code::copy:
        s.consumed = 2;
        // Distances run from 1 to 512: code 0x41 with p1 0x25 gives 8 + 1 + 1 = 10 back and 5 + 3
        // = 8 bytes to copy.
        s.distance = (low << 3) + (p1 >> 5) + 1;
        s.copy = (p1 & 0x1F) + 3;
        break;
    case Code::near_copy_literals:
        s.consumed = 2;
        s.distance = (low << 1) + (p1 >> 7) + 1;
        s.copy = ((p1 >> 4) & 0x07) + 3;
        s.literals = p1 & 0x0F;
        break;
    case Code::far_copy_literals:
        s.consumed = 3;
        // No 1 is added here, so the distance can be 0, which unpack_block has to refuse.
        s.distance = (low << 7) + (p1 >> 1);
        s.copy = ((p1 & 0x01) << 4) + (p2 >> 4) + 4;
        s.literals = p2 & 0x0F;
        break;
    }
    return s;
}

enum class BlockEnd : uint8_t { done, corrupt, limit };

// One block onto out; a copy reaches back into this block only.
BlockEnd unpack_block(std::span<const uint8_t> in, std::vector<uint8_t>& out, size_t limit) {
    const size_t start = out.size();
    size_t at = 0;
    while (at < in.size()) {
        Step s = step_of(in, at);
        at += s.consumed;
        size_t made = out.size() - start;
        // The overrun test comes first, as in.size() - at would wrap around otherwise.
        if (at > in.size() || s.literals > in.size() - at || s.distance > made ||
            (s.copy > 0 && s.distance == 0))
            return BlockEnd::corrupt;
        // Copying byte by byte lets a copy overlap its own output: distance 1 repeats the last
        // byte.
        for (size_t i = 0; i < s.copy; ++i) {
            if (out.size() >= limit) return BlockEnd::limit;
            out.push_back(out[out.size() - s.distance]);
        }
        for (size_t i = 0; i < s.literals; ++i) {
            if (out.size() >= limit) return BlockEnd::limit;
            out.push_back(in[at++]);
        }
    }
    return BlockEnd::done;
}

} // namespace

bool check_word_holds(std::span<const uint8_t, key_header_size> header) {
    Generator key =
        key_stream(get_u32le(header.data() + seed_at), get_u16le(header.data() + rounds_at),
                   get_u32le(header.data() + key_at));
    return get_u16le(header.data() + check_at) == key.next(word_range);
}

bool decrypt(std::span<uint8_t> file, bool whole) {
    if (file.size() < key_header_size) return false;
    Generator key = key_stream(get_u32le(file.data() + seed_at), get_u16le(file.data() + rounds_at),
                               get_u32le(file.data() + key_at));
    // This draw also moves the generator on, so the first data byte takes the second number.
    if (get_u16le(file.data() + check_at) != key.next(word_range)) return false;
    for (size_t i = key_header_size; i < file.size(); ++i)
        file[i] ^= static_cast<uint8_t>(key.next(byte_range));
    // The maximum keeps the start at or after the header: in a 13-byte file only byte 12 is
    // cleared.
    for (size_t i = std::max(file.size(), key_header_size + 2) - 2; whole && i < file.size(); ++i)
        file[i] = 0;
    return true;
}

std::vector<uint8_t> unpack(std::span<const uint8_t> decrypted, size_t limit) {
    std::vector<uint8_t> out;
    if (decrypted.size() < block_lengths_at) return out;
    const size_t blocks = get_u16le(decrypted.data() + block_count_at);
    size_t at = block_lengths_at + 2 * blocks;
    for (size_t b = 0; b < blocks && at <= decrypted.size(); ++b) {
        const size_t length = get_u16le(decrypted.data() + block_lengths_at + 2 * b);
        // The coded length includes the two bytes of the unpacked length.
        if (length < unpacked_length_size || length > decrypted.size() - at) break;
        const size_t claimed = get_u16le(decrypted.data() + at);
        const size_t start = out.size();
        BlockEnd end = unpack_block(
            decrypted.subspan(at + unpacked_length_size, length - unpacked_length_size), out,
            limit);
        // Bytes already unpacked stay in out, so a small limit yields just the beginning.
        if (end != BlockEnd::done || out.size() - start != claimed) break;
        at += length;
    }
    return out;
}

} // namespace sondrix::twin_team
