// The AdLib trackers AMUSIC, Digital-FM and Surprise! Adlib Tracker 2:
// names, order lists and the playing time.
#include "tests/handler_fixtures.h"
#include "tests/song_fixtures.h"

namespace sondrix::test {
namespace {

Bytes amusic(const std::string& mark) {
    Bytes b;
    b.text(0, "Song of AMUSIC").text(24, "the author");
    b.text(48, "Organ").text(48 + 34, "Bass").fill(48 + 34 * 2, 23, 0xFF);
    b.u8(932, 5).u8(933, 2).text(1062, mark).u8(1071, 0x10);
    return b.reserve(1072 + 64 * 9 * 3);
}

Bytes digital_fm() {
    Bytes b;
    b.text(0, "DFM\x1A").u8(4, 0).u8(5, 0x63);
    b.u8(6, 9).text(7, "Song textXXXX").u8(39, 6);
    b.u8(40, 5).text(41, "Flute").u8(52, 4).text(53, "Horn--too-long");
    for (size_t i = 0; i < 3; ++i) b.u8(40 + 32 * 12 + 32 * 11 + i, static_cast<uint8_t>(i));
    return b.u8(40 + 32 * 12 + 32 * 11 + 3, 128).u8(40 + 32 * 12 + 32 * 11 + 128, 3);
}

Bytes surprise(uint8_t version) {
    size_t instrument_size = version >= 4 ? 15 : 11;
    size_t names = 5 + 31 * instrument_size;
    Bytes b;
    b.text(0, "SAdT").u8(4, version);
    b.u8(names, 16).text(names + 1, "\"A Song\"").u8(names + 17, 4).text(names + 18, "Lead");
    size_t length = names + 29 * 17 + 3 + 128 + (version == 1 ? 127 : 0) + 2;
    return b.u8(length, 7).reserve(length + 4);
}

TEST(AdlibTrackers, NamesAndOrderLists) {
    const AdlibShown cases[] = {
        {"AMUSIC", amusic("<o\xEFQU\xEERoR"), Kind::amusic, "Song of AMUSIC", "5 Patterns",
         "  1  Organ", "  2  Bass"},
        {"AMUSIC of MaDoKaN", amusic("MaDoKaN96"), Kind::amusic, "Song of AMUSIC", "5 Patterns",
         "  1  Organ", "  2  Bass"},
        {"Digital-FM", digital_fm(), Kind::digital_fm, "Song text", "3 Patterns", "  1  Flute",
         "  2  Horn"},
        {"Surprise! 1", surprise(1), Kind::surprise_adlib_tracker, "", "7 Patterns",
         "  1  \"A Song\"", "  2  Lead"},
        {"Surprise! 9", surprise(9), Kind::surprise_adlib_tracker, "", "7 Patterns",
         "  1  \"A Song\"", "  2  Lead"},
    };
    for (const AdlibShown& c : cases) {
        auto e = expect_adlib_shown(c);
        if (c.kind == Kind::amusic) {
            ASSERT_EQ(e->message.size(), 1u) << c.what;
            EXPECT_EQ(e->message[0], "the author");
        }
    }
}

TEST(AdlibTrackers, MarksOutOfRangeAreNotTaken) {
    Bytes dfm_version = digital_fm();
    dfm_version.u8(4, 2);
    Bytes dfm_text = digital_fm();
    dfm_text.u8(6, 33);
    Bytes sa2_version = surprise(10);
    Bytes amusic_short = amusic("<o\xEFQU\xEERoR");
    amusic_short.data.resize(1071);
    for (const Bytes* b : {&dfm_version, &dfm_text, &sa2_version, &amusic_short}) {
        std::optional<Kind> kind = examine_bytes(b->data)->kind;
        EXPECT_TRUE(kind != Kind::digital_fm && kind != Kind::surprise_adlib_tracker &&
                    kind != Kind::amusic);
    }
}

// A cell's timing effect: its line, channel, effect and parameter.
struct Cell {
    uint16_t line;
    uint8_t channel;
    uint8_t effect;
    uint8_t param;
};

// An AMUSIC song of one pattern played by the order entries given, the
// cells stored whole (1.0) or as packed tracks (1.1).
Bytes amusic_song(std::vector<uint8_t> orders, std::vector<Cell> cells, bool packed) {
    Bytes b = amusic("<o\xEFQU\xEERoR");
    b.data.resize(1072);
    b.u8(932, static_cast<uint8_t>(orders.size())).u8(933, 0).bytes(934, orders);
    if (!packed) {
        b.u8(1071, 0x10).reserve(1072 + 64 * 9 * 3);
        for (const Cell& c : cells)
            b.u8(1072 + (c.line * 9 + c.channel) * 3, c.param)
                .u8(1073 + (c.line * 9 + c.channel) * 3, c.effect);
        return b;
    }
    // Channel n plays track n; each track a run of empty lines up to its
    // cell, the cell, and empty lines to the end.
    b.u8(1071, 0x11);
    for (uint16_t n = 0; n < 9; ++n) b.add_u16le(n);
    b.add_u16le(static_cast<uint16_t>(cells.size()));
    for (const Cell& c : cells) {
        b.add_u16le(c.channel);
        if (c.line != 0) b.add_u8(static_cast<uint8_t>(0x80 | c.line));
        b.add_u8(c.param).add_u8(c.effect).add_u8(0);
        if (c.line + 1 < 64) b.add_u8(static_cast<uint8_t>(0x80 | (63 - c.line)));
    }
    return b;
}

// A Digital-FM song of one pattern played by the orders given, at `speed`.
Bytes digital_fm_song(std::vector<uint8_t> orders, std::vector<Cell> cells, uint8_t speed = 6) {
    Bytes b = digital_fm();
    orders.push_back(128);
    b.u8(39, speed).bytes(776, orders).u8(904, 1).add_u8(0);
    for (uint16_t line = 0; line < 64; ++line)
        for (uint8_t c = 0; c < 9; ++c) {
            auto cell = std::find_if(cells.begin(), cells.end(), [&](const Cell& x) {
                return x.line == line && x.channel == c;
            });
            if (cell == cells.end())
                b.add_u8(0);
            else
                b.add_u8(0x80).add_u8(static_cast<uint8_t>(cell->effect << 5 | cell->param));
        }
    return b;
}

// A Surprise! song of one pattern at `tempo`: whole lines of nine cells
// of five bytes (versions 1 to 6) or three (7), or, from version 8 on,
// channel n playing track n + 1.
Bytes surprise_song(uint8_t version, std::vector<uint8_t> orders, std::vector<Cell> cells,
                    uint16_t tempo, uint16_t channels_on = 0xFFFF) {
    Bytes b = surprise(version);
    size_t count_at = b.size() - 4 - 2 + 0;
    b.u16le(count_at, 1).u8(count_at + 2, static_cast<uint8_t>(orders.size())).u8(count_at + 3, 0);
    b.bytes(count_at - 128 - (version == 1 ? 127 : 0), orders);
    b.u16le(count_at + 4, tempo);
    if (version >= 5) b.add_zeros(512);
    if (version >= 8) {
        Bytes tracks(64 * 9);
        for (uint8_t n = 0; n < 9; ++n) tracks.u8(n, n + 1);
        b.add(tracks);
    }
    if (version >= 9) b.add_u16le(channels_on);
    size_t data_at = b.size();
    size_t cell_size = version < 7 ? 5 : 3;
    b.add_zeros(64 * 9 * cell_size);
    for (const Cell& c : cells) {
        size_t at =
            data_at +
            (version >= 8 ? (c.channel * 64 + c.line) : (c.line * 9 + c.channel)) * cell_size;
        if (version < 7)
            b.u8(at + 2, c.effect).u8(at + 3, c.param >> 4).u8(at + 4, c.param & 0x0F);
        else
            b.u8(at + 1, c.effect).u8(at + 2, c.param);
    }
    return b;
}

// AMUSIC: 50 ticks a second, effect 7 up to 31 the speed and above it the
// ticks a second, 6 breaks to a line (decimal), 5 jumps to an order entry,
// 9 with 8x delays the line x times; an entry of 0x80 + n plays entry n.
// Digital-FM: 125 ticks a second, effect 3 the speed, 7 the break.
// Surprise!: the tempo in beats a minute (in ticks a second before
// version 7), F up to 1F the speed, from 32 the tempo, F00 the end, D
// the break (hex), B the jump; channels switched off play nothing. A jump
// to an order whose line comes again ends the song there.
TEST(AdlibTrackers, PlayingTime) {
    const double row = 6 / 50.0;
    const double pattern = 64 * row;
    struct Case {
        const char* what;
        Bytes file;
        double seconds;
    } cases[] = {
        {"AMUSIC, two orders", amusic_song({0, 0}, {}, false), 2 * pattern},
        {"AMUSIC, speed 3", amusic_song({0}, {{0, 4, 7, 3}}, false), pattern / 2},
        {"AMUSIC, 100 ticks a second", amusic_song({0}, {{0, 0, 7, 100}}, false), pattern / 2},
        {"AMUSIC, break to line 32", amusic_song({0, 0}, {{0, 1, 6, 32}}, false), 33 * row},
        {"AMUSIC, line 0 delayed 3 times", amusic_song({0}, {{0, 0, 9, 83}}, false), 67 * row},
        {"AMUSIC, a jump entry to entry 0", amusic_song({0, 0, 0x80}, {}, false), 2 * pattern},
        {"AMUSIC packed, speed 3 on line 10", amusic_song({0}, {{10, 2, 7, 3}}, true),
         (10 + 54 / 2.0) * row},
        {"AMUSIC packed, jump from line 5 to entry 2", amusic_song({0, 0, 0}, {{5, 8, 5, 2}}, true),
         2 * 6 * row},
        {"Digital-FM, two orders", digital_fm_song({0, 0}, {}), 2 * 64 * 6 / 125.0},
        {"Digital-FM, speed 12 from the header", digital_fm_song({0}, {}, 12), 64 * 12 / 125.0},
        {"Digital-FM, speed 3", digital_fm_song({0}, {{0, 8, 3, 3}}), 64 * 3 / 125.0},
        {"Digital-FM, break to line 16", digital_fm_song({0, 0}, {{0, 0, 7, 16}}),
         (1 + 48) * 6 / 125.0},
        {"Surprise! 9, 125 BPM", surprise_song(9, {0, 0}, {}, 125), 2 * pattern},
        {"Surprise! 9, F03", surprise_song(9, {0}, {{0, 3, 0xF, 3}}, 125), pattern / 2},
        {"Surprise! 9, F64 to 100 BPM", surprise_song(9, {0}, {{0, 3, 0xF, 100}}, 125),
         pattern * 1.25},
        {"Surprise! 9, F00 ends the song", surprise_song(9, {0}, {{9, 3, 0xF, 0}}, 125), 10 * row},
        {"Surprise! 9, D10 breaks to line 16", surprise_song(9, {0, 0}, {{0, 0, 0xD, 0x10}}, 125),
         49 * row},
        {"Surprise! 9, B01 on a channel switched off",
         surprise_song(9, {0, 0}, {{0, 1, 0xB, 1}}, 125, 0xBFFF), 2 * pattern},
        {"Surprise! 8, B01 from line 0", surprise_song(8, {0, 0, 0}, {{0, 1, 0xB, 1}}, 125),
         2 * row},
        {"Surprise! 7, 100 BPM", surprise_song(7, {0}, {}, 100), pattern * 1.25},
        {"Surprise! 6, 50 ticks a second", surprise_song(6, {0}, {{0, 2, 0xF, 3}}, 50),
         pattern / 2},
        {"Surprise! 1", surprise_song(1, {0, 0}, {}, 50), 2 * pattern},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PlayingTime t = time_of(c.file.data);
        ASSERT_TRUE(t.available());
        EXPECT_NEAR(t.seconds, c.seconds, 1e-6);
        EXPECT_FALSE(t.incomplete);
        examine_prefixes(c.file.data, c.what);
    }
}

} // namespace
} // namespace sondrix::test
