#include "tests/format_record_fixtures.h"

namespace sondrix::test {
namespace {

// Sample numbers with their names; patterns given by rows and packed data;
// the comment.
Bytes psm16(const std::vector<std::pair<uint16_t, std::string>>& samples,
            const std::vector<uint8_t>& orders,
            const std::vector<std::pair<uint8_t, std::vector<uint8_t>>>& patterns,
            const std::string& comment) {
    Bytes b(146);
    b.text(0, "PSM\xFE").text(4, "old masi song").u8(63, 0x1A).u8(65, 0x10).u8(67, 3).u8(68, 250);
    b.u16le(70, uint16_t(orders.size())).u16le(72, uint16_t(orders.size()));
    b.u16le(74, uint16_t(patterns.size())).u16le(76, uint16_t(samples.size()));
    b.u16le(78, 4).u16le(80, 6);
    b.add("PORD").u32le(82, uint32_t(b.size())).add(orders);
    b.add("PPAT").u32le(90, uint32_t(b.size()));
    for (const auto& [rows, data] : patterns) {
        size_t at = b.size();
        b.add_u16le(uint16_t(data.size() + 4))
            .add_u8(rows)
            .add_u8(4)
            .add(data)
            .reserve(at + (data.size() + 4 + 15) / 16 * 16);
    }
    b.add("PSAH").u32le(94, uint32_t(b.size()));
    for (const auto& [number, name] : samples) {
        size_t at = b.size();
        b.add_zeros(64).text(at + 13, name).u16le(at + 45, number);
    }
    if (!comment.empty())
        b.u32le(98, uint32_t(b.size())).add_u16le(uint16_t(comment.size())).add(comment);
    return b;
}

TEST(EpicPsm16, HeaderSamplesByNumberAndComment) {
    Bytes b = psm16({{2, "second"}, {1, "first"}, {2, "again"}, {4, "fourth"}}, {0, 0},
                    {{64, std::vector<uint8_t>(64, 0)}}, "Hello\rWorld");
    RecordExamined e = examine_with(all_formats(), b.data);
    expect_sane(e, b.data);
    EXPECT_EQ(e.format, &format_of(Kind::epic_psm16));
    EXPECT_STREQ(e.info->song_name, "old masi song");
    EXPECT_EQ(e.descriptor().channel_count, 6); // the larger of the two counts
    EXPECT_STREQ(e.info->song_length_text, "2 Patterns");
    EXPECT_EQ(e.left(0), "  1  first");
    EXPECT_EQ(e.left(1), "  2  second"); // the first header of a number counts
    EXPECT_EQ(e.right(1), "  4  fourth");
    EXPECT_EQ(e.message, (std::vector<std::string>{"Hello", "World"}));
    examine_every_prefix(b.data);
    b.u8(66, 1); // a pattern version MASI did not write
    EXPECT_EQ(examine_with(all_formats(), b.data).format, nullptr);
}

TEST(EpicPsm16, TimingEffects) {
    // Rows of 0.03 s (speed 3, tempo 250). Pattern 0 (16 rows): a note
    // and a sample offset (28, two bytes more) on row 0, speed 6 (3C) on
    // row 1, a break to row 4 (33) on row 3. Pattern 1 (8 rows) from row 4.
    std::vector<uint8_t> first = {0xA0, 1, 2, 0x28, 1,    2,    3, 0, 0x21,
                                  0x3C, 6, 0, 0,    0x21, 0x33, 4, 0};
    first.resize(first.size() + 12, 0);
    std::vector<uint8_t> second(8, 0);
    Bytes b = psm16({{1, "s"}}, {0, 1}, {{16, first}, {8, second}}, "");
    RecordExamined e = examine_with(format_of(Kind::epic_psm16), b.data);
    ASSERT_TRUE(e.time && e.time->available());
    EXPECT_NEAR(e.time->seconds, 0.03 + 3 * 0.06 + 4 * 0.06, 1e-9);
}

} // namespace
} // namespace sondrix::test
