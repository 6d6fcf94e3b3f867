#include "driver/content_hash.h"

#include <algorithm>
#include <cstdint>
#include <openssl/evp.h>

namespace sondrix {

namespace {

// Large enough that a read costs little beside hashing it; one per thread,
// so that examinations running side by side never share it.
constexpr size_t hash_block = 1 << 20;

} // namespace

void StreamedMd5::ContextFree::operator()(evp_md_ctx_st* c) const {
    EVP_MD_CTX_free(c);
}

StreamedMd5::StreamedMd5() : context_(EVP_MD_CTX_new()) {
    restart();
}

StreamedMd5::~StreamedMd5() = default;

void StreamedMd5::restart() {
    failed_ = !context_ || EVP_DigestInit_ex(context_.get(), EVP_md5(), nullptr) != 1;
}

void StreamedMd5::add(const void* bytes, size_t n) {
    if (!failed_ && n > 0) failed_ = EVP_DigestUpdate(context_.get(), bytes, n) != 1;
}

std::optional<std::string> StreamedMd5::finish() {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    if (failed_ || EVP_DigestFinal_ex(context_.get(), digest, &length) != 1) return std::nullopt;
    failed_ = true; // until restarted
    static constexpr char hex[] = "0123456789abcdef";
    std::string text;
    for (unsigned int i = 0; i < length; ++i) {
        text += hex[digest[i] >> 4];
        text += hex[digest[i] & 0x0F];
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
