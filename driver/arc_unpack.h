// The packing methods of ARC that RISC OS's ArcFS took over: runs of a
// byte behind the mark 0x90, Huffman codes, and LZW codes of a growing
// width read in groups of eight, as Unix compress reads them; the
// squeezed and crunched methods run their output through the run decoder.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace sondrix {

enum class ArcMethod : uint8_t {
    stored = 0x02,
    packed = 0x03,     // runs
    squeezed = 0x04,   // Huffman codes, then runs
    crunched = 0x08,   // LZW of 9 up to 12 (or the given) bits, then runs
    squashed = 0x09,   // LZW of 9 up to 13 bits
    compressed = 0x7F, // LZW of 9 up to the given bits (Spark's method)
};

// The method's name ("crunched"), or empty for a method Sondrix cannot
// unpack.
std::string_view arc_method_name(uint8_t method);

// What a method unpacked: at most the limit's bytes, and why it stopped
// before that limit (empty when it did not, or when the data ended).
struct ArcUnpacked {
    std::vector<uint8_t> bytes;
    std::string error;
};

// Unpacks packed with method, to at most limit bytes. max_bits is the LZW
// methods' largest code width, 0 for the method's own.
ArcUnpacked arc_unpack(uint8_t method, unsigned max_bits, std::span<const uint8_t> packed,
                       uint64_t limit);

// The CRC-16 that ARC keeps of each member (polynomial 0xA001, from 0).
uint16_t arc_crc16(std::span<const uint8_t> bytes);

} // namespace sondrix
