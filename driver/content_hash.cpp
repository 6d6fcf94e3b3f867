/*
 * Feeds a file through one OpenSSL MD5 context block by block and spells the digest as text; a
 * short read or a failed digest step yields no value, so the hash of a partly read file is never
 * returned.
 */
#include "driver/content_hash.h"

#include <algorithm>
#include <cstdint>
#include <memory>
#include <openssl/evp.h>

namespace sondrix {

namespace {

// Large enough that a read costs little beside hashing it; one per thread,
// so that examinations running side by side never share it.
constexpr size_t hash_block = 1 << 20;

struct ContextFree {
    void operator()(EVP_MD_CTX* c) const { EVP_MD_CTX_free(c); }
};

} // namespace

std::optional<std::string> md5_hex(ByteSource& file) {
    thread_local std::unique_ptr<uint8_t[]> block =
        std::make_unique_for_overwrite<uint8_t[]>(hash_block);
    std::unique_ptr<EVP_MD_CTX, ContextFree> context(EVP_MD_CTX_new());
    if (!context || EVP_DigestInit_ex(context.get(), EVP_md5(), nullptr) != 1) return std::nullopt;
    const uint64_t size = file.size();
    // An empty file skips the loop and still gets a digest, that of no bytes.
    for (uint64_t at = 0; at < size;) {
        // The last block may be shorter: 2,500,000 bytes are read as 1,048,576, 1,048,576 and
        // 402,848.
        size_t want = static_cast<size_t>(std::min<uint64_t>(hash_block, size - at));
        size_t got = file.read_at(at, block.get(), want);
        if (got != want) return std::nullopt;
        if (EVP_DigestUpdate(context.get(), block.get(), got) != 1) return std::nullopt;
        at += got;
    }
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    if (EVP_DigestFinal_ex(context.get(), digest, &length) != 1) return std::nullopt;
    static constexpr char hex[] = "0123456789abcdef";
    std::string text;
    for (unsigned int i = 0; i < length; ++i) {
        // High half first: the byte 0x3A becomes "3", then "a".
        text += hex[digest[i] >> 4];
        text += hex[digest[i] & 0x0F];
    }
    return text;
}

} // namespace sondrix
