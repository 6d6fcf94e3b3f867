// ArcFS archives of RISC OS: "Archive" and a zero byte, a header, a
// directory of 36-byte entries (a folder's entries follow it up to an end
// marker), then the members' data, each stored or packed with one of ARC's
// methods (driver/arc_unpack.h).
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "formats/byte_source.h"
#include "formats/reader.h"

namespace sondrix {

// A file of the directory, with the folders it lies in.
struct ArcfsMember {
    std::string path; // "folder/name", each RISC OS name with its '/' as '.'
    uint8_t method = 0;
    uint32_t length = 0;
    uint32_t packed_length = 0;
    uint8_t max_bits = 0; // the LZW methods' largest code width, 0 for the method's own
    uint16_t crc = 0;     // 0: none kept
    uint64_t data_offset = 0;
};

enum class ArcfsStep { member, cut_short, end };

class ArcfsDirectory {
  public:
    // None when the file is no ArcFS archive.
    static std::optional<ArcfsDirectory> open(Reader& file);
    // The next file, passing over folders, their end markers and deleted
    // entries; cut_short when the directory ends before its length.
    ArcfsStep next(ArcfsMember& member);

  private:
    ArcfsDirectory(Reader& file, uint32_t entries, uint64_t data_offset)
        : file_(&file), entries_(entries), data_offset_(data_offset) {}
    Reader* file_;
    uint32_t entries_;
    uint64_t data_offset_;
    uint32_t read_ = 0;
    // The folders around the next entry, joined, and where each began.
    std::string prefix_;
    std::vector<size_t> prefix_ends_;
};

// A member's bytes for the examination, or why there are none.
struct ArcfsData {
    std::unique_ptr<ByteSource> source;
    uint64_t held = 0; // unpacked bytes in memory
    bool cut = false;  // the limit stopped the unpacking
    std::string error; // why the data stopped short or did not check
};

// Stored members are read in place; packed ones are unpacked to at most
// limit bytes.
ArcfsData read_arcfs_member(Reader& file, const ArcfsMember& member, uint64_t limit);

} // namespace sondrix
