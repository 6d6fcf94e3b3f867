/*
 * Builds small Images Music System modules in memory and checks how they are examined: header
 * fields, names, refusal and playing time. Each test starts with images_music_system, which writes
 * the header, works out the pattern count from the orders, then sets effects from the cells.
 */
#include "tests/handler_fixtures.h"
#include "tests/song_fixtures.h"

namespace sondrix::test {
namespace {

constexpr size_t patterns_at = 1084;

// Protracker's header without a tag, 0x3C at 1083, and the 64-row
// patterns of four 3-byte cells the orders name; one sample of 8 bytes.
Bytes images_music_system(const std::vector<uint8_t>& orders, const std::vector<Cell>& cells = {}) {
    // Offset 42 holds the sample length in big-endian words, so 4 means 8 bytes.
    Bytes b;
    b.text(0, "Images song").text(20, "kick").u16be(42, 4).u8(45, 64);
    b.text(50, "snare").u8(950, uint8_t(orders.size())).bytes(952, orders).u8(1083, 0x3C);
    uint8_t patterns = 0;
    // The highest order decides the count: {0, 1, 0} needs two patterns. Orders must stay below
    // 255, as o + 1 is narrowed to a byte.
    for (uint8_t o : orders) patterns = std::max<uint8_t>(patterns, uint8_t(o + 1));
    b.reserve(patterns_at + size_t(patterns) * 768);
    // Row 32, channel 1 of pattern 0 starts (32 * 4 + 1) * 3 = 387 bytes into the patterns.
    for (const Cell& c : cells)
        b.u8(patterns_at + c.pattern * 768 + (c.row * 4 + c.channel) * 3 + 1, c.command)
            .u8(patterns_at + c.pattern * 768 + (c.row * 4 + c.channel) * 3 + 2, c.param);
    return b;
}

TEST(ImagesMusicSystem, HeaderAndSampleNames) {
    Bytes b = images_music_system({0, 1, 0});
    auto e = examine_bytes(b.data);
    expect_sane_record(*e, Kind::images_music_system, &b.data);
    EXPECT_STREQ(e->info.song_name, "Images song");
    EXPECT_EQ(e->info.current_descriptor.channel_count, 4);
    EXPECT_STREQ(e->info.song_length_text, "3 Patterns");
    EXPECT_EQ(left_cell(*e, 0), "  1  kick");
    EXPECT_EQ(left_cell(*e, 1), "  2  snare");
    examine_prefixes(b.data);
}

// Without a mark, the tables must hold together.
TEST(ImagesMusicSystem, TablesThatDoNotHoldTogether) {
    struct Case {
        const char* rule;
        size_t at;
        uint8_t value;
    } cases[] = {
        {"a control byte in a name", 22, 0x07},
        {"a volume past 64", 45, 65},
        {"no sample data", 43, 0},
        {"the byte behind the length past 1", 951, 2},
        {"no 0x3C", 1083, 0x2E},
        {"an empty order list", 950, 0},
        {"a pattern the file does not hold", 952, 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rule);
        // One changed field per case, so a refusal can only come from that rule. Order 5 would
        // need six patterns where two exist.
        Bytes b = images_music_system({0, 1});
        b.u8(c.at, c.value);
        if (c.at == 43) b.u8(42, 0);
        EXPECT_FALSE(examine_bytes(b.data)->kind);
    }
}

// Protracker's effects; the break row is in hex.
TEST(ImagesMusicSystem, PlayingTime) {
    // Six ticks of 0.02 s, the defaults of speed 6 and 125 BPM.
    constexpr double row = 0.12;
    expect_times({
        {"two patterns", images_music_system({0, 1}).data, 128 * row},
        {"speed F03 from row 32", images_music_system({0}, {{0, 32, 1, 0xF, 3}}).data,
         32 * row + 32 * row / 2},
        {"break D20 to row 32", images_music_system({0, 1}, {{0, 0, 0, 0xD, 0x20}}).data, 33 * row},
        {"jump B00 back loops", images_music_system({0, 1}, {{1, 63, 0, 0xB, 0}}).data, 128 * row,
         true},
    });
}

} // namespace
} // namespace sondrix::test
