/*
 * Recognises packed files and unpacks them in memory. packer_of names the packer, and
 * unpack_module takes that answer, runs the matching unpacker and hands the result back as a
 * ByteSource that can be read like a file. The id and name lookups share one table.
 */
#include "driver/unpack.h"

#include "driver/decoded.h"

namespace sondrix {

namespace {

constexpr uint64_t xpk_packer_offset = 8;
constexpr uint64_t xpk_header_size = 36;

// Bytes 4 to 7, between the two marks, are not looked at. A file of 12 to 35 bytes fails on its
// size even with both marks right.
bool is_xpk_sqsh(Reader& file) {
    char head[12];
    return file.read_at(0, head, sizeof head) == sizeof head &&
           std::string_view(head, 4) == "XPKF" &&
           std::string_view(head + xpk_packer_offset, 4) == "SQSH" &&
           file.size() >= xpk_header_size;
}

struct PackerNames {
    PackedKind packer;
    std::string_view id;
    std::string_view name;
};
constexpr PackerNames packer_names[] = {
    {PackedKind::powerpacker, "powerpacker", "PowerPacker"},
    {PackedKind::music_module_compressor, "music_module_compressor", "Music Module Compressor"},
    {PackedKind::xpk_sqsh, "xpk_sqsh", "XPK SQSH"},
    {PackedKind::stonecracker, "stonecracker", "StoneCracker 4.04"},
};

const PackerNames& names_of(PackedKind packer) {
    for (const PackerNames& n : packer_names)
        if (n.packer == packer) return n;
    // A kind without a row, PackedKind::none included, gets the first one, so test for none before
    // asking.
    return packer_names[0];
}

} // namespace

std::string_view packer_id(PackedKind packer) {
    return names_of(packer).id;
}

std::string_view packer_name(PackedKind packer) {
    return names_of(packer).name;
}

PackedKind packer_of(const Identification& found, Reader& file) {
    // The identification's answer wins; the file's own marks are read only when it found no
    // packer.
    if (found.packed != PackedKind::none) return found.packed;
    if (is_xpk_sqsh(file)) return PackedKind::xpk_sqsh;
    char mark[4];
    if (file.read_at(0, mark, sizeof mark) == sizeof mark && std::string_view(mark, 4) == "S404")
        return PackedKind::stonecracker;
    return PackedKind::none;
}

std::unique_ptr<ByteSource> unpack_module(Reader& file, PackedKind packer) {
    // Bounds the output by the packed size, whichever unpacker runs.
    const uint64_t limit = decoded_bound(file.size());
    Unpacked bytes;
    switch (packer) {
    case PackedKind::powerpacker:
        bytes = unpack_powerpacker(file, limit);
        break;
    case PackedKind::music_module_compressor:
        bytes = unpack_mmcmp(file, limit);
        break;
    case PackedKind::xpk_sqsh:
        bytes = unpack_xpk_sqsh(file, limit);
        break;
    case PackedKind::stonecracker:
        bytes = unpack_stonecracker(file, limit);
        break;
    case PackedKind::none:
        break;
    }
    // A failed unpacking, an empty result and PackedKind::none all end here as null, so callers
    // have one case to test.
    if (!bytes || bytes->empty()) return nullptr;
    return std::make_unique<MemorySource>(std::move(*bytes));
}

} // namespace sondrix
