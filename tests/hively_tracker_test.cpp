#include <cmath>

#include "formats/playing_time.h"
#include "tests/handler_fixtures.h"
#include "tests/song_fixtures.h"

namespace sondrix::test {
namespace {

// One cell of a track: its timing effect and parameter; the note is left 0.
struct Cell {
    uint8_t row;
    uint8_t effect;
    uint8_t param;
};

struct HivelySong {
    bool hvl = false;
    uint8_t channels = 4; // HVL only
    uint8_t speed_multiplier = 1;
    uint8_t track_length = 4;
    uint16_t restart = 0;
    std::vector<std::vector<uint8_t>> positions; // a track per channel
    std::vector<std::vector<Cell>> tracks;       // track 0 stored too
    std::string song_name = "chip song";
    std::vector<std::string> instruments = {"lead", "bass"};
};

// The header, no subsongs, the positions, the tracks, instruments with an
// empty play list, then the names.
Bytes hively(const HivelySong& s) {
    Bytes b;
    b.text(0, s.hvl ? "HVL" : "THX").u8(3, 0);
    size_t header = s.hvl ? 16 : 14;
    uint16_t word = static_cast<uint16_t>((s.speed_multiplier - 1) << 13 | s.positions.size());
    b.u16be(6, word);
    if (s.hvl)
        b.u8(8, static_cast<uint8_t>((s.channels - 4) << 2 | s.restart >> 8))
            .u8(9, uint8_t(s.restart));
    else
        b.u16be(8, s.restart);
    b.u8(10, s.track_length).u8(11, static_cast<uint8_t>(s.tracks.size() - 1));
    b.u8(12, static_cast<uint8_t>(s.instruments.size())).u8(13, 0);
    b.reserve(header);
    for (const std::vector<uint8_t>& position : s.positions)
        for (uint8_t track : position) b.add_u8(track).add_u8(0);
    for (const std::vector<Cell>& track : s.tracks)
        for (uint8_t row = 0; row < s.track_length; ++row) {
            const Cell* cell = nullptr;
            for (const Cell& c : track)
                if (c.row == row) cell = &c;
            if (s.hvl && !cell) {
                b.add_u8(0x3F);
            } else if (s.hvl) {
                b.add_u8(1)
                    .add_u8(0)
                    .add_u8(uint8_t(cell->effect << 4))
                    .add_u8(cell->param)
                    .add_u8(0);
            } else {
                b.add_u8(0).add_u8(cell ? cell->effect : 0).add_u8(cell ? cell->param : 0);
            }
        }
    for (size_t i = 0; i < s.instruments.size(); ++i) b.add_zeros(22);
    b.u16be(4, static_cast<uint16_t>(b.size()));
    b.add(s.song_name).add_u8(0);
    for (const std::string& name : s.instruments) b.add(name).add_u8(0);
    return b;
}

TEST(HivelyTracker, NamesChannelsAndPositions) {
    HivelySong ahx;
    ahx.positions = {{0, 0, 0, 0}, {1, 0, 0, 0}, {0, 1, 0, 0}};
    ahx.tracks = {{}, {{0, 0xC, 0x40}}};
    HivelySong hvl = ahx;
    hvl.hvl = true;
    hvl.channels = 7;
    for (auto& p : hvl.positions) p.resize(7, 0);
    for (const HivelySong& s : {ahx, hvl}) {
        Bytes b = hively(s);
        auto e = examine_bytes(b.data);
        Kind kind = s.hvl ? Kind::hively_tracker : Kind::ahx;
        SCOPED_TRACE(kind_id(kind));
        expect_sane_record(*e, kind, &b.data);
        EXPECT_STREQ(e->info.song_name, "chip song");
        EXPECT_EQ(e->info.current_descriptor.channel_count, s.hvl ? 7 : 4);
        EXPECT_STREQ(e->info.song_length_text, "3 Patterns");
        EXPECT_EQ(left_cell(*e, 0), "  1  lead");
        EXPECT_EQ(right_cell(*e, 0), "  2  bass");
        examine_prefixes(b.data, kind_id(kind).data());
    }
}

// AHX files come from AHX or HivelyTracker: no tracker is named for them.
TEST(HivelyTracker, Facts) {
    HivelySong s;
    s.speed_multiplier = 2;
    s.positions = {{0, 0, 0, 0}, {1, 0, 0, 0}};
    s.tracks = {{}, {}};
    for (bool hvl : {false, true}) {
        s.hvl = hvl;
        ModuleFacts f = facts_of(hively(s).data);
        EXPECT_EQ(f.tracker, hvl ? "HivelyTracker" : "");
        EXPECT_EQ(f.format_version, "0");
        EXPECT_EQ(f.orders, 2);
        EXPECT_EQ(f.patterns, 2);
        EXPECT_EQ(f.initial_tempo, 250);
        EXPECT_EQ(f.instruments_used, 2);
    }
}

TEST(HivelyTracker, NamesMissingAtTheEndAreEmpty) {
    HivelySong s;
    s.positions = {{0, 0, 0, 0}};
    s.tracks = {{}};
    s.instruments = {"one", "two", "three"};
    Bytes b = hively(s);
    b.data.resize(b.size() - std::string("two").size() - std::string("three").size() - 2);
    auto e = examine_bytes(b.data);
    expect_sane_record(*e, Kind::ahx);
    EXPECT_EQ(e->info.names.name_count(), 3);
    EXPECT_EQ(left_cell(*e, 0), "  1  one");
}

// A song name that begins with the mark is no song: the header must hold
// together as the player checks it.
TEST(HivelyTracker, TheMarkAloneIsNotEnough) {
    Bytes soundtracker(tiny_protracker_module());
    soundtracker.text(0, std::string("THX\0\0\0\0", 7)).text(1080, "xxxx");
    EXPECT_NE(examine_bytes(soundtracker.data)->kind, Kind::ahx);
    HivelySong s;
    s.positions = {{0, 0, 0, 0}};
    s.tracks = {{}};
    Bytes names_inside_header = hively(s);
    names_inside_header.u16be(4, 10);
    EXPECT_NE(examine_bytes(names_inside_header.data)->kind, Kind::ahx);
    Bytes too_long_tracks = hively(s);
    too_long_tracks.u8(10, 65);
    EXPECT_NE(examine_bytes(too_long_tracks.data)->kind, Kind::ahx);
}

// Rows of ticks at 50 frames a second times the multiplier; F sets the
// ticks of a row and F00 ends the song, B jumps to a decimal position, D
// breaks to a decimal row of the next one; past the last position the song
// goes back to the restart position.
TEST(HivelyTracker, PlayingTime) {
    struct Case {
        const char* what;
        HivelySong song;
        double seconds;
        bool loops;
    } cases[] = {
        {"four rows of 6 ticks, twice",
         {.positions = {{0, 0, 0, 0}, {0, 0, 0, 0}}, .tracks = {{}}},
         8 * 6 / 50.0,
         true},
        {"speed 3 from the first row",
         {.positions = {{1, 0, 0, 0}}, .tracks = {{}, {{0, 0xF, 3}}}},
         4 * 3 / 50.0,
         true},
        {"the multiplier doubles the clock",
         {.speed_multiplier = 2, .positions = {{0, 0, 0, 0}}, .tracks = {{}}},
         4 * 6 / 100.0,
         true},
        {"F00 ends the song on its row",
         {.positions = {{0, 1, 0, 0}, {0, 0, 0, 0}}, .tracks = {{}, {{1, 0xF, 0}}}},
         2 * 6 / 50.0,
         false},
        {"D12 in a track of 16 rows",
         {.track_length = 16,
          .positions = {{1, 0, 0, 0}, {0, 0, 0, 0}},
          .tracks = {{}, {{0, 0xD, 0x12}}}},
         (1 + 4) * 6 / 50.0,
         true},
        {"B10 jumps to position 10",
         {.positions = std::vector<std::vector<uint8_t>>(11, {0, 0, 0, 0}), .tracks = {{}}},
         0,
         true},
    };
    cases[5].song.positions[0] = {1, 0, 0, 0};
    cases[5].song.tracks.push_back({{0, 0xB, 0x10}});
    cases[5].seconds = (1 + 4) * 6 / 50.0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (bool hvl : {false, true}) {
            HivelySong s = c.song;
            s.hvl = hvl;
            PlayingTime t = time_of(hively(s).data);
            ASSERT_TRUE(t.available());
            EXPECT_NEAR(t.seconds, c.seconds, 1e-9);
            EXPECT_EQ(t.loops, c.loops);
        }
    }
}

// The playing time of the real songs as HivelyTracker's own replayer
// counts its frames until the song ends; within one row of it (a backward
// jump ends the song as its row begins there).
TEST(HivelyTrackerCorpus, PlayingTimesAsTheReplayerCountsThem) {
    SONDRIX_REQUIRE_CORPUS(dir);
    const std::string songs = dir + "/../corpus2/hivelytracker/";
    struct Song {
        const char* file;
        double seconds;
        int channels;
    } known[] = {
        {"chiprolled.hvl", 219.52, 6},
        {"doobrey_gubbins.hvl", 142.08, 11},
        {"drainage_proble.hvl", 168.64, 7},
        {"illuminated.hvl", 57.60, 6},
        {"karma.ahx", 194.56, 4},
        {"moderate_sellotaping.hvl", 88.32, 4},
        {"sliding_away.hvl", 82.88, 4},
        {"sunspots.hvl", 45.98, 4},
        {"syphus-Afterstorm.hvl", 165.12, 4},
        {"there_you_are.hvl", 92.16, 4},
        {"waiting_for_a_message.hvl", 46.08, 4},
        {"yoake_no_myoujou.hvl", 161.28, 4},
    };
    for (const Song& s : known) {
        std::vector<uint8_t> bytes = read_file(songs + s.file);
        if (bytes.empty()) GTEST_SKIP() << "no ../shared/corpus2 beside the project: skipped";
        SCOPED_TRACE(s.file);
        auto e = examine_bytes(bytes);
        ASSERT_TRUE(e->kind == Kind::ahx || e->kind == Kind::hively_tracker);
        expect_sane_record(*e, *e->kind);
        PlayingTime t = time_of(bytes);
        ASSERT_TRUE(t.available());
        EXPECT_NEAR(t.seconds, s.seconds, std::max(1.0, s.seconds / 100));
    }
}

} // namespace
} // namespace sondrix::test
