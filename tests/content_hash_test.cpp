// MD5 of whole files: known digests, files over several read blocks, and a
// file that cannot be read to its end.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include <string>
#include <vector>

#include "driver/content_hash.h"

namespace sondrix::test {
namespace {

// Gives its bytes only up to a point, as a file cut by an I/O error.
class FailingSource final : public ByteSource {
  public:
    FailingSource(uint64_t size, uint64_t readable) : size_(size), readable_(readable) {}
    uint64_t size() const override { return size_; }
    size_t read_outside_window(uint64_t offset, void* dst, size_t n) override {
        if (offset >= readable_) return 0;
        size_t got = static_cast<size_t>(std::min<uint64_t>(n, readable_ - offset));
        std::memset(dst, 'a', got);
        return got;
    }

  private:
    uint64_t size_;
    uint64_t readable_;
};

TEST(ContentHash, Md5OfWholeFiles) {
    struct Case {
        std::string bytes;
        const char* md5;
    };
    const Case cases[] = {
        {"", "d41d8cd98f00b204e9800998ecf8427e"},
        {"abc", "900150983cd24fb0d6963f7d28e17f72"},
        {"The quick brown fox jumps over the lazy dog", "9e107d9d372bb6826bd81d3542a419d6"},
        // More than two read blocks.
        {std::string(3'000'000, 'a'), "99ddc9a3a46ea62c95652bdf937a1fb8"},
    };
    for (const Case& c : cases) {
        MemorySource file(reinterpret_cast<const uint8_t*>(c.bytes.data()), c.bytes.size());
        EXPECT_EQ(md5_hex(file).value_or("none"), c.md5) << c.bytes.size() << " bytes";
    }
    // Cut by an I/O error or shrunk while read: no digest, and why.
    FailingSource cut(3'000'000, 2'500'000);
    ContentHash hash = hash_whole(cut);
    EXPECT_FALSE(hash.md5.has_value());
    EXPECT_EQ(hash.failure, unreadable_to_its_end);
}

} // namespace
} // namespace sondrix::test
