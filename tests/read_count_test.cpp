// Reads per file: the examination of a file costs one real read per
// distinct place in the file that detection, handler, name reader and song
// message need, never a refill for every small seek.
#include <set>
#include <string>
#include <vector>

#include "formats/playing_time.h"
#include "tests/handler_fixtures.h"
#include "tests/test_support.h"

namespace sondrix::test {
namespace {

// Counts the reads that reach the file, and the distinct aligned blocks
// that they cover.
class CountingSource final : public ByteSource {
  public:
    CountingSource(const std::vector<uint8_t>& bytes, size_t& reads, std::set<uint64_t>& blocks)
        : bytes_(bytes), reads_(reads), blocks_(blocks) {}
    uint64_t size() const override { return bytes_.size(); }
    size_t read_outside_window(uint64_t offset, void* dst, size_t n) override {
        ++reads_;
        if (offset >= bytes_.size()) return 0;
        n = std::min<size_t>(n, bytes_.size() - offset);
        for (uint64_t b = offset / CachedSource::block_size;
             b <= (offset + n - 1) / CachedSource::block_size; ++b)
            blocks_.insert(b);
        std::memcpy(dst, bytes_.data() + offset, n);
        return n;
    }

  private:
    const std::vector<uint8_t>& bytes_;
    size_t& reads_;
    std::set<uint64_t>& blocks_;
};

struct Count {
    size_t reads = 0;
    std::set<uint64_t> blocks;
};

enum class Walk : uint8_t { report, report_and_playing_time };

Count examine_counted(const std::vector<uint8_t>& bytes, Walk walk) {
    Count c;
    OpenFile file(std::make_unique<CountingSource>(bytes, c.reads, c.blocks));
    auto info = std::make_unique<ModuleInfo>();
    MessageLocator locator;
    Identification found = identify_file(file, *info, locator);
    if (found.kind) {
        if (walk == Walk::report_and_playing_time)
            show_playing_time(find_playing_time(*found.kind, file.stream, *info), *info);
        console_report_main(*info);
        if (locator.offset != 0) console_report_message(file.stream, locator, *info);
    }
    return c;
}

// Also when the patterns are walked for the playing time.
TEST(ReadCount, CorpusFilesReadEachDistinctBlockOnce) {
    SONDRIX_REQUIRE_CORPUS(dir);
    for (Walk walk : {Walk::report, Walk::report_and_playing_time}) {
        std::vector<std::optional<Kind>> kinds = {std::nullopt};
        for (Kind kind : all_kinds()) kinds.push_back(kind);
        for (std::optional<Kind> kind : kinds) {
            for (const std::string& path : corpus_files_of_kind(dir, kind)) {
                Count c = examine_counted(read_file(path), walk);
                EXPECT_LE(c.reads, c.blocks.size()) << path;
            }
        }
    }
}

// The walk of a module whose instrument headers lie in many places, then
// the name reader's second visit to each of them.
TEST(ReadCount, SecondVisitToManyPlacesReadsNothing) {
    std::vector<uint8_t> bytes(200 * CachedSource::block_size);
    for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<uint8_t>(i * 7 + i / 4096);
    Count c;
    CachedSource cache(std::make_unique<CountingSource>(bytes, c.reads, c.blocks));
    const int places = 60;
    for (int pass = 0; pass < 2; ++pass) {
        for (int p = 0; p < places; ++p) {
            uint64_t at = uint64_t(p) * 3 * CachedSource::block_size + 4090; // across a boundary
            uint8_t got[12];
            ASSERT_EQ(cache.read_at(at, got, sizeof got), sizeof got);
            EXPECT_EQ(0, std::memcmp(got, bytes.data() + at, sizeof got));
        }
    }
    EXPECT_EQ(c.reads, size_t(2 * places));
}

// More blocks than the cache keeps: each block pushed out and read again,
// with small reads inside the block just read between, gives its own bytes.
TEST(ReadCount, BlocksPushedOutGiveTheirOwnBytesAgain) {
    const size_t blocks = CachedSource::block_slots + 40;
    std::vector<uint8_t> bytes(blocks * CachedSource::block_size);
    for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<uint8_t>(i * 13 + i / 4096);
    Count c;
    CachedSource cache(std::make_unique<CountingSource>(bytes, c.reads, c.blocks));
    for (int pass = 0; pass < 3; ++pass) {
        for (size_t b = 0; b < blocks; ++b) {
            size_t block = pass == 1 ? blocks - 1 - b : b;
            for (uint64_t at : {uint64_t{7}, uint64_t{4000}, uint64_t{100}}) {
                at += block * CachedSource::block_size;
                uint8_t got[4];
                ASSERT_EQ(cache.read_at(at, got, sizeof got), sizeof got);
                ASSERT_EQ(0, std::memcmp(got, bytes.data() + at, sizeof got)) << at;
            }
        }
    }
}

TEST(ReadCount, CacheGivesTheFileBytesUpToItsEnd) {
    std::vector<uint8_t> bytes(3 * CachedSource::block_size + 100);
    for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<uint8_t>(i ^ (i >> 8));
    Count c;
    CachedSource cache(std::make_unique<CountingSource>(bytes, c.reads, c.blocks));
    struct Case {
        uint64_t at;
        size_t n;
        size_t expect;
    };
    const Case cases[] = {
        {0, 1, 1},
        {4095, 2, 2},                                                      // two blocks
        {bytes.size() - 10, 64, 10},                                       // cut by the end
        {bytes.size(), 4, 0},                                              // at the end
        {UINT64_MAX - 2, 8, 0},                                            // far past it
        {100, 3 * CachedSource::block_size, 3 * CachedSource::block_size}, // straight through
    };
    for (const Case& k : cases) {
        std::vector<uint8_t> got(k.n);
        ASSERT_EQ(cache.read_at(k.at, got.data(), k.n), k.expect) << k.at;
        EXPECT_EQ(0, std::memcmp(got.data(), bytes.data() + std::min<uint64_t>(k.at, bytes.size()),
                                 k.expect));
    }
}

// Blocks are handed on from file to file: each file sees only its own
// bytes, a shorter file nothing of a longer one read before it.
TEST(ReadCount, BlocksKeptFromAnEarlierFileShowNoneOfItsBytes) {
    std::vector<uint8_t> longer(40 * CachedSource::block_size, 0xAA);
    {
        Count c;
        CachedSource first(std::make_unique<CountingSource>(longer, c.reads, c.blocks));
        uint8_t got[16];
        for (size_t b = 0; b < 40; ++b)
            ASSERT_EQ(first.read_at(b * CachedSource::block_size, got, sizeof got), sizeof got);
    }
    std::vector<uint8_t> shorter = {1, 2, 3};
    Count c;
    CachedSource second(std::make_unique<CountingSource>(shorter, c.reads, c.blocks));
    uint8_t got[8] = {};
    EXPECT_EQ(second.read_at(0, got, sizeof got), 3u);
    EXPECT_EQ(got[0], 1);
    EXPECT_EQ(got[2], 3);
    EXPECT_EQ(got[3], 0);
    EXPECT_EQ(second.read_at(3, got, sizeof got), 0u);
    EXPECT_EQ(c.reads, 1u);
}

} // namespace
} // namespace sondrix::test
