// Playing times of crafted modules, one per timing rule, against times
// worked out by hand: a row lasts speed * 2.5 / tempo seconds, 0.12 s at
// the default speed 6 and tempo 125, 7.68 s for a 64-row pattern.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "formats/format.h"
#include "formats/song_decoders.h"
#include "tests/song_fixtures.h"

namespace sondrix::test {
namespace {

// Protracker effects: B jump, D break, E6 loop, EE delay, F speed/tempo.
TEST(PlayingTime, ProtrackerRules) {
    expect_times({
        {"two plain patterns", protracker_module({0, 1}, {}), 15.36},
        {"speed 3 from row 32", protracker_module({0}, {{0, 32, 1, 0xF, 3}}),
         32 * 0.12 + 32 * 0.06},
        {"tempo 150 on row 0", protracker_module({0}, {{0, 0, 2, 0xF, 150}}), 6.4},
        {"break to row 32 of the next pattern", protracker_module({0, 1}, {{0, 0, 0, 0xD, 0x32}}),
         33 * 0.12},
        {"jump back to the start", protracker_module({0, 1}, {{1, 63, 3, 0xB, 0}}), 15.36, true},
        {"jump and break on one row",
         protracker_module({0, 1, 2}, {{0, 0, 0, 0xB, 2}, {0, 0, 1, 0xD, 0x60}}), 0.12 + 4 * 0.12},
        {"pattern loop three more times",
         protracker_module({0}, {{0, 0, 0, 0xE, 0x60}, {0, 3, 0, 0xE, 0x63}}), (16 + 60) * 0.12},
        {"loop back to row 0 without a start", protracker_module({0}, {{0, 1, 0, 0xE, 0x61}}),
         (4 + 62) * 0.12},
        {"pattern delay of 2 rows", protracker_module({0}, {{0, 0, 0, 0xE, 0xE2}}),
         63 * 0.12 + 3 * 0.12},
        {"speed 0 stops the song", protracker_module({0, 1}, {{0, 9, 0, 0xF, 0}}), 10 * 0.12},
        {"restart position 1", protracker_module({0, 1, 2}, {}, 1), 3 * 7.68, true},
        {"ProTracker's 127 is no restart", protracker_module({0, 1}, {}, 127), 15.36},
        {"an empty order list", protracker_module({}, {}), 0},
    });
}

// Scream Tracker 3: speed and tempo from the header, the 254 and 255
// order markers, C in decimal digits, and the S extended commands.
TEST(PlayingTime, ScreamTracker3Rules) {
    constexpr uint8_t A = 1, B = 2, C = 3, S = 19, T = 20;
    expect_times({
        {"header speed 3, tempo 150", scream_tracker_3_module({0}, 1, {}, 3, 150), 3.2},
        {"order 254 skipped, 255 ends", scream_tracker_3_module({0, 254, 1, 255, 2}, 3, {}), 15.36},
        {"speed A03 mid-pattern", scream_tracker_3_module({0}, 1, {{0, 32, 0, A, 3}}),
         32 * 0.12 + 32 * 0.06},
        {"tempo T96 on row 0", scream_tracker_3_module({0}, 1, {{0, 0, 0, T, 0x96}}), 6.4},
        {"A00 changes nothing", scream_tracker_3_module({0}, 1, {{0, 0, 0, A, 0}}), 7.68},
        {"break C32 to row 32", scream_tracker_3_module({0, 1}, 2, {{0, 0, 0, C, 0x32}}),
         33 * 0.12},
        {"jump B01 onto a marker goes on after it",
         scream_tracker_3_module({0, 254, 1}, 2, {{0, 63, 0, B, 1}}), 2 * 7.68},
        {"jump B00 back loops", scream_tracker_3_module({0, 1}, 2, {{1, 63, 0, B, 0}}), 2 * 7.68,
         true},
        {"loop SB2 on row 3",
         scream_tracker_3_module({0}, 1, {{0, 0, 1, S, 0xB0}, {0, 3, 1, S, 0xB2}}),
         (12 + 60) * 0.12},
        {"row delay SE1", scream_tracker_3_module({0}, 1, {{0, 5, 0, S, 0xE1}}), 65 * 0.12},
        {"only markers", scream_tracker_3_module({254, 255}, 1, {}), 0},
    });
}

// Impulse Tracker: row counts per pattern, C in hex, tempo slides, the
// tick delay S6x, and a loop start that moves past a finished loop.
TEST(PlayingTime, ImpulseTrackerRules) {
    constexpr uint8_t B = 2, C = 3, S = 19, T = 20;
    const double slide_up_row =
        2.5 / 125 + 2.5 * (1.0 / 126 + 1.0 / 127 + 1.0 / 128 + 1.0 / 129 + 1.0 / 130);
    expect_times({
        {"a 32-row pattern", impulse_tracker_module({0}, {32}, {}), 3.84},
        {"break C20 to row 32 in hex",
         impulse_tracker_module({0, 1}, {64, 64}, {{0, 0, 0, C, 0x20}}), 33 * 0.12},
        {"tempo slide up T11 on row 0", impulse_tracker_module({0}, {64}, {{0, 0, 0, T, 0x11}}),
         slide_up_row + 63 * 15.0 / 130},
        {"T00 repeats the slide",
         impulse_tracker_module({0}, {2}, {{0, 0, 0, T, 0x11}, {0, 1, 0, T, 0}}),
         slide_up_row + 2.5 / 130 +
             2.5 * (1.0 / 131 + 1.0 / 132 + 1.0 / 133 + 1.0 / 134 + 1.0 / 135)},
        {"tick delay S62", impulse_tracker_module({0}, {64}, {{0, 0, 0, S, 0x62}}),
         0.16 + 63 * 0.12},
        {"second loop starts after the first",
         impulse_tracker_module({0}, {8}, {{0, 1, 0, S, 0xB1}, {0, 3, 0, S, 0xB1}}),
         (2 + 2 + 2 + 2 + 4) * 0.12},
        {"jump back loops", impulse_tracker_module({0, 1}, {16, 16}, {{1, 15, 0, B, 0}}), 3.84,
         true},
        {"order 255 ends at once", impulse_tracker_module({255, 0}, {64}, {}), 0},
    });
}

// FastTracker 2: speed and BPM from the header, the restart position, row
// counts per pattern, and orders that name no pattern.
TEST(PlayingTime, FastTracker2Rules) {
    expect_times({
        {"header speed 3, BPM 150", fasttracker_2_module({0}, {64}, {}, 0, 3, 150), 3.2},
        {"a 16-row pattern", fasttracker_2_module({0}, {16}, {}), 1.92},
        {"restart position 1", fasttracker_2_module({0, 1}, {16, 16}, {}, 1), 3.84, true},
        {"F08 then F7D", fasttracker_2_module({0}, {4}, {{0, 1, 0, 0xF, 8}, {0, 2, 1, 0xF, 0x7D}}),
         0.12 + 3 * 0.16},
        {"E62 loop, EE1 delay",
         fasttracker_2_module({0}, {4},
                              {{0, 0, 0, 0xE, 0x60}, {0, 1, 0, 0xE, 0x62}, {0, 3, 1, 0xE, 0xE1}}),
         6 * 0.12 + 2 * 0.12 + 0.12},
        {"an order past the patterns plays nothing", fasttracker_2_module({0, 9, 0}, {16}, {}),
         3.84},
        {"version 0x0102: instruments first, one byte of rows",
         fasttracker_2_module({0}, {16}, {{0, 8, 0, 0xF, 3}}, 0, 6, 125, 0x0102),
         8 * 0.12 + 8 * 0.06},
    });
}

// Composer 669: a speed and a break row per pattern, the speed command 5.
// Its timer runs at 78 BPM: a row of speed s lasts s * 2.5 / 78 seconds.
TEST(PlayingTime, Composer669Rules) {
    auto module = [](uint8_t speed_command) {
        Bytes b(497 + 2 * 1536);
        b.text(0, "if").u8(110, 0).u8(111, 2);
        b.fill(113, 128, 255).u8(113, 0).u8(114, 1);
        b.u8(241, 3).u8(242, 6);   // speeds
        b.u8(369, 31).u8(370, 63); // last rows
        b.fill(497, 2 * 1536, 0xFF);
        b.u8(497 + 1536 + 2, speed_command); // pattern 1, row 0, channel 0
        return b.data;
    };
    const double row = 2.5 / 78;
    expect_times({
        {"own speed and length per pattern", module(0xFF), 32 * 3 * row + 64 * 6 * row},
        {"speed command 5", module(0x52), 32 * 3 * row + 64 * 2 * row},
    });
}

// MultiTracker patterns name a track per channel; Poly Tracker packs its
// rows. Both take Protracker's effects.
TEST(PlayingTime, MultiTrackerAndPolyTrackerRules) {
    Bytes mtm(66 + 128 + 192 + 64);
    mtm.text(0, "MTM").u8(3, 0x10).u16le(24, 1).u8(26, 0).u8(27, 1).u8(32, 64).u8(33, 4);
    const size_t track = 66 + 128;
    mtm.u8(track + 1, 0x0F).u8(track + 2, 3); // row 0: F03
    mtm.u8(track + 63 * 3 + 1, 0x0B);         // row 63: B00
    mtm.u16le(track + 192 + 2, 1);            // channel 1 plays track 1
    Bytes ptm(608);
    ptm.text(0, "poly song").u8(28, 0x1A).u16le(29, 0x0203);
    ptm.u16le(32, 2).u16le(36, 1).u16le(38, 4).text(44, "PTMF");
    ptm.u8(96, 0).u8(97, 0).u16le(352, 608 / 16);
    ptm.u8(608, 0x41).u8(609, 0x0F).u8(610, 3).fill(611, 64, 0); // row 0: F03 on channel 1
    expect_times({
        {"MultiTracker track with F03, then B00 back", mtm.data, 64 * 0.06, true},
        {"Poly Tracker F03 on row 0, twice", ptm.data, 2 * 64 * 0.06},
    });
}

// MED and OctaMED: blocks of any line count, the tempo modes (a timer
// rate where 33 is 125 BPM, SoundTracker's speeds 1 to 10, the 8-channel
// rates, beats of some lines), 09 ticks per line, F00 to the next block,
// FFE the end, and from MMD1 on 1D break, 1E line delay, 16 loop.
TEST(PlayingTime, MedRules) {
    const double vblank_row = 6 * 2.5 / (6.0 * 1773447 / 14500 / 6);
    expect_times({
        {"MMD0 two blocks", med_module('0', {0, 1}, {64, 64}, {}), 15.36},
        {"MMD1 a block of 32 lines", med_module('1', {0}, {32}, {}), 3.84},
        {"MMD2 a section's play sequence", med_module('2', {0, 0x8001, 1}, {16, 16}, {}), 3.84},
        {"09 ticks per line 3 from line 32", med_module('0', {0}, {64}, {{0, 32, 1, 0x09, 3}}),
         32 * 0.12 + 32 * 0.06},
        {"F00 goes to the next block", med_module('0', {0, 1}, {64, 64}, {{0, 9, 0, 0xF, 0}}),
         10 * 0.12 + 7.68},
        {"FFE ends the song", med_module('1', {0, 1}, {64, 64}, {{0, 9, 0, 0xF, 0xFE}}), 10 * 0.12},
        {"timer tempo F42 is 250 BPM", med_module('0', {0}, {64}, {{0, 0, 0, 0xF, 66}}), 3.84},
        {"tempo 6 is SoundTracker's speed", med_module('0', {0}, {64}, {}, {6}), 64 * vblank_row},
        {"8 lines a beat at 125 BPM", med_module('1', {0}, {64}, {}, {125, 0, 0x20 | 7}), 3.84},
        {"8-channel tempo 1", med_module('0', {0}, {64}, {}, {1, 0x40}), 64 * 6 * 2.5 / 179},
        {"1E02 plays a line twice more", med_module('1', {0}, {64}, {{0, 0, 0, 0x1E, 2}}),
         66 * 0.12},
        {"1D10 breaks to line 16", med_module('1', {0, 1}, {64, 64}, {{0, 0, 0, 0x1D, 0x10}}),
         49 * 0.12},
        {"16 loops lines 0 to 3 twice more",
         med_module('1', {0}, {64}, {{0, 0, 0, 0x16, 0}, {0, 3, 0, 0x16, 2}}), 72 * 0.12},
        {"0B jumps back", med_module('0', {0, 1}, {64, 64}, {{1, 63, 0, 0xB, 0}}), 15.36, true},
        {"a position naming no block plays nothing", med_module('0', {0, 7, 1}, {64, 64}, {}),
         15.36},
    });
}

// Digitrakker: speed and tempo from the information chunk, row counts per
// pattern, 7 tempo, F speed and D break in decimal digits in either
// effect column,
// B jump and the restart position.
TEST(PlayingTime, DigitrakkerRules) {
    expect_times({
        {"speed 3, tempo 150", digitrakker_module({0}, {64}, {}, 0, 3, 150), 3.2},
        {"a 32-row pattern", digitrakker_module({0}, {32}, {}), 3.84},
        {"7 tempo 150 on row 0", digitrakker_module({0}, {64}, {{0, 0, 1, 0x07, 150}}), 6.4},
        {"F speed 3 in the second column", digitrakker_module({0}, {64}, {{0, 32, 2, 0xF0, 3}}),
         32 * 0.12 + 32 * 0.06},
        {"D16 breaks to row 16", digitrakker_module({0, 1}, {64, 64}, {{0, 0, 0, 0x0D, 0x16}}),
         49 * 0.12},
        {"B jump back", digitrakker_module({0, 1}, {16, 16}, {{1, 15, 0, 0x0B, 0}}), 3.84, true},
        {"restart at order 1", digitrakker_module({0, 1}, {16, 16}, {}, 1), 3.84, true},
        {"an order past the patterns", digitrakker_module({0, 4, 0}, {16}, {}), 3.84},
    });
}

// Farandole Composer: a row lasts tempo / 32 seconds; a pattern's break
// byte ends it two rows later; F sets the tempo; the song goes on at its
// loop position.
TEST(PlayingTime, FarandoleRules) {
    expect_times({
        {"tempo 4, two patterns", farandole_module({0, 1}, {{}, {}}, {}), 16.0, true},
        {"break byte 30: 32 rows", farandole_module({0}, {{64, 30}}, {}), 4.0, true},
        {"F2 on row 32", farandole_module({0}, {{}}, {{0, 32, 5, 0xF2, 0}}), 6.0, true},
        {"tempo 8 from the header", farandole_module({0}, {{16}}, {}, 8), 4.0, true},
        {"a pattern of no bytes plays nothing", farandole_module({0, 1, 2}, {{}, {0}, {}}, {}),
         16.0, true},
    });
}

// Ultra Tracker: two effects per cell, F speed up to 0x2F and tempo
// above, F00 both defaults, D break in decimal digits, B the balance.
TEST(PlayingTime, UltraTrackerRules) {
    expect_times({
        {"two patterns", ultra_tracker_module({0, 1}, 2, {}), 15.36},
        {"F03 from row 32", ultra_tracker_module({0}, 1, {{0, 32, 1, 0x0F, 3}}),
         32 * 0.12 + 32 * 0.06},
        {"F96 in the high nibble is tempo 150",
         ultra_tracker_module({0}, 1, {{0, 0, 3, 0xF0, 0x96}}), 6.4},
        {"F00 sets both defaults",
         ultra_tracker_module({0}, 1, {{0, 0, 0, 0x0F, 3}, {0, 32, 0, 0x0F, 0}}),
         32 * 0.06 + 32 * 0.12},
        {"D16 breaks to row 16", ultra_tracker_module({0, 1}, 2, {{0, 0, 0, 0x0D, 0x16}}),
         49 * 0.12},
        {"B is no jump", ultra_tracker_module({0, 1}, 2, {{1, 63, 0, 0x0B, 0}}), 15.36},
    });
}

// Oktalyzer: the speed chunk, S (28) speed, P (25) jump, pattern row
// counts; the tempo stays 125.
TEST(PlayingTime, OktalyzerRules) {
    expect_times({
        {"speed 3", oktalyzer_module({0}, {64}, {}, 3), 3.84},
        {"a 16-row pattern", oktalyzer_module({0, 0}, {16}, {}), 3.84},
        {"S3 from row 32", oktalyzer_module({0}, {64}, {{0, 32, 2, 28, 3}}), 32 * 0.12 + 32 * 0.06},
        {"P0 jumps back", oktalyzer_module({0, 1}, {64, 64}, {{1, 63, 0, 25, 0}}), 15.36, true},
        {"an order past the patterns", oktalyzer_module({0, 3, 0}, {64}, {}), 15.36},
    });
}

// Cut files of the other kinds: the rows read whole are walked, the song
// is marked incomplete.
TEST(PlayingTime, CutSongsOfOtherKinds) {
    std::vector<uint8_t> med = med_module('0', {0, 1}, {64, 64}, {});
    med.resize(med.size() - 32 * 4 * 3);
    std::vector<uint8_t> okt = oktalyzer_module({0}, {64}, {});
    okt.resize(okt.size() - 32 * 4 * 4);
    std::vector<uint8_t> ult = ultra_tracker_module({0}, 1, {{0, 8, 0, 0x0F, 3}});
    ult.resize(ult.size() - 7);
    // 200 blocks that all point to one block of 3200 lines: read once.
    Bytes overlapping(med_module('1', {0}, {3200}, {}));
    const size_t song = 52;
    uint32_t only_block = get_u32be(overlapping.data.data() + 840);
    size_t array = overlapping.size();
    overlapping.u16be(song + 504, 200).u16be(song + 506, 200).u32be(16, uint32_t(array));
    for (uint8_t n = 0; n < 200; ++n) {
        overlapping.u8(song + 508 + n, n);
        overlapping.u32be(array + 4 * n, only_block);
    }
    expect_times({
        {"MED cut after 32 lines of its second block", med, 7.68 + 32 * 0.12, false, true},
        {"Oktalyzer cut after 32 rows", okt, 3.84, false, true},
        {"Ultra Tracker cut in its last channel", ult, 8 * 0.12 + 56 * 0.06, false, true},
        {"MED blocks overlapping each other", overlapping.data, 3200 * 0.12, false, true},
    });
}

// Cut files give what could be walked, marked incomplete; hostile loops
// end at the bound of rows walked.
TEST(PlayingTime, CutAndHostileSongs) {
    std::vector<uint8_t> mod = protracker_module({0, 1}, {});
    mod.resize(1084 + 1024 + 512);
    std::vector<uint8_t> it = impulse_tracker_module({0, 1}, {64, 64}, {{1, 0, 0, 20, 0x96}});
    it.resize(it.size() - 40);
    expect_times({
        {"Protracker cut after 32 rows of its second pattern", mod, 7.68 + 32 * 0.12, false, true},
        {"Impulse Tracker cut after 24 rows of its second pattern", it, 7.68 + 24 * 0.1, false,
         true},
    });

    // Sixty-four nested loops of 15 repeats each would take 16^64 rows.
    std::vector<Cell> nested;
    for (uint8_t channel = 0; channel < 64; ++channel) {
        nested.push_back({0, 0, channel, 19, 0xB0});
        nested.push_back({0, uint8_t(channel + 1), channel, 19, 0xBF});
    }
    PlayingTime t = time_of(impulse_tracker_module({0}, {64}, nested));
    EXPECT_TRUE(t.incomplete);
    EXPECT_GT(t.seconds, 0);

    // Counts and pointers at their largest: every walk ends with the file.
    Bytes largest_s3m(scream_tracker_3_module({0, 1}, 2, {}));
    largest_s3m.u16le(32, 0xFFFF).u16le(36, 0xFFFF);
    Bytes largest_it(impulse_tracker_module({0}, {64}, {}));
    largest_it.u16le(32, 0xFFFF).u16le(38, 0xFFFF);
    largest_it.u16le(193, 0xFFFF).u16le(195, 0xFFFF); // pattern 0: longest, most rows
    Bytes largest_xm(fasttracker_2_module({0}, {64}, {}));
    largest_xm.u16le(70, 0xFFFF).u32le(60 + 276, 0xFFFFFFFF);
    Bytes largest_mod(protracker_module({0}, {}));
    largest_mod.fill(952, 128, 0xFF);
    for (const Bytes& b : {largest_s3m, largest_it, largest_xm, largest_mod}) {
        PlayingTime hostile = time_of(b.data);
        EXPECT_TRUE(hostile.available());
        EXPECT_TRUE(std::isfinite(hostile.seconds));
    }

    // An order table cut by the end of the file gives the orders it holds
    // and no more: bytes past the end once read as patterns at random.
    Bytes cut_orders(fasttracker_2_module({0}, {64}, {}));
    cut_orders.u16le(64, 200).u16le(70, 200);
    cut_orders.data.resize(80 + 3);
    OpenFile cut_file(std::make_unique<MemorySource>(cut_orders.data));
    ModuleInfo unused_info;
    std::optional<Song> cut_song =
        format_of(Kind::fasttracker_2).decode_song(cut_file.stream, unused_info);
    ASSERT_TRUE(cut_song);
    EXPECT_TRUE(cut_song->cut);
    EXPECT_EQ(cut_song->orders.size(), 3u);

    // A song that names no version the decoder knows has no time.
    std::vector<uint8_t> old_xm = fasttracker_2_module({0}, {64}, {});
    old_xm[58] = 0x01;
    EXPECT_FALSE(time_of(old_xm).available());
}

// Orders the first song never reaches start songs of their own; a song that
// runs into rows another has played ends there.
TEST(PlayingTime, EachUnreachedOrderStartsASong) {
    Song song;
    song.patterns.resize(2);
    song.patterns[1].add(63, 0, Timing::position_jump, 0);
    song.orders = {{OrderType::play, 0}, {OrderType::end, 0}, {OrderType::skip, 0},
                   {OrderType::play, 0}, {OrderType::end, 0}, {OrderType::play, 1}};
    std::vector<SongStart> songs = walk_songs(song);
    ASSERT_EQ(songs.size(), 3u);
    EXPECT_EQ(songs[0].first_order, 0u);
    EXPECT_NEAR(songs[0].time.seconds, 7.68, 1e-9);
    EXPECT_EQ(songs[1].first_order, 3u);
    EXPECT_NEAR(songs[1].time.seconds, 7.68, 1e-9);
    EXPECT_EQ(songs[2].first_order, 5u);
    EXPECT_NEAR(songs[2].time.seconds, 7.68, 1e-9);
    EXPECT_TRUE(songs[2].time.loops);
    EXPECT_NEAR(walk_song(song).seconds, songs[0].time.seconds, 1e-9);
}

// The songs of a file share one budget of rows: once it is spent no
// further song is looked for, so that a file of thousands of orders whose
// songs each run long cannot make the search last.
TEST(PlayingTime, SongsShareOneBudgetOfRows) {
    Song song;
    song.patterns.resize(1);
    for (int i = 0; i < 4; ++i) {
        song.orders.push_back({OrderType::play, 0});
        song.orders.push_back({OrderType::end, 0});
    }
    EXPECT_EQ(walk_songs(song).size(), 4u);
    EXPECT_EQ(walk_songs(song, 64).size(), 1u);
    EXPECT_EQ(walk_songs(song, 65).size(), 2u);
}

} // namespace
} // namespace sondrix::test
