#include "driver/content_hash.h"

#include <algorithm>
#include <cstdint>
#include <memory>
#include <nettle/md5.h>

namespace sondrix {

namespace {

// Large enough that a read costs little beside hashing it; one per thread,
// so that examinations running side by side never share it.
constexpr size_t hash_block = 1 << 20;

} // namespace

// nettle rather than libcrypto: libarchive loads nettle anyway, and
// libcrypto alone cost every start about 0.4 ms of loading and relocation.
std::optional<std::string> md5_hex(ByteSource& file) {
    thread_local std::unique_ptr<uint8_t[]> block =
        std::make_unique_for_overwrite<uint8_t[]>(hash_block);
    md5_ctx context;
    md5_init(&context);
    const uint64_t size = file.size();
    for (uint64_t at = 0; at < size;) {
        size_t want = static_cast<size_t>(std::min<uint64_t>(hash_block, size - at));
        size_t got = file.read_at(at, block.get(), want);
        if (got != want) return std::nullopt;
        md5_update(&context, got, block.get());
        at += got;
    }
    uint8_t digest[MD5_DIGEST_SIZE];
    md5_digest(&context, MD5_DIGEST_SIZE, digest);
    static constexpr char hex[] = "0123456789abcdef";
    std::string text;
    for (uint8_t byte : digest) {
        text += hex[byte >> 4];
        text += hex[byte & 0x0F];
    }
    return text;
}

} // namespace sondrix
