#include "tests/format_record_fixtures.h"
#include "viewer/name_list.h"

namespace sondrix::test {
namespace {

struct ImfInstrument {
    std::string name;
    std::vector<std::pair<std::string, uint32_t>> samples; // file name, data length
};

// A header whose channels 0 to 5 have the statuses given (the others off),
// the orders, one pattern per entry of `patterns` (rows, packed data),
// then the instruments each with its samples.
Bytes imf(const std::vector<uint8_t>& statuses, const std::vector<uint8_t>& orders,
          const std::vector<std::pair<uint16_t, std::vector<uint8_t>>>& patterns,
          const std::vector<ImfInstrument>& instruments) {
    Bytes b(576 + 256);
    b.text(0, "imf song").u16le(32, uint16_t(orders.size())).u16le(34, uint16_t(patterns.size()));
    b.u16le(36, uint16_t(instruments.size())).u8(48, 6).u8(49, 125).u8(50, 64).u8(51, 48);
    b.text(60, "IM10");
    for (size_t c = 0; c < 32; ++c) b.u8(64 + c * 16 + 15, c < statuses.size() ? statuses[c] : 2);
    b.fill(576, 256, 255);
    for (size_t i = 0; i < orders.size(); ++i) b.u8(576 + i, orders[i]);
    for (const auto& [rows, data] : patterns)
        b.add_u16le(uint16_t(data.size() + 4)).add_u16le(rows).add(data);
    for (const ImfInstrument& i : instruments) {
        size_t at = b.size();
        b.add_zeros(384)
            .text(at, i.name)
            .u16le(at + 378, uint16_t(i.samples.size()))
            .text(at + 380, "II10");
        for (const auto& [file, length] : i.samples) {
            size_t s = b.size();
            b.add_zeros(64)
                .text(s, file)
                .u32le(s + 16, length)
                .text(s + 60, "IS10")
                .add_zeros(length);
        }
    }
    return b;
}

// A pattern of `rows` rows, with entries on the rows given.
std::vector<uint8_t>
rows_with(uint16_t rows, const std::vector<std::pair<uint16_t, std::vector<uint8_t>>>& entries) {
    std::vector<uint8_t> out;
    for (uint16_t r = 0; r < rows; ++r) {
        for (const auto& [row, entry] : entries)
            if (row == r) out.insert(out.end(), entry.begin(), entry.end());
        out.push_back(0);
    }
    return out;
}

TEST(ImagoOrpheus, InstrumentsWithTheirSamples) {
    // Channel 3 muted counts; channel 4 off and 5 on: six channels.
    Bytes b = imf({0, 0, 1, 0, 2, 0}, {0, 255, 0}, {{64, rows_with(64, {})}},
                  {{"piano", {{"PIANO1.WAV", 10}, {"PIANO2.WAV", 3}}},
                   {"silence", {}},
                   {"bass", {{"BASS.WAV", 0}}}});
    RecordExamined e = examine_with(all_formats(), b.data);
    expect_sane(e, b.data);
    EXPECT_EQ(e.format, &format_of(Kind::imago_orpheus));
    EXPECT_STREQ(e.info->song_name, "imf song");
    EXPECT_EQ(e.descriptor().channel_count, 6);
    EXPECT_STREQ(e.info->song_length_text, "3 Patterns");
    EXPECT_EQ(e.left(0), "  1  piano");
    EXPECT_EQ(e.right(0), "  1  PIANO1.WAV");
    EXPECT_EQ(e.right(1), "  2  PIANO2.WAV");
    EXPECT_EQ(e.left(2), "  2  silence");
    EXPECT_EQ(e.left(3), "  3  bass");
    EXPECT_EQ(e.right(3), "  1  BASS.WAV");
    EXPECT_TRUE(offers_short_long(*e.info)); // F5 in the viewer
    examine_every_prefix(b.data);
}

TEST(ImagoOrpheus, HeaderValuesOrpheusCannotHaveAreRefused) {
    struct Case {
        size_t at;
        uint8_t value;
    } cases[] = {{49, 31}, {50, 65}, {51, 3}, {51, 128}, {64 + 15, 3}};
    for (const Case& c : cases) {
        Bytes b = imf({0}, {0}, {{64, rows_with(64, {})}}, {});
        ASSERT_EQ(examine_with(all_formats(), b.data).format, &format_of(Kind::imago_orpheus));
        b.u8(c.at, c.value);
        EXPECT_EQ(examine_with(all_formats(), b.data).format, nullptr) << c.at;
    }
}

TEST(ImagoOrpheus, TimingEffects) {
    constexpr uint8_t one_effect = 0x40, two_effects = 0xC0, with_note = 0x20;
    // Pattern 0 (32 rows): speed 3 (A) and tempo 250 (T) on row 0; a break
    // to row 0x10 (hex) on row 7. Pattern 1 (32 rows): loop rows 16 to 17
    // once more (XA0, XA1), a speed 1 on channel 4, which is off.
    std::vector<uint8_t> first =
        rows_with(32, {{0, {two_effects | with_note | 1, 0x31, 1, 0x01, 3, 0x02, 250}},
                       {7, {one_effect | 0, 0x1E, 0x10}}});
    std::vector<uint8_t> second = rows_with(32, {{16, {one_effect | 2, 0x21, 0xA0}},
                                                 {17, {0x80 | 2, 0x21, 0xA1}},
                                                 {18, {one_effect | 4, 0x01, 1}}});
    Bytes b = imf({0, 0, 0, 0, 2, 0}, {0, 1}, {{32, first}, {32, second}}, {{"i", {}}});
    RecordExamined e = examine_with(format_of(Kind::imago_orpheus), b.data);
    ASSERT_TRUE(e.time && e.time->available());
    // Rows of 0.03 s: 8 in pattern 0, rows 16 to 31 and 16 to 17 again.
    EXPECT_NEAR(e.time->seconds, (8 + 16 + 2) * 0.03, 1e-9);
    examine_every_prefix(b.data);
}

// Orpheus's loops as libopenmpt plays them: a loop start carries on into
// the next pattern.
TEST(ImagoOrpheus, LoopStartsCarryOnFromPatternToPattern) {
    constexpr uint8_t one_effect = 0x40;
    // Pattern 0 marks row 30; pattern 1 goes back there from row 1, and its
    // loop ends on row 31.
    std::vector<uint8_t> first = rows_with(32, {{30, {one_effect, 0x21, 0xA0}}});
    std::vector<uint8_t> second =
        rows_with(32, {{1, {one_effect, 0x21, 0xA1}}, {31, {one_effect, 0x21, 0xA1}}});
    Bytes b = imf({0}, {0, 1}, {{32, first}, {32, second}}, {});
    RecordExamined e = examine_with(format_of(Kind::imago_orpheus), b.data);
    ASSERT_TRUE(e.time && e.time->available());
    EXPECT_NEAR(e.time->seconds, (32 + 2 + 2) * 0.12, 1e-9);
}

} // namespace
} // namespace sondrix::test
