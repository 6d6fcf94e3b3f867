/*
 * Builds Graoumf Tracker songs in memory and checks what examining them reports. One builder
 * writes the older layout at fixed offsets, the other the later chain of chunks, each from a
 * struct whose defaults form a recognised song, so a test sets just the fields it is about. The
 * images then go through detection, the listing of names and message, the playing time and
 * truncation at each length.
 */
#include "tests/handler_fixtures.h"
#include "tests/song_fixtures.h"

namespace sondrix::test {
namespace {

struct GtkSong {
    uint8_t version = 3;
    uint16_t rows = 64;
    uint16_t channels = 4;
    std::vector<uint16_t> orders = {0};
    std::vector<std::string> samples = {"piano", "", "bass"};
    std::vector<Cell> cells = {}; // effect and parameter
};

Bytes gtk(const GtkSong& s) {
    Bytes b(206);
    b.text(0, "GTK").u8(3, s.version).text(4, "falcon song").text(36, "a short comment");
    b.u16be(196, uint16_t(s.samples.size())).u16be(198, s.rows).u16be(200, s.channels);
    b.u16be(202, uint16_t(s.orders.size()));
    // Sample records grow from 48 to 64 bytes at version 3 and pattern cells from 4 to 5 bytes at
    // version 4, so versions 1 to 4 cover three layouts.
    const size_t record = s.version < 3 ? 48 : 64;
    for (const std::string& name : s.samples) b.add_field(name, record);
    size_t orders = b.size();
    // The order table takes 512 bytes however few orders are used: room for 256 two-byte entries
    // before the patterns begin.
    b.add_zeros(512);
    uint16_t patterns = 0;
    for (size_t i = 0; i < s.orders.size(); ++i) {
        b.u16be(orders + 2 * i, s.orders[i]);
        // Patterns are stored up to the highest one ordered: orders 0, 1, 0 store two.
        patterns = std::max(patterns, uint16_t(s.orders[i] + 1));
    }
    const size_t cell = s.version < 4 ? 4 : 5;
    size_t first = b.size();
    b.add_zeros(size_t{patterns} * s.rows * s.channels * cell);
    for (const Cell& c : s.cells) {
        // Cells run by pattern, row, then channel. With 64 rows, 4 channels and 4-byte cells,
        // pattern 1, row 7, channel 1 is cell (64 + 7) * 4 + 1 = 285, 1140 bytes past the first. A
        // cell must name a pattern that the orders reach, or it lands outside the zeros added
        // above.
        size_t at = first + ((c.pattern * s.rows + c.row) * s.channels + c.channel) * cell;
        b.u8(at + 2, c.command).u8(at + 3, c.param);
    }
    return b;
}

struct Gt2Song {
    uint16_t channels = 4;
    std::vector<uint16_t> orders = {0};
    std::vector<uint16_t> pattern_rows = {64};
    uint16_t tempo = 125;
    uint16_t speed = 6;
    std::vector<std::pair<uint16_t, std::string>> instruments = {{1, "strings"}};
    // Number 2 is left out on purpose, so that the listing has a gap to show.
    std::vector<std::pair<uint16_t, std::string>> samples = {{1, "violin"}, {3, "cello"}};
    std::string text = "first\r\nsecond";
    std::vector<Cell> cells = {};
};

// A chunk whose length counts its head.
Bytes& gt2_chunk(Bytes& b, const char* id, const Bytes& data) {
    // An empty chunk therefore has length 8: four bytes of identifier and four of length.
    return b.add(std::string_view(id, 4)).add_u32be(uint32_t(data.size() + 8)).add(data);
}

Bytes gt2(const Gt2Song& s) {
    Bytes b(236);
    b.text(0, "GT2").u8(3, 6).u32be(4, 236).text(8, "pc song").u16be(202, 1998);
    b.text(204, "Graoumf Tracker");
    gt2_chunk(b, "PATS", Bytes().add_u16be(s.channels));
    Bytes song;
    song.add_u16be(uint16_t(s.orders.size())).add_u16be(0);
    for (uint16_t o : s.orders) song.add_u16be(o);
    gt2_chunk(b, "SONG", song);
    gt2_chunk(b, "TCN2",
              Bytes()
                  .add_u16be(0)
                  .add_u16be(s.tempo)
                  .add_u16be(0)
                  .add_u16be(s.speed)
                  .add_u16be(4)
                  .add_u16be(4));
    gt2_chunk(b, "XCOM", Bytes().add_u16be(uint16_t(s.text.size())).add(s.text));
    for (const auto& [number, name] : s.instruments) {
        Bytes ins;
        ins.add_u16be(number).add_field(name, 28).reserve(308);
        gt2_chunk(b, "INST", ins);
    }
    for (const auto& [number, name] : s.samples) {
        Bytes smp;
        smp.add_u16be(number).add_field(name, 28).reserve(78);
        gt2_chunk(b, "SAM2", smp);
    }
    for (size_t p = 0; p < s.pattern_rows.size(); ++p) {
        Bytes pat;
        pat.add_u16be(uint16_t(p))
            .add_zeros(16)
            .add_u16be(0)
            .add_u16be(s.pattern_rows[p])
            .add_u16be(s.channels);
        // The cells start 24 bytes into the chunk's data, after the number, 16 zeros and three
        // words.
        size_t first = pat.size();
        pat.add_zeros(size_t{s.pattern_rows[p]} * s.channels * 5);
        for (const Cell& c : s.cells)
            if (c.pattern == p)
                pat.u8(first + (c.row * s.channels + c.channel) * 5u + 2, c.command)
                    .u8(first + (c.row * s.channels + c.channel) * 5u + 3, c.param);
        gt2_chunk(b, "PATD", pat);
    }
    return gt2_chunk(b, "ENDC", Bytes());
}

TEST(GraoumfTracker, OldFiles) {
    for (int version = 1; version <= 4; ++version) {
        SCOPED_TRACE(version);
        GtkSong s;
        s.version = uint8_t(version);
        s.orders = {0, 1, 0};
        Bytes b = gtk(s);
        auto e = examine_bytes(b.data, "song.gtk");
        expect_sane_record(*e, Kind::graoumf_tracker, &b.data);
        EXPECT_STREQ(e->info.song_name, "falcon song");
        EXPECT_EQ(e->info.current_descriptor.channel_count, 4);
        EXPECT_EQ(listed_sample_names(*e), (std::vector<std::string>{"piano", "", "bass"}));
        // The length counts orders, not the two patterns stored.
        EXPECT_STREQ(e->info.song_length_text, "3 Patterns");
        EXPECT_EQ(e->message, (std::vector<std::string>{"a short comment"}));
    }
}

TEST(GraoumfTracker, LaterFilesListInstrumentsAndSamplesByNumber) {
    Gt2Song s;
    s.channels = 6;
    s.orders = {0, 0};
    Bytes b = gt2(s);
    auto e = examine_bytes(b.data, "song.gt2");
    expect_sane_record(*e, Kind::graoumf_tracker, &b.data);
    EXPECT_STREQ(e->info.song_name, "pc song");
    EXPECT_EQ(e->info.current_descriptor.channel_count, 6);
    ASSERT_EQ(e->info.names.instruments.size(), 1u);
    EXPECT_EQ(trimmed(e->info.names.instruments[0].name.text), "strings");
    // Samples 1 and 3 are in the file; the missing 2 keeps its place as an empty name, so cello
    // stays third.
    EXPECT_EQ(listed_sample_names(*e), (std::vector<std::string>{"violin", "", "cello"}));
    EXPECT_STREQ(e->info.song_length_text, "2 Patterns");
    EXPECT_EQ(e->message, (std::vector<std::string>{"first", "second"}));
}

TEST(GraoumfTracker, DetectionChecksVersionAndCounts) {
    ASSERT_EQ(examine_bytes(gtk({}).data)->kind, Kind::graoumf_tracker);
    // Each pair changes one byte of a song just shown to be recognised: versions 0 and 5 lie
    // either side of 1 to 4, offset 199 makes the row count 0, and 201 makes 33 channels.
    for (auto [at, value] : {std::pair<size_t, uint8_t>{3, 0}, {3, 5}, {199, 0}, {201, 33}}) {
        Bytes b = gtk({});
        b.u8(at, value);
        EXPECT_NE(examine_bytes(b.data)->kind, Kind::graoumf_tracker) << at;
    }
    Bytes later = gt2({});
    ASSERT_EQ(examine_bytes(later.data)->kind, Kind::graoumf_tracker);
    later.u8(3, 10);
    EXPECT_NE(examine_bytes(later.data)->kind, Kind::graoumf_tracker);
}

// A row lasts speed * 2.5 / tempo seconds, 0.12 at the default 6 and 125. In the jump case speed 3
// halves that: 64 rows take 3.84, then rows 0 to 7 of pattern 1 take 0.48 before the jump returns
// to an order already played. The break case plays rows 0 and 1, then 16 to 63 of the next order.
// The delay of 2 adds two rows to 64, and 0x50 is tempo 80 from row 4 on.
TEST(GraoumfTracker, PlayingTime) {
    struct Case {
        const char* what;
        Bytes file;
        double seconds;
    } cases[] = {
        {"old: 64 rows", gtk({}), 7.68},
        {"old: 0F speed, 0B jump",
         gtk({.orders = {0, 1, 0}, .cells = {{0, 0, 0, 0x0F, 3}, {1, 7, 1, 0x0B, 0}}}),
         3.84 + 0.48},
        {"old: 0D break to row 16", gtk({.orders = {0, 0}, .cells = {{0, 1, 0, 0x0D, 0x10}}}),
         0.24 + 48 * 0.12},
        {"later: tempo and speed", gt2({.tempo = 150, .speed = 4}), 64 * 4 * 2.5 / 150},
        {"later: A8 ticks, AA delay", gt2({.cells = {{0, 0, 0, 0xA8, 3}, {0, 5, 1, 0xAA, 2}}}),
         66 * 0.06},
        {"later: 0F tempo", gt2({.cells = {{0, 4, 2, 0x0F, 0x50}}}), 0.48 + 60 * 6 * 2.5 / 80},
    };
    for (Case& c : cases) {
        SCOPED_TRACE(c.what);
        expect_seconds(c.file.data, c.seconds);
    }
}

TEST(GraoumfTracker, EveryPrefixIsExamined) {
    // The timing effect sits on row 1, so the cuts fall before, inside and after it in both
    // layouts.
    for (const Bytes& b :
         {gtk({.cells = {{0, 1, 1, 0x0F, 3}}}), gt2({.cells = {{0, 1, 1, 0x0F, 3}}})}) {
        examine_and_time_prefixes(b.data);
    }
}

} // namespace
} // namespace sondrix::test
