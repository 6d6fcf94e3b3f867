/*
 * Builds small FM Tracker files and checks their names, detection and playing time, for names and
 * time against a reference reading of the same bytes. The fixture writes a 218-byte header, then
 * the order list, a delay for each order, a byte for each pattern and the pattern data.
 */
#include "tests/handler_fixtures.h"
#include "tests/reference_reading.h"
#include "tests/song_fixtures.h"

namespace sondrix::test {
namespace {

struct FmtSong {
    uint8_t last_row = 63;
    // Pattern numbers in playing order. The file stores no count for the delays, so both lists
    // must have the same length, and this one may not be empty.
    std::vector<uint8_t> orders = {0};
    std::vector<uint8_t> delays = {3};
    uint8_t patterns = 1;
    std::vector<std::string> channels = {"bass", "lead", "", "drum"};
};

Bytes fmt(const FmtSong& s) {
    Bytes b(218);
    b.text(0, std::string("FMTracker\x01\x01", 11))
        .text(11, "FM Tracker v1.0")
        .text(31, "adlib song");
    // A record is 19 bytes, and 63 + 8 * 19 = 215 is where the row byte lies, so at most eight
    // names fit.
    for (size_t c = 0; c < s.channels.size(); ++c)
        b.text(63 + 19 * c, s.channels[c]).u8(63 + 19 * c + 9, 0x21);
    b.u8(215, s.last_row).u8(216, uint8_t(s.orders.size() - 1)).u8(217, uint8_t(s.patterns - 1));
    b.add(s.orders).add(s.delays);
    for (uint8_t p = 0; p < s.patterns; ++p) b.add_u8(p);
    // Each channel of each pattern: one byte that passes over every row.
    for (uint8_t p = 0; p < s.patterns; ++p)
        for (int c = 0; c < 8; ++c) b.add_u8(uint8_t(0x80 | s.last_row));
    return b;
}

TEST(FmTracker, ChannelNamesAreTheNamesAsTheReferenceReadsThem) {
    FmtSong s;
    s.orders = {0, 0, 0};
    s.delays = {3, 3, 3};
    Bytes b = fmt(s);
    auto e = examine_bytes(b.data, "song.fmt");
    expect_sane_record(*e, Kind::fm_tracker, &b.data);
    std::optional<ReferenceReading> r = reference_reading(b.data);
    ASSERT_TRUE(r);
    EXPECT_EQ(e->info.song_name, r->title);
    EXPECT_EQ(e->info.current_descriptor.channel_count, r->channels);
    std::vector<std::string> ours = listed_sample_names(*e);
    EXPECT_EQ(ours, r->samples);
    // The length counts orders: the one pattern is played three times.
    EXPECT_STREQ(e->info.song_length_text, "3 Patterns");
}

TEST(FmTracker, DetectionChecksThePatches) {
    ASSERT_EQ(examine_bytes(fmt({}).data)->kind, Kind::fm_tracker);
    Bytes b = fmt({});
    // The last byte of the third channel's record; this one value must be enough to refuse the
    // file.
    b.u8(63 + 19 * 2 + 8 + 10, 0x10);
    EXPECT_NE(examine_bytes(b.data)->kind, Kind::fm_tracker);
}

TEST(FmTracker, EachOrderPlaysAtItsDelayAsTheReferencePlaysIt) {
    // The second song plays pattern 0 twice, with delays 2 and 8, so a delay must go with the
    // order and not with the pattern.
    struct Case {
        const char* what;
        FmtSong song;
    } cases[] = {
        {"one order", {}},
        {"delays of their own", {.orders = {0, 1, 0}, .delays = {2, 5, 8}, .patterns = 2}},
        {"short patterns", {.last_row = 15, .orders = {0, 0}, .delays = {1, 4}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Bytes b = fmt(c.song);
        expect_time_as_reference(b.data);
    }
}

TEST(FmTracker, EveryPrefixIsExamined) {
    Bytes b = fmt({.orders = {0, 1}, .delays = {2, 3}, .patterns = 2});
    examine_and_time_prefixes(b.data);
}

} // namespace
} // namespace sondrix::test
