/*
 * Tests how Soundtracker Pro 2 modules are identified, listed and timed, using songs built in
 * memory. An StpSong describes a song, stp() lays it out as file version 0, 1 or 2, and the tests
 * pass the bytes to the examining and timing helpers. Names and times are compared with a
 * reference reading of the same bytes, so both sides see exactly what stp() wrote.
 */
#include "tests/handler_fixtures.h"
#include "tests/reference_reading.h"
#include "tests/song_fixtures.h"

namespace sondrix::test {
namespace {

// The defaults alone form a module that must be identified, so a test sets only what it is about.
// Designated initialisers must follow declaration order, so moving a field can break the cases
// below.
struct StpSong {
    uint16_t version = 1;
    std::vector<uint8_t> orders = {0};
    uint16_t speed = 6;
    uint16_t fraction = 0;
    uint16_t timer = 3546; // 125 BPM
    std::vector<std::pair<uint16_t, std::string>> samples = {{1, "kick"}, {3, "snare"}};
    std::vector<uint16_t> pattern_rows = {64};
    uint16_t channels = 4;
    std::vector<Cell> cells = {}; // command and parameter as the file keeps them
};

// Header fields go to fixed offsets in the first 204 bytes and the rest is appended, so the order
// of steps is the file's layout. Orders start at 8 and the speed stands at 136, which leaves room
// for 128 orders.
Bytes stp(const StpSong& s) {
    Bytes b(204);
    b.text(0, "STP3").u16be(4, s.version).u8(6, uint8_t(s.orders.size())).u8(7, 64);
    b.bytes(8, s.orders).u16be(136, s.speed).u16be(138, s.fraction).u16be(140, s.timer);
    b.u16be(148, 50).u16be(200, uint16_t(s.samples.size())).u16be(202, 82);
    for (const auto& [number, name] : s.samples) {
        b.add_u16be(number);
        if (s.version == 2) {
            Bytes record;
            record.add("file.raw").add_u8(0).add_u8(0).add(name).add_u8(0);
            // Pads the strings to an even length: "kick" gives 8 + 2 + 4 + 1 = 15 bytes, padded to
            // 16, and with the 20 zeros 36, so the length written is 38.
            if (record.size() % 2) record.add_u8(0);
            record.add_zeros(20);
            b.add_u32be(uint32_t(record.size() + 2)).add(record);
        } else {
            size_t at = b.size();
            b.reserve(at + 82).text(at, "file.raw").text(at + 32, name);
        }
        if (s.version >= 1) b.add_u16be(0);
    }
    if (s.version == 0) b.add_u16be(uint16_t(s.pattern_rows.size()));
    for (size_t p = 0; p < s.pattern_rows.size(); ++p) {
        // Version 0 has no pattern headers, so its patterns are 64 rows whatever pattern_rows
        // says; only the number of entries counts.
        uint16_t rows = s.version == 0 ? 64 : s.pattern_rows[p];
        if (s.version > 0) b.add_u16be(uint16_t(p)).add_u16be(rows).add_u16be(s.channels);
        size_t at = b.size();
        b.add_zeros(size_t{rows} * s.channels * 4);
        for (const Cell& c : s.cells)
            if (c.pattern == p)
                b.u8(at + (c.row * s.channels + c.channel) * 4u + 2, c.command)
                    .u8(at + (c.row * s.channels + c.channel) * 4u + 3, c.param);
    }
    // Versions 1 and 2 store no pattern count; this word stands where the next pattern's number
    // would.
    if (s.version > 0) b.add_u16be(0xFFFF);
    return b;
}

// Samples are numbered 1 and 3, so number 2 must be listed as an empty name. The length counts the
// three orders, though all name pattern 0.
TEST(SoundtrackerPro2, NamesByNumberAsTheReferenceReadsThem) {
    for (int version : {0, 1, 2}) {
        SCOPED_TRACE(version);
        StpSong s;
        s.version = uint16_t(version);
        s.orders = {0, 0, 0};
        Bytes b = stp(s);
        auto e = examine_bytes(b.data, "song.stp");
        expect_sane_record(*e, Kind::soundtracker_pro_2);
        std::optional<ReferenceReading> r = reference_reading(b.data);
        ASSERT_TRUE(r);
        std::vector<std::string> ours = listed_sample_names(*e);
        EXPECT_EQ(ours, r->samples);
        EXPECT_EQ(ours, (std::vector<std::string>{"kick", "", "snare"}));
        EXPECT_EQ(e->info.current_descriptor.channel_count, r->channels);
        EXPECT_STREQ(e->info.song_length_text, "3 Patterns");
    }
}

TEST(SoundtrackerPro2, ChannelsAreThoseOfTheWidestPattern) {
    StpSong s;
    s.channels = 6;
    auto e = examine_bytes(stp(s).data);
    expect_sane_record(*e, Kind::soundtracker_pro_2);
    EXPECT_EQ(e->info.current_descriptor.channel_count, 6);
}

// Each pair overwrites one 16-bit header word in a fresh module, so a single bad value must be
// enough to reject it.
TEST(SoundtrackerPro2, DetectionChecksTheHeader) {
    ASSERT_EQ(examine_bytes(stp({}).data)->kind, Kind::soundtracker_pro_2);
    for (auto [at, value] : {std::pair<size_t, uint16_t>{4, 3}, {140, 0}, {148, 49}}) {
        Bytes b = stp({});
        b.u16be(at, value);
        EXPECT_NE(examine_bytes(b.data)->kind, Kind::soundtracker_pro_2) << at;
    }
}

TEST(SoundtrackerPro2, PlayingTimeAgreesWithTheReference) {
    struct Case {
        const char* what;
        StpSong song;
    } cases[] = {
        {"speed and timer", {.speed = 4, .timer = 7092}},
        {"a fraction of the speed", {.orders = {0, 0}, .fraction = 2}},
        {"0F speed with a fraction", {.cells = {{0, 0, 0, 0x0F, 0x31}}}},
        {"a timer effect", {.cells = {{0, 8, 1, 0xF0 | 0x0D, 0xDA}}}},
        {"break and jump",
         {.orders = {0, 1, 1},
          .pattern_rows = {64, 32},
          .cells = {{0, 3, 0, 0x12, 5}, {1, 9, 2, 0x14, 0}}}},
        {"4F tempo", {.cells = {{0, 0, 0, 0x4F, 0x60}}}},
        {"an order past the 128 patterns", {.orders = {0, 200}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Bytes b = stp(c.song);
        expect_time_as_reference(b.data);
    }
}

// The two versions differ in both sample records and pattern headers, so the cuts fall in either
// layout.
TEST(SoundtrackerPro2, EveryPrefixIsExamined) {
    for (int version : {0, 2}) {
        StpSong s;
        s.version = uint16_t(version);
        s.cells = {{0, 2, 1, 0x0F, 0x32}};
        Bytes b = stp(s);
        examine_and_time_prefixes(b.data);
    }
}

} // namespace
} // namespace sondrix::test
