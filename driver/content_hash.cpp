#include "driver/content_hash.h"

#include <algorithm>
#include <cstdint>
#include <memory>

namespace sondrix {

namespace {

// A file is read in blocks of this size, one block held at a time.
constexpr size_t hash_block = 1 << 20;

} // namespace

// nettle rather than libcrypto: libarchive loads nettle anyway, and
// libcrypto alone cost every start about 0.4 ms of loading and relocation.
void StreamedMd5::restart() {
    md5_init(&context_);
    finished_ = false;
}

void StreamedMd5::add(const void* bytes, size_t n) {
    if (!finished_ && n > 0) md5_update(&context_, n, static_cast<const uint8_t*>(bytes));
}

std::optional<std::string> StreamedMd5::finish() {
    if (finished_) return std::nullopt;
    finished_ = true; // until restarted
    uint8_t digest[MD5_DIGEST_SIZE];
    md5_digest(&context_, MD5_DIGEST_SIZE, digest);
    static constexpr char hex[] = "0123456789abcdef";
    std::string text;
    for (uint8_t byte : digest) {
        text += hex[byte >> 4];
        text += hex[byte & 0x0F];
    }
    return text;
}

ContentHash hash_whole(ByteSource& file) {
    thread_local std::unique_ptr<uint8_t[]> block =
        std::make_unique_for_overwrite<uint8_t[]>(hash_block);
    StreamedMd5 md5;
    const uint64_t size = file.size();
    for (uint64_t at = 0; at < size;) {
        size_t want = static_cast<size_t>(std::min<uint64_t>(hash_block, size - at));
        size_t got = file.read_at(at, block.get(), want);
        if (got != want) return {std::nullopt, unreadable_to_its_end};
        md5.add(block.get(), got);
        at += got;
    }
    std::optional<std::string> digest = md5.finish();
    if (!digest) return {std::nullopt, md5_refused};
    return {digest, {}};
}

std::optional<std::string> md5_hex(ByteSource& file) {
    return hash_whole(file).md5;
}

} // namespace sondrix
