#include "driver/unpack.h"

#include "driver/decoded.h"

namespace sondrix {

namespace {

constexpr uint64_t xpk_packer_offset = 8;
constexpr uint64_t xpk_header_size = 36;

bool is_xpk_sqsh(Reader& file) {
    char head[12];
    return file.read_at(0, head, sizeof head) == sizeof head &&
           std::string_view(head, 4) == "XPKF" &&
           std::string_view(head + xpk_packer_offset, 4) == "SQSH" &&
           file.size() >= xpk_header_size;
}

} // namespace

PackedKind packer_of(const Identification& found, Reader& file) {
    if (found.packed != PackedKind::none) return found.packed;
    return is_xpk_sqsh(file) ? PackedKind::xpk_sqsh : PackedKind::none;
}

std::unique_ptr<ByteSource> unpack_module(Reader& file, PackedKind packer) {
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
    case PackedKind::none:
        break;
    }
    if (!bytes || bytes->empty()) return nullptr;
    return std::make_unique<MemorySource>(std::move(*bytes));
}

} // namespace sondrix
