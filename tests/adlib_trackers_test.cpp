// The AdLib trackers read for their names and order lists: AMUSIC,
// Digital-FM and Surprise! Adlib Tracker 2.
#include "tests/handler_fixtures.h"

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
    struct Case {
        const char* what;
        Bytes file;
        Kind kind;
        const char* song_name;
        const char* song_length;
        const char* first_name;
        const char* second_name;
    } cases[] = {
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
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto e = examine_bytes(c.file.data);
        expect_sane_record(*e, c.kind, &c.file.data);
        EXPECT_STREQ(e->info.song_name, c.song_name);
        EXPECT_STREQ(e->info.song_length_text, c.song_length);
        EXPECT_EQ(e->info.current_descriptor.channel_count, 9);
        EXPECT_EQ(left_cell(*e, 0), c.first_name);
        EXPECT_EQ(left_cell(*e, 1), c.second_name);
        examine_prefixes(c.file.data, c.what);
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

} // namespace
} // namespace sondrix::test
