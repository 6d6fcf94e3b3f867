/*
 * Writes crafted MadTracker 2 files from a description of the song and checks how they are
 * detected, listed and timed. A test changes a few fields of Mt2Song, mt2 lays out the whole file
 * and calls pattern_data for each pattern, and the bytes go to the examining and timing helpers.
 * Where a reference reading is used, the expected values come from it and not from constants, so
 * those tests check agreement between two readers of the same bytes.
 */
#include "tests/handler_fixtures.h"
#include "tests/reference_reading.h"
#include "tests/song_fixtures.h"

namespace sondrix::test {
namespace {

// The defaults make a valid song of one empty 64-row pattern. The timing cases name fields in
// designated initializers, which must follow the order of declaration, so moving a field here can
// stop them compiling.
struct Mt2Song {
    uint16_t version = 0x0203;
    uint16_t channels = 4;
    std::vector<uint8_t> orders = {0};
    std::vector<uint16_t> pattern_rows = {64};
    std::vector<Cell> cells = {}; // command: FastTracker effect, param
    bool packed = false;
    // At 44100 samples a second, 882 samples make 50 ticks a second, which is 125 * 2 / 5. With 6
    // ticks a line a row lasts 0.12 s; 441 would halve the tick.
    uint16_t samples_per_tick = 882; // 125 BPM
    uint8_t ticks_per_line = 6;
    std::vector<std::string> instruments = {"lead", "bass"};
    std::vector<std::string> samples = {"saw", "", "square"};
    std::string message = {};
    bool drums = false;
};

// One pattern's cells: 7 bytes (note, instrument, volume, panning,
// effect, parameter 1, parameter 2) per channel, row after row; packed,
// channel after channel, each cell an info byte and the fields it names.
Bytes pattern_data(const Mt2Song& s, uint8_t pattern, uint16_t rows) {
    Bytes b;
    // If two cells share a place, the first in the list wins.
    auto find = [&](uint16_t row, size_t ch) -> const Cell* {
        for (const Cell& c : s.cells)
            if (c.pattern == pattern && c.row == row && c.channel == ch) return &c;
        return nullptr;
    };
    // The effect byte, the fifth of the cell, stays 0, and the FastTracker command goes in
    // parameter 2 with its value in parameter 1. F03 on row 0 of channel 1 thus puts 0x03 at byte
    // 12 and 0x0F at byte 13.
    if (!s.packed) {
        b.reserve(size_t{rows} * s.channels * 7);
        for (uint16_t row = 0; row < rows; ++row)
            for (size_t ch = 0; ch < s.channels; ++ch)
                if (const Cell* c = find(row, ch))
                    b.u8((row * s.channels + ch) * 7 + 5, c->param)
                        .u8((row * s.channels + ch) * 7 + 6, c->command);
        return b;
    }
    for (size_t ch = 0; ch < s.channels; ++ch)
        for (uint16_t row = 0; row < rows; ++row) {
            // 0x70 announces three fields: the effect (0), parameter 1 and parameter 2. An info
            // byte of 0 announces none, so an empty cell takes one byte.
            if (const Cell* c = find(row, ch))
                b.add({0x70, 0, c->param, c->command});
            else
                b.add_u8(0);
        }
    return b;
}

Bytes mt2(const Mt2Song& s) {
    Bytes b;
    b.text(0, "MT20").u16le(8, s.version).text(10, "MadTracker 2.0").text(42, "crafted mt2");
    b.u16le(106, uint16_t(s.orders.size())).u16le(110, uint16_t(s.pattern_rows.size()));
    b.u16le(112, s.channels).u16le(114, s.samples_per_tick).u8(116, s.ticks_per_line).u8(117, 4);
    b.u32le(118, s.packed ? 1 : 0).u16le(122, uint16_t(s.instruments.size()));
    // The order list has room for 256 entries, from byte 126 up to 382. A longer one would push
    // everything after it out of place.
    b.u16le(124, uint16_t(s.samples.size())).bytes(126, s.orders).reserve(382);
    b.add_u16le(s.drums ? 274 : 0);
    if (s.drums) b.add_zeros(274);
    Bytes extra;
    if (!s.message.empty())
        extra.add_chunk(std::string("MSG\0", 4), Bytes().add_u8(0).add(s.message));
    b.add_u32le(uint32_t(extra.size())).add(extra);
    for (size_t p = 0; p < s.pattern_rows.size(); ++p) {
        Bytes data = pattern_data(s, uint8_t(p), s.pattern_rows[p]);
        b.add_u16le(s.pattern_rows[p]).add_u32le(uint32_t(data.size())).add(data);
        // Data of odd length is followed by a pad byte that the size field leaves out. In a packed
        // pattern of 64 rows and 4 channels with one used cell, 255 + 4 = 259 bytes are stored and
        // one is added.
        if (data.size() % 2) b.add_u8(0);
    }
    // Both name tables have a fixed number of entries, 255 and 256, whatever the header counts
    // say; unused entries have empty names.
    for (size_t i = 0; i < 255; ++i)
        b.add_field(i < s.instruments.size() ? s.instruments[i] : "", 32).add_u32le(0);
    for (size_t i = 0; i < 256; ++i)
        b.add_field(i < s.samples.size() ? s.samples[i] : "", 32).add_u32le(0);
    return b;
}

TEST(MadTracker2, HeaderNamesAndMessageAsTheReferenceReadsThem) {
    Mt2Song s;
    s.channels = 6;
    s.orders = {0, 1, 0};
    s.pattern_rows = {64, 32};
    s.message = "line one\r\nline two";
    Bytes b = mt2(s);
    auto e = examine_bytes(b.data, "song.mt2");
    expect_sane_record(*e, Kind::madtracker_2, &b.data);
    std::optional<ReferenceReading> r = reference_reading(b.data);
    // Stops the test here if there is no reading, since the lines below dereference it.
    ASSERT_TRUE(r);
    EXPECT_EQ(e->info.song_name, r->title);
    EXPECT_EQ(e->info.current_descriptor.channel_count, r->channels);
    EXPECT_STREQ(e->info.song_length_text, "3 Patterns");
    ASSERT_EQ(e->info.names.instruments.size(), r->instruments.size());
    for (size_t i = 0; i < r->instruments.size(); ++i)
        EXPECT_EQ(trimmed(e->info.names.instruments[i].name.text), r->instruments[i]);
    EXPECT_EQ(listed_sample_names(*e), r->samples);
    EXPECT_EQ(e->message, (std::vector<std::string>{"line one", "line two"}));
    EXPECT_NEAR(time_of(b.data).seconds, r->seconds, 0.05);
}

TEST(MadTracker2, DrumChannelsCountAndMoveTheRest) {
    Mt2Song s;
    s.drums = true;
    Bytes b = mt2(s);
    auto e = examine_bytes(b.data);
    expect_sane_record(*e, Kind::madtracker_2);
    // The 4 channels of the header and 8 for the drums. The drum block also moves what follows by
    // 274 bytes, so finding "square" in the third sample slot shows that the block was stepped
    // over.
    EXPECT_EQ(e->info.current_descriptor.channel_count, 12);
    EXPECT_EQ(e->info.names.samples.size(), 3u);
    EXPECT_EQ(trimmed(e->info.names.samples[2].text), "square");
}

TEST(MadTracker2, DetectionChecksVersionAndCounts) {
    // The accepted cases are the ends of the ranges, 0x0200 to 0x02FF and 1 to 64 channels. Each
    // rejected case breaks just one of the two conditions.
    struct Case {
        uint16_t version;
        uint16_t channels;
        bool taken;
    } cases[] = {{0x0200, 1, true},  {0x02FF, 64, true}, {0x0199, 4, false},
                 {0x0300, 4, false}, {0x0203, 0, false}, {0x0203, 65, false}};
    for (const Case& c : cases) {
        Mt2Song s;
        s.version = c.version;
        s.channels = c.channels;
        EXPECT_EQ(examine_bytes(mt2(s).data)->kind == Kind::madtracker_2, c.taken) << c.version;
    }
}

// In the jump case order 1 jumps to order 2, where play would go anyway, so its only effect is to
// cut off the ten rows after row 5 of the 16-row pattern.
TEST(MadTracker2, PlayingTimeAgreesWithTheReference) {
    struct Case {
        const char* what;
        Mt2Song song;
    } cases[] = {
        {"speed and samples per tick", {.samples_per_tick = 441, .ticks_per_line = 4}},
        {"FastTracker F03", {.cells = {{0, 0, 1, 0xF, 3}}}},
        {"FastTracker F40 tempo", {.cells = {{0, 0, 1, 0xF, 0x40}}}},
        {"break only",
         {.orders = {0, 1}, .pattern_rows = {64, 16}, .cells = {{0, 3, 0, 0xD, 0x10}}}},
        {"jump only",
         {.orders = {0, 1, 0}, .pattern_rows = {64, 16}, .cells = {{1, 5, 2, 0xB, 2}}}},
        {"packed cells", {.orders = {0, 0}, .cells = {{0, 2, 3, 0xF, 2}}, .packed = true}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Bytes b = mt2(c.song);
        expect_time_as_reference(b.data);
    }
}

// Packed cells and a message are both present so that some prefixes end inside the extra data and
// others inside a cell.
TEST(MadTracker2, EveryPrefixIsExamined) {
    Mt2Song s;
    s.packed = true;
    s.message = "hello";
    s.cells = {{0, 1, 1, 0xF, 3}};
    Bytes b = mt2(s);
    examine_and_time_prefixes(b.data);
}

} // namespace
} // namespace sondrix::test
