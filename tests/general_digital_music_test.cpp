#include "tests/format_record_fixtures.h"

namespace sondrix::test {
namespace {

constexpr size_t header_size = 157;

// Orders 0, a marker and 1; two 64-row patterns with the entries given;
// the sample names; the message. Channels 0 to 2 are used, then a gap.
Bytes gdm(const std::vector<std::vector<uint8_t>>& patterns, const std::vector<std::string>& names,
          const std::string& message) {
    Bytes b(header_size);
    b.text(0, "GDM\xFE").text(4, "gdm song").text(36, "Unknown").text(68, "\r\n\x1A");
    b.text(71, "GMFS").u8(75, 1).u8(76, 0).fill(81, 32, 255);
    for (size_t c = 0; c < 3; ++c) b.u8(81 + c, 8);
    b.u8(85, 8); // after the first unused channel: not counted
    b.u8(114, 6).u8(115, 125).u16le(116, 1);
    const std::vector<uint8_t> orders = {0, 254, 1};
    b.u32le(118, uint32_t(b.size())).u8(122, uint8_t(orders.size() - 1)).add(orders);
    b.u32le(123, uint32_t(b.size())).u8(127, uint8_t(patterns.size() - 1));
    for (const std::vector<uint8_t>& p : patterns) b.add_u16le(uint16_t(p.size() + 2)).add(p);
    b.u32le(128, uint32_t(b.size())).u8(136, uint8_t(names.size() - 1));
    for (const std::string& n : names) b.add_field(n, 62);
    b.u32le(132, uint32_t(b.size()));
    if (!message.empty()) b.u32le(137, uint32_t(b.size())).u32le(141, uint32_t(message.size()));
    b.add(message);
    return b;
}

// A 64-row pattern whose row `at` holds the entry, the other rows none.
std::vector<uint8_t> one_entry(uint8_t at, const std::vector<uint8_t>& entry) {
    std::vector<uint8_t> rows(64, 0);
    rows.insert(rows.begin() + at, entry.begin(), entry.end());
    return rows;
}

TEST(GeneralDigitalMusic, HeaderNamesAndMessage) {
    Bytes b = gdm({one_entry(0, {}), one_entry(0, {})}, {"first", "", "third"}, "Hello\rWorld");
    RecordExamined e = examine_with(all_formats(), b.data);
    expect_sane(e, b.data);
    EXPECT_EQ(e.format, &format_of(Kind::general_digital_music));
    EXPECT_STREQ(e.info->song_name, "gdm song");
    EXPECT_EQ(e.descriptor().channel_count, 3);
    EXPECT_STREQ(e.info->song_length_text, "2 Patterns"); // the marker plays nothing
    EXPECT_EQ(e.left(0), "  1  first");
    EXPECT_EQ(e.left(1), "  2  ");
    EXPECT_EQ(e.right(0), "  3  third");
    EXPECT_EQ(e.message, (std::vector<std::string>{"Hello", "World"}));
}

TEST(GeneralDigitalMusic, NeedsBothSignatures) {
    Bytes b = gdm({one_entry(0, {})}, {"s"}, "");
    b.text(71, "GMFX");
    EXPECT_EQ(examine_with(all_formats(), b.data).format, nullptr);
}

TEST(GeneralDigitalMusic, TimingEffects) {
    constexpr uint8_t note_and_effect = 0x60;
    constexpr uint8_t another = 0x20;
    // Pattern 0: speed 3 (F03) beside a note, a break to row 0x20 (hex) on
    // row 31. Pattern 1: volume, then the tempo 250 (1F) on row 32.
    std::vector<uint8_t> first = one_entry(0, {note_and_effect | 1, 0x31, 1, 0x0F, 3});
    first.insert(first.begin() + 5 + 31, {0x40, 0x0D, 0x20});
    std::vector<uint8_t> second = one_entry(32, {0x42, 0x0C | another, 0x30, 0x1F, 250});
    Bytes b = gdm({first, second}, {"s"}, "");
    RecordExamined e = examine_with(format_of(Kind::general_digital_music), b.data);
    ASSERT_TRUE(e.time && e.time->available());
    // 32 rows of 0.06 s, then 32 rows of 0.03 s.
    EXPECT_NEAR(e.time->seconds, 32 * 0.06 + 32 * 0.03, 1e-9);
    EXPECT_FALSE(e.time->incomplete);
    examine_every_prefix(b.data);
}

} // namespace
} // namespace sondrix::test
