/*
 * Builds small Coconizer modules in memory and examines them. One test checks the names and counts
 * that come back, the other that a module with a spoiled table gets some other kind. Both start
 * from the same builder.
 */
#include "tests/handler_fixtures.h"

namespace sondrix::test {
namespace {

Bytes coconizer(uint8_t channels_byte, const std::vector<std::string>& instruments) {
    Bytes b;
    b.u8(0, channels_byte).text(1, "Coco song\r").u8(21, static_cast<uint8_t>(instruments.size()));
    b.u8(22, 9).u8(23, 3).u32le(24, 1000).u32le(28, 2000);
    for (size_t i = 0; i < instruments.size(); ++i) {
        // Records of 32 bytes follow a 32-byte header, so the second instrument starts at 64.
        size_t at = 32 + 32 * i;
        b.u32le(at, 3000).u32le(at + 4, 100).u32le(at + 8, 64).u32le(at + 12, 10);
        b.u32le(at + 16, 20).text(at + 20, instruments[i] + "\r");
    }
    // The sample data at 3000 is 100 bytes long and ends at 3100; the instruments share it.
    return b.reserve(3100);
}

TEST(Coconizer, NamesEndAtTheirCarriageReturn) {
    Bytes b = coconizer(0x88, {"flute", "drums"});
    auto e = examine_bytes(b.data);
    expect_sane_record(*e, Kind::coconizer);
    EXPECT_STREQ(e->info.song_name, "Coco song");
    EXPECT_EQ(e->info.current_descriptor.channel_count, 8);
    EXPECT_STREQ(e->info.song_length_text, "9 Patterns");
    EXPECT_EQ(left_cell(*e, 0), "  1  flute");
    EXPECT_EQ(right_cell(*e, 0), "  2  drums");
    examine_prefixes(b.data);
}

// No mark: the channel byte, the carriage return and the records decide.
TEST(Coconizer, TablesThatDoNotHoldAreNoCoconizer) {
    Bytes channels = coconizer(0x85, {"a"});
    Bytes no_return = coconizer(0x84, {"a"});
    no_return.text(1, "Coco song without end");
    Bytes loop_past_end = coconizer(0x84, {"a"});
    // With the length of 20 that the builder wrote, the loop now ends at 110, past the sample's
    // 100 bytes.
    loop_past_end.u32le(32 + 12, 90);
    Bytes no_instruments = coconizer(0x84, {});
    for (const Bytes* b : {&channels, &no_return, &loop_past_end, &no_instruments})
        EXPECT_NE(examine_bytes(b->data)->kind, Kind::coconizer);
}

} // namespace
} // namespace sondrix::test
