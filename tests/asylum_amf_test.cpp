#include "tests/format_record_fixtures.h"

namespace sondrix::test {
namespace {

// Samples named as given; patterns as many as the orders name, with the
// effects of the cells given (pattern, row, channel, effect, parameter).
Bytes asylum(const std::vector<std::string>& samples, const std::vector<uint8_t>& orders,
             const std::vector<std::array<uint8_t, 5>>& cells, uint8_t restart = 0) {
    uint8_t patterns = 0;
    for (uint8_t o : orders) patterns = std::max<uint8_t>(patterns, uint8_t(o + 1));
    Bytes b(2662 + patterns * 2048);
    b.bytes(0, std::vector<uint8_t>({'A', 'S', 'Y', 'L', 'U', 'M'})).text(6, " Music Format V1.0");
    b.u8(32, 6).u8(33, 125).u8(34, uint8_t(samples.size())).u8(35, patterns);
    b.u8(36, uint8_t(orders.size())).u8(37, restart);
    for (size_t i = 0; i < orders.size(); ++i) b.u8(38 + i, orders[i]);
    for (size_t i = 0; i < samples.size(); ++i) b.text(294 + 37 * i, samples[i]);
    for (const auto& [pattern, row, channel, effect, param] : cells)
        b.u8(2662 + pattern * 2048 + row * 32 + channel * 4 + 2, effect)
            .u8(2662 + pattern * 2048 + row * 32 + channel * 4 + 3, param);
    return b;
}

TEST(AsylumAmf, HeaderAndSampleNames) {
    Bytes b = asylum({"crusader", "", "regret"}, {0, 1, 0}, {});
    RecordExamined e = examine_with(all_formats(), b.data);
    expect_sane(e, b.data);
    EXPECT_EQ(e.format, &format_of(Kind::asylum_amf));
    EXPECT_EQ(e.descriptor().channel_count, 8);
    EXPECT_STREQ(e.info->song_length_text, "3 Patterns");
    EXPECT_EQ(e.left(0), "  1  crusader");
    EXPECT_EQ(e.right(0), "  3  regret");
    b.u8(34, 65); // more samples than the 64 records
    EXPECT_EQ(examine_with(all_formats(), b.data).format, nullptr);
}

TEST(AsylumAmf, ProtrackerTimingAndTheRestart) {
    // F03 speed and F96 tempo 150; D10 breaks to row 10 (decimal digits);
    // the song starts over at order 1, whose first rows it had not played.
    Bytes b =
        asylum({"s"}, {0, 1}, {{0, 0, 0, 0xF, 3}, {0, 0, 7, 0xF, 150}, {0, 31, 1, 0xD, 0x10}}, 1);
    RecordExamined e = examine_with(format_of(Kind::asylum_amf), b.data);
    ASSERT_TRUE(e.time && e.time->available());
    const double row = 3 * 2.5 / 150;
    EXPECT_NEAR(e.time->seconds, (32 + 54 + 10) * row, 1e-9); // then rows 0 to 9 of order 1
    EXPECT_TRUE(e.time->loops);
    examine_every_prefix(std::vector<uint8_t>(b.data.begin(), b.data.begin() + 3000));
}

} // namespace
} // namespace sondrix::test
