/*
 * Builds small Fuchs Tracker modules in memory and checks what an examination makes of them. The
 * builder gives a file that detection accepts, and each test varies the orders, one header field
 * or a few pattern cells. A changed result can therefore be laid to that one change.
 */
#include "tests/handler_fixtures.h"
#include "tests/song_fixtures.h"

namespace sondrix::test {
namespace {

constexpr size_t patterns_at = 200;

// One sample of 16 bytes, "SONG" and the patterns the orders name, each
// 64 rows of four Protracker cells, then "INST".
Bytes fuchs_tracker(const std::vector<uint8_t>& orders, const std::vector<Cell>& cells = {}) {
    // The highest order decides the pattern count, not the number of orders: {0, 1, 0} stores two
    // patterns.
    uint8_t patterns = 0;
    for (uint8_t o : orders) patterns = std::max<uint8_t>(patterns, uint8_t(o + 1));
    Bytes b;
    b.text(0, "FUCHSSONG").u32be(10, 16).u16be(14, 16).u16be(46, 64);
    b.u16be(110, uint16_t(orders.size()));
    for (size_t i = 0; i < orders.size(); ++i) b.u16be(112 + 2 * i, orders[i]);
    b.text(192, "SONG")
        .u32be(196, uint32_t(patterns) * 1024)
        .reserve(patterns_at + patterns * 1024);
    // A cell is four bytes and a row sixteen: row 32, channel 1 of pattern 0 starts at 200 + 516,
    // with its command in byte 2 and parameter in byte 3.
    for (const Cell& c : cells)
        b.u8(patterns_at + c.pattern * 1024 + (c.row * 4 + c.channel) * 4 + 2, c.command)
            .u8(patterns_at + c.pattern * 1024 + (c.row * 4 + c.channel) * 4 + 3, c.param);
    b.add("INST").add_zeros(16);
    return b;
}

TEST(FuchsTracker, HeaderAndNoNames) {
    Bytes b = fuchs_tracker({0, 1, 0});
    auto e = examine_bytes(b.data);
    expect_sane_record(*e, Kind::fuchs_tracker, &b.data);
    EXPECT_STREQ(e->info.song_name, "FUCHSSONG");
    EXPECT_EQ(e->info.current_descriptor.channel_count, 4);
    EXPECT_STREQ(e->info.song_length_text, "3 Patterns");
    EXPECT_EQ(e->info.names.name_count(), 0);
    examine_prefixes(b.data);
}

TEST(FuchsTracker, TablesThatDoNotHoldTogether) {
    struct Case {
        const char* rule;
        size_t at;
        uint16_t value;
    } cases[] = {
        {"samples longer than all sample data", 10, 8},
        {"a volume past 64", 46, 0x4100},
        {"a loop past its sample", 78, 17},
        {"an order past 40", 112, 41},
        {"no \"SONG\"", 192, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rule);
        Bytes b = fuchs_tracker({0});
        // The total at 10 is 32 bits wide; a 16-bit write would change only its upper half and
        // make it larger, not smaller.
        if (c.at == 10)
            b.u32be(c.at, c.value);
        else
            b.u16be(c.at, c.value);
        EXPECT_FALSE(examine_bytes(b.data)->kind);
    }
}

TEST(FuchsTracker, PlayingTime) {
    // Six ticks of 20 ms, Protracker's default speed and tempo. D32 reads its digits as decimal:
    // one row, then rows 32 to 63, makes 33.
    constexpr double row = 0.12;
    expect_times({
        {"two patterns", fuchs_tracker({0, 1}).data, 128 * row},
        {"speed F03 from row 32", fuchs_tracker({0}, {{0, 32, 1, 0xF, 3}}).data,
         32 * row + 32 * row / 2},
        {"break D32 to row 32", fuchs_tracker({0, 1}, {{0, 0, 0, 0xD, 0x32}}).data, 33 * row},
        {"row delay EE1", fuchs_tracker({0}, {{0, 5, 0, 0xE, 0xE1}}).data, 65 * row},
    });
}

} // namespace
} // namespace sondrix::test
