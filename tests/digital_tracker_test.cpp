#include "tests/handler_fixtures.h"
#include "tests/song_fixtures.h"

namespace sondrix::test {
namespace {

constexpr ByteOrder big = ByteOrder::big;

// The header: "D.T.", its size, type 0, speed, tempo and the song name.
Bytes dtm_head(const std::string& name, uint16_t speed = 6, uint16_t tempo = 125) {
    Bytes b;
    b.text(0, "D.T.").u32be(4, uint32_t(14 + name.size())).u16be(14, speed).u16be(16, tempo);
    return b.reserve(22).add(name);
}

Bytes order_chunk(const std::vector<uint8_t>& orders, uint16_t restart = 0) {
    Bytes b;
    b.add_u16be(uint16_t(orders.size())).add_u16be(restart).add_zeros(4).add(orders);
    return b;
}

Bytes patt_chunk(uint16_t channels, uint16_t patterns, const char* layout = "\0\0\0\0") {
    return Bytes().add_u16be(channels).add_u16be(patterns).add(std::string(layout, 4));
}

// One 4-channel pattern of 4-byte cells: command in the low bits of byte
// 2, parameter in byte 3.
Bytes cell_pattern(uint16_t number, uint16_t rows, const std::vector<Cell>& cells) {
    Bytes b;
    b.add_u32be(0xFFFFFFFF).add_u16be(number).add_u16be(rows).add_zeros(rows * 16u);
    for (const Cell& c : cells)
        if (c.pattern == number)
            b.u8(8 + c.row * 16u + c.channel * 4u + 2, c.command)
                .u8(8 + c.row * 16u + c.channel * 4u + 3, c.param);
    return b;
}

Bytes sample_records(const std::vector<std::string>& names) {
    Bytes b;
    b.add_u16be(uint16_t(names.size()));
    for (const std::string& n : names) {
        size_t at = b.size();
        b.reserve(at + 50).text(at + 18, n);
    }
    return b;
}

Bytes song(const std::vector<uint8_t>& orders, const std::vector<Cell>& cells, uint16_t speed = 6,
           uint16_t tempo = 125, uint8_t patterns = 1) {
    Bytes b = dtm_head("crafted", speed, tempo);
    b.add_chunk("S.Q.", order_chunk(orders), big).add_chunk("PATT", patt_chunk(4, patterns), big);
    for (uint8_t p = 0; p < patterns; ++p) b.add_chunk("DAPT", cell_pattern(p, 64, cells), big);
    return b;
}

TEST(DigitalTracker, HeaderChunksAndNames) {
    Bytes b = dtm_head("Falcon Dance");
    b.add_chunk("S.Q.", order_chunk({0, 0, 0}), big).add_chunk("PATT", patt_chunk(6, 1), big);
    // A second PATT is not read, as the trackers read the first only.
    b.add_chunk("PATT", patt_chunk(32, 1), big);
    b.add_chunk("INST", sample_records({"kick", "", "pad"}), big);
    Bytes text;
    text.add_u16be(2).add_u32be(15).add_zeros(4).add_u16be(0xFFFF).add_u8(0).add(
        "one\r\ntwo\r\nthree");
    b.add_chunk("TEXT", text, big);
    auto e = examine_bytes(b.data, "falcon.dtm");
    expect_sane_record(*e, Kind::digital_tracker, &b.data);
    EXPECT_STREQ(e->info.song_name, "Falcon Dance");
    EXPECT_EQ(e->info.current_descriptor.channel_count, 6);
    EXPECT_STREQ(e->info.song_length_text, "3 Patterns");
    EXPECT_EQ(left_cell(*e, 0), "  1  kick");
    EXPECT_EQ(left_cell(*e, 1), "  2  ");
    EXPECT_EQ(right_cell(*e, 0), "  3  pad");
    EXPECT_EQ(e->message, (std::vector<std::string>{"one", "two", "three"}));
}

TEST(DigitalTracker, NumberedSampleRecordsLeaveGaps) {
    Bytes records;
    records.add_u16be(0x8002);
    for (auto [number, name] : {std::pair{2, "third"}, std::pair{0, "first"}}) {
        size_t at = records.size();
        records.add_u16be(uint16_t(number)).reserve(at + 52).text(at + 20, name);
    }
    Bytes b = dtm_head("numbered");
    b.add_chunk("PATT", patt_chunk(4, 0), big).add_chunk("INST", records, big);
    auto e = examine_bytes(b.data);
    expect_sane_record(*e, Kind::digital_tracker);
    EXPECT_EQ(e->info.names.name_count(), 3u);
    EXPECT_EQ(left_cell(*e, 0), "  1  first");
    EXPECT_EQ(left_cell(*e, 1), "  2  ");
    EXPECT_EQ(right_cell(*e, 0), "  3  third");
}

TEST(DigitalTracker, DetectionWantsAPlausibleHeader) {
    struct Case {
        uint32_t header_size;
        uint16_t type;
        bool taken;
    } cases[] = {{14, 0, true}, {256, 0, true}, {13, 0, false}, {257, 0, false}, {20, 1, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.header_size);
        Bytes b = song({0}, {});
        b.u32be(4, c.header_size).u16be(8, c.type);
        EXPECT_EQ(examine_bytes(b.data)->kind == Kind::digital_tracker, c.taken);
    }
}

TEST(DigitalTracker, PlayingTime) {
    struct Case {
        const char* what;
        Bytes file;
        double seconds;
    } cases[] = {
        {"one pattern at speed 6, 125 BPM", song({0}, {}), 7.68},
        {"speed and tempo of 0 keep the defaults", song({0}, {}, 0, 0), 7.68},
        {"header speed 3, tempo 250", song({0}, {}, 3, 250), 1.92},
        {"F03 then F7D (125 BPM) on row 0", song({0}, {{0, 0, 0, 0xF, 3}, {0, 0, 1, 0xF, 0x7D}}),
         3.84},
        {"F00 does not stop the song", song({0}, {{0, 0, 0, 0xF, 0}}), 7.68},
        {"D break after row 1", song({0, 0}, {{0, 1, 0, 0xD, 0}}), 0.48},
        {"an order of a pattern not stored plays nothing", song({0, 5}, {}), 7.68},
    };
    for (Case& c : cases) {
        SCOPED_TRACE(c.what);
        expect_seconds(c.file.data, c.seconds);
    }
}

// Pattern loops as libopenmpt plays them: Impulse Tracker's rules, with
// each channel's loop carried on from pattern to pattern and past the
// song's end.
TEST(DigitalTracker, FlowRules) {
    constexpr double row = 0.12;
    constexpr uint8_t B = 0xB, E = 0xE;
    auto two = [](const std::vector<Cell>& cells) { return song({0, 1}, cells, 6, 125, 2); };
    struct Case {
        const char* what;
        Bytes file;
        double seconds;
    } cases[] = {
        // Pattern 1 goes back from row 1 to row 62, where its loop ends.
        {"a loop's start carries on into the next pattern",
         two({{0, 62, 0, E, 0x60}, {1, 1, 0, E, 0x61}, {1, 63, 0, E, 0x61}}), (64 + 4) * row},
        // The loop's count, left running, ends on pattern 1's first row.
        {"a jump after the loop on its row is taken",
         two({{0, 3, 1, E, 0x61}, {0, 3, 2, B, 1}, {1, 0, 1, E, 0x61}}), (4 + 64) * row},
        {"a jump before the loop waits for it", two({{0, 3, 1, E, 0x61}, {0, 3, 0, B, 1}}),
         (4 + 4 + 64) * row},
        {"the next loop starts after a finished one",
         song({0}, {{0, 1, 0, E, 0x61}, {0, 3, 0, E, 0x61}}), (2 + 2 + 2 + 2 + 60) * row},
        // The loop ended on pattern 0's last row starts past pattern 1's.
        {"a start past the pattern's end goes on with the next order",
         song({0, 1, 2}, {{0, 63, 0, E, 0x61}, {1, 1, 0, E, 0x61}}, 6, 125, 3),
         (128 + 2 + 64) * row},
        // Row 63: a loop begins, a jump past the last order ends the song.
        {"a song that ends in a loop goes on at the first order",
         song({0}, {{0, 63, 0, E, 0x61}, {0, 63, 1, B, 1}}), 128 * row},
    };
    for (Case& c : cases) {
        SCOPED_TRACE(c.what);
        expect_seconds(c.file.data, c.seconds);
    }
}

// A loop left running at the song's end, and a restart order of a pattern
// of no rows: the walk comes back to the end without a row, and stops at
// its bound.
TEST(DigitalTracker, ARestartThatPlaysNoRowEnds) {
    Bytes b = dtm_head("hostile");
    b.add_chunk("S.Q.", order_chunk({0, 1}, 1), big).add_chunk("PATT", patt_chunk(4, 2), big);
    b.add_chunk("DAPT", cell_pattern(0, 64, {{0, 63, 0, 0xE, 0x61}, {0, 63, 1, 0xB, 2}}), big);
    b.add_chunk("DAPT", cell_pattern(1, 0, {}), big);
    PlayingTime t = time_of(b.data);
    ASSERT_TRUE(t.available());
    EXPECT_TRUE(t.incomplete);
    EXPECT_NEAR(t.seconds, 7.68, 1e-9);
}

TEST(DigitalTracker, TickPatternsOf206) {
    // 2.06: 128 ticks at speed 4 make 32 rows; an event of F02 on tick 8
    // (row 2) halves the rest.
    Bytes b = dtm_head("ticks", 4, 125);
    b.add_chunk("S.Q.", order_chunk({0}), big).add_chunk("PATT", patt_chunk(1, 1, "2.06"), big);
    Bytes pattern;
    pattern.add_u32be(0xFFFFFFFF).add_u16be(0).add_u16be(128).add_zeros(4);
    pattern.add_u16be(12).add({0, 0, 0, 0, 0, 8}).add({0, 0, 0, 0xF, 2, 0});
    b.add_chunk("DAPT", pattern, big);
    expect_seconds(b.data, 2 * 0.08 + 30 * 0.04);
}

TEST(DigitalTracker, EveryPrefixIsExamined) {
    Bytes b = song({0, 1}, {{1, 3, 2, 0xB, 0}}, 6, 125, 2);
    b.add_chunk("INST", sample_records({"a", "b"}), big);
    examine_and_time_prefixes(b.data);
}

} // namespace
} // namespace sondrix::test
