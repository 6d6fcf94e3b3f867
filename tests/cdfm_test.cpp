/*
 * Builds small C67 songs in memory and checks how they are detected, described and timed. A
 * C67Song holds the parts a test wants to vary, and c67() lays them out as the bytes of a file.
 * The tests pass those bytes to the examiner and compare the result with fixed values or with what
 * a reference player reads from the same bytes. Damage is done by overwriting one byte of a song
 * that is otherwise accepted.
 */
#include "tests/handler_fixtures.h"
#include "tests/reference_reading.h"
#include "tests/song_fixtures.h"

namespace sondrix::test {
namespace {

struct C67Song {
    uint8_t speed = 6;
    std::vector<uint8_t> orders = {0};
    // Pattern 0's commands; every other pattern waits 64 rows and ends.
    std::vector<uint8_t> pattern = {0x40, 0x40, 0x60};
    std::vector<std::string> samples = {"piano", "", "drum"};
    std::vector<std::string> fm = {"organ"};
};

// The header ends at 1954 with the orders. Two tables of 128 32-bit values follow, offsets and
// then lengths, with offsets counted from the pattern data behind them. Patterns 1 to 127 share
// one empty pattern, at offset 3 by default.
Bytes c67(const C67Song& s) {
    Bytes b(1954);
    b.u8(0, s.speed);
    for (size_t i = 0; i < s.samples.size(); ++i) b.text(2 + 13 * i, s.samples[i]);
    for (size_t i = 0; i < s.fm.size(); ++i)
        b.text(930 + 13 * i, s.fm[i]).u8(1346 + 11 * i + 1, 0x21);
    // The fill must come first: the entries after the given orders stay 0xFF, which ends the song.
    b.fill(1698, 256, 0xFF).bytes(1698, s.orders);
    const std::vector<uint8_t> empty = {0x40, 0x40, 0x60};
    for (size_t p = 0; p < 128; ++p) {
        b.u32le(1954 + 4 * p, p == 0 ? 0 : uint32_t(s.pattern.size()));
        b.u32le(1954 + 512 + 4 * p, uint32_t(p == 0 ? s.pattern.size() : empty.size()));
    }
    return b.add(s.pattern).add(empty);
}

TEST(Cdfm, NamesChannelsAndOrdersAsTheReferenceReadsThem) {
    C67Song s;
    s.orders = {0, 1, 0};
    Bytes b = c67(s);
    auto e = examine_bytes(b.data, "song.c67");
    expect_sane_record(*e, Kind::cdfm);
    std::optional<ReferenceReading> r = reference_reading(b.data);
    ASSERT_TRUE(r);
    EXPECT_EQ(e->info.current_descriptor.channel_count, r->channels);
    EXPECT_STREQ(e->info.song_length_text, "3 Patterns");
    std::vector<std::string> ours = listed_sample_names(*e);
    EXPECT_EQ(ours, r->samples);
    EXPECT_EQ(left_cell(*e, 0), "  1  piano");
    EXPECT_EQ(right_cell(*e, 0), " 33  organ");
}

TEST(Cdfm, DetectionChecksTheHeader) {
    struct Case {
        const char* what;
        size_t at;
        uint8_t value;
    } cases[] = {
        {"speed 0", 0, 0},
        {"speed 16", 0, 16},
        {"an order of pattern 128", 1698, 128},
        {"a name without its zero", 2 + 12, 'x'},
        {"an OPL3 patch", 1346, 0x10},
        {"a pattern shorter than 3 bytes", 1954 + 512 + 8, 2},
    };
    ASSERT_EQ(examine_bytes(c67({}).data)->kind, Kind::cdfm);
    for (const Case& c : cases) {
        Bytes b = c67({});
        // Each case changes a single byte. The last one lowers the length of pattern 2 from 3 to
        // 2, and the file is refused although no order plays that pattern.
        b.u8(c.at, c.value);
        EXPECT_NE(examine_bytes(b.data)->kind, Kind::cdfm) << c.what;
    }
    // With no instrument at all it is no song.
    C67Song silent;
    silent.fm.clear();
    EXPECT_NE(examine_bytes(c67(silent).data)->kind, Kind::cdfm);
}

TEST(Cdfm, PlayingTimeAgreesWithTheReference) {
    struct Case {
        const char* what;
        C67Song song;
    } cases[] = {
        {"64 rows at 143 BPM", {}},
        {"speed 3", {.speed = 3}},
        {"a pattern that ends after 10 rows", {.orders = {0, 1}, .pattern = {0x40, 10, 0x60}}},
        {"notes and volumes", {.pattern = {0x00, 0x30, 0x10, 0x40, 5, 0x24, 0x0F, 0x40, 20, 0x60}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Bytes b = c67(c.song);
        expect_time_as_reference(b.data);
    }
}

TEST(Cdfm, EveryPrefixIsExamined) {
    Bytes b = c67({.orders = {0, 1}, .pattern = {0x00, 0x30, 0x10, 0x40, 10, 0x60}});
    examine_and_time_prefixes(b.data);
}

} // namespace
} // namespace sondrix::test
