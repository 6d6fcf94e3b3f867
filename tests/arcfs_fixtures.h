// ArcFS archives of RISC OS built in the test, their members stored or
// packed as ArcFS packs them: ARC's runs behind 0x90 and its LZW codes.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace sondrix::test {

// The object byte of an entry: a packing method with bit 7 set.
enum class ArcfsObject : uint8_t {
    deleted = 0x01,
    stored = 0x82,
    packed = 0x83,
    squeezed = 0x84,
    old_crunched = 0x85, // ARC's first LZW, which ArcFS never wrote
    crunched = 0x88,
    squashed = 0x89,
    compressed = 0xFF,
};

// A file, or a folder whose entries follow it up to its end marker.
struct ArcfsItem {
    std::string name; // up to 11 bytes
    std::vector<uint8_t> bytes = {};
    ArcfsObject object = ArcfsObject::stored;
    bool folder = false;
    std::vector<ArcfsItem> inside = {};
    bool with_crc = true;
};

std::vector<uint8_t> pack_arcfs(const std::vector<ArcfsItem>& items);

// ARC's runs: a byte repeated four times or more as the byte, 0x90 and
// the count; 0x90 itself as 0x90 and 0.
std::vector<uint8_t> arc_runs(const std::vector<uint8_t>& bytes);
// Huffman codes as ARC squeezes: a tree of 256 nodes over the 256 bytes
// and the end, each code as long as the tree is deep there.
std::vector<uint8_t> arc_squeeze(const std::vector<uint8_t>& bytes);
// LZW codes from 9 up to max_bits bits, low bit first, in groups of eight
// codes of one width (the rest of a group passed over where it grows);
// codes from 257 on, 256 being the clear code, which is never written.
std::vector<uint8_t> arc_lzw(const std::vector<uint8_t>& bytes, unsigned max_bits);

// The LZW width an object packs with in the fixtures.
unsigned arcfs_bits(ArcfsObject object);

} // namespace sondrix::test
