// Scream Tracker 2, Scream Tracker 3 and STMIK 0.2: song lengths, channel
// counts and where the names are found.
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tests/handler_fixtures.h"
#include "tests/song_fixtures.h"
#include "tests/test_support.h"

namespace sondrix::test {
namespace {

// --- Scream Tracker 2 ----------------------------------------------------

// Header mark, 31 sample records of 32 bytes from 48 (names first), the
// 64-byte order list at 1040.
Bytes stm_module(const std::vector<uint8_t>& orders) {
    // The sizes make the regions meet: record 31 starts at 48 + 30 * 32 = 1008 and ends at 1040,
    // where the order list begins. The 16 bytes past the list's 64 let a test notice a count that
    // runs on beyond the list.
    Bytes b(1040 + 64 + 16);
    b.text(0, "stm song").u8(28, 0x1A).u8(29, 2);
    b.text(48, "kick.smp").text(48 + 30 * 32, "last.smp");
    // 99 is the lowest value that ends the list, so filling all 64 places first ends a short list
    // right after the orders a test gives. The caller must pass at most 64 orders, since the loop
    // below does not check.
    b.fill(1040, 64, 99);
    for (size_t i = 0; i < orders.size(); ++i) b.u8(1040 + i, orders[i]);
    return b;
}

// The cases pin both sides of the limit: 98 still counts, while 99, 200 and 255 end the list. In
// {98, 0, 255, 1} the 1 after the end mark is not counted, which gives 2. Sixty-four 98s have no
// end mark at all, so there the size of the list must stop the count.
TEST(ScreamTracker2, CountsOrdersUpToTheFirstAbove98) {
    struct Case {
        std::vector<uint8_t> orders;
        int length;
    } cases[] = {
        {{0, 1, 2, 99}, 3},
        {{98, 0, 255, 1}, 2},
        {{200}, 0},
        {std::vector<uint8_t>(64, 98), 64},
    };
    for (const Case& c : cases) {
        auto e = examine_bytes(stm_module(c.orders).data);
        ASSERT_EQ(e->kind, Kind::scream_tracker_2);
        EXPECT_EQ(e->info.current_descriptor.song_length, c.length);
        EXPECT_STREQ(e->info.song_length_text, (std::to_string(c.length) + " Patterns").c_str());
    }
}

// The names run down the left column first. 31 names need 16 rows, so the left side holds 1 to 16
// and the right side starts at 17, which puts name 31 in right row 14.
TEST(ScreamTracker2, ListsThe31SampleNames) {
    auto e = examine_bytes(stm_module({0}).data);
    EXPECT_EQ(std::string(e->info.song_name), "stm song");
    EXPECT_EQ(e->info.current_descriptor.channel_count, 4);
    EXPECT_EQ(e->info.name_row_count, 16);
    EXPECT_EQ(left_cell(*e, 0), "  1  kick.smp");
    EXPECT_EQ(right_cell(*e, 14), " 31  last.smp");
}

TEST(ScreamTracker2, OrderListCutByTheEndOfTheFile) {
    Bytes b = stm_module({0, 1, 2, 3});
    // The orders start at 1040, so a file of 1042 bytes keeps two of them, 0 and 1, and loses
    // every end mark. The count has to stop at the end of the file.
    b.data.resize(1042);
    auto e = examine_bytes(b.data);
    ASSERT_EQ(e->kind, Kind::scream_tracker_2);
    EXPECT_EQ(e->info.current_descriptor.song_length, 2);
}

// --- Scream Tracker 1.10 ------------------------------------------------

// ST2's head with version 1.10, the sub-header's counts at 32, the
// instrument records (32 bytes, a 13-byte name first) after the bytes it
// skips, then its orders.
struct Sts {
    // The defaults give a module that is accepted as it stands, so a test states just the field it
    // changes. The orders end in 99, which makes the default length 3 although the list has four
    // entries.
    uint16_t instruments = 3;
    uint16_t skip = 0;
    std::vector<uint8_t> orders = {0, 1, 0, 99};
};

Bytes sts_module(const Sts& m) {
    // The records move with the skip and the orders move with both the skip and the instrument
    // count. With the defaults the records start at 48 and the orders at 48 + 3 * 32 = 144.
    size_t records = 48 + m.skip;
    size_t orders = records + 32 * m.instruments;
    Bytes b(orders + m.orders.size() + 1024);
    b.text(0, "sts song").text(20, "PCSTV1.0").u8(28, 0x1A).u8(29, 1).u8(30, 1).u8(31, 10);
    // The order count written here includes any 99 in the list, so a reader has two limits to
    // respect: this count and the first 99.
    b.u16le(32, m.instruments).u16le(34, static_cast<uint16_t>(m.orders.size())).u16le(36, 2);
    b.u8(40, 50).u8(41, 4).u16le(42, 64).u16le(46, m.skip);
    for (uint16_t i = 0; i < m.instruments; ++i)
        b.text(records + 32 * i, "instr" + std::to_string(i + 1) + ".jv");
    for (size_t i = 0; i < m.orders.size(); ++i) b.u8(orders + i, m.orders[i]);
    return b;
}

// The length ends at whichever comes first, the stored order count or a 99. {5, 6} has no 99 and
// gives 2 from the count; {98, 99, 0} gives 1 although the count says 3. The skip of 100 moves
// both records and orders, so finding "instr1.jv" there shows that it is applied to the names too.
// 32 instruments is the highest count accepted; the next test has 33 refused.
TEST(ScreamTracker1, ReadsTheSubHeadersCountsAndSkip) {
    struct Case {
        Sts module;
        int length;
        int names;
    } cases[] = {
        {{}, 3, 3},
        {{.instruments = 32}, 3, 32},
        {{.instruments = 0, .orders = {5, 6}}, 2, 0},
        {{.skip = 100, .orders = {98, 99, 0}}, 1, 3},
        {{.orders = {}}, 0, 3},
    };
    for (const Case& c : cases) {
        auto e = examine_bytes(sts_module(c.module).data);
        ASSERT_EQ(e->kind, Kind::scream_tracker_1);
        EXPECT_EQ(std::string(e->info.song_name), "sts song");
        EXPECT_STREQ(e->info.current_descriptor.type_name, "Scream Tracker 1.10");
        EXPECT_EQ(e->info.current_descriptor.channel_count, 4);
        EXPECT_EQ(e->info.current_descriptor.song_length, c.length);
        ASSERT_EQ(e->info.names.name_count(), c.names);
        if (c.names > 0) {
            EXPECT_EQ(left_cell(*e, 0), "  1  instr1.jv");
        }
    }
}

// Each case changes one property of a module that is otherwise accepted, so the result can be put
// down to that property. An empty kind means that no other format claims the file either.
TEST(ScreamTracker1, HeaderRulesDecide) {
    // A fresh module is built on every call, so no change leaks from one case into the next. The
    // 257 orders need both bytes of the count: the high byte becomes 1 here, and the low byte goes
    // from 4 to 1 in the case itself, making 0x0101.
    auto with = [](size_t at, uint8_t v) {
        Bytes b = sts_module({});
        b.u8(at, v);
        return b;
    };
    Bytes scrm = sts_module({});
    // Offset 60 lies inside the first instrument record, which starts at 48, so the rest of the
    // header still reads as version 1.10. The mark must win over those fields.
    scrm.text(60, "SCRM");
    struct Case {
        const char* label;
        Bytes bytes;
        std::optional<Kind> kind;
    } cases[] = {
        {"end of text 2, as early files have", with(28, 2), Kind::scream_tracker_1},
        {"a tag of no text", with(21, 0x90), std::nullopt},
        {"another end of text", with(28, 0x1B), std::nullopt},
        {"file type 3", with(29, 3), std::nullopt},
        {"version 1.11", with(31, 11), std::nullopt},
        {"33 instruments", with(32, 33), std::nullopt},
        {"257 orders", with(35, 1).u8(34, 1), std::nullopt},
        {"eight channels", with(41, 8), std::nullopt},
        {"32-row patterns", with(42, 32), std::nullopt},
        {"STMIK's mark", scrm, Kind::stmik},
        // A 1.10 module (type 2) is what the Scream Tracker 2 test always took.
        {"file type 2", with(29, 2), Kind::scream_tracker_2},
    };
    for (const Case& c : cases) EXPECT_EQ(examine_bytes(c.bytes.data)->kind, c.kind) << c.label;
}

// Two patterns of lone empty entries after the orders {0, 1}, but for the
// effects given (pattern, row, effect, parameter), and the header's tempo.
struct StsEffect {
    // The effect is placed in the first channel of the given row; the other three channels stay
    // empty.
    int pattern, row;
    uint8_t effect, param;
};
Bytes sts_song(uint8_t tempo, const std::vector<StsEffect>& effects) {
    Bytes b = sts_module({.orders = {0, 1, 99}});
    b.u8(40, tempo);
    // Cutting the builder's spare bytes puts the patterns directly behind the three orders, at 48
    // + 96 + 3 = 147. This holds for the default three instruments and no skip; changing those
    // defaults means changing this size.
    b.data.resize(48 + 3 * 32 + 3);
    for (int pattern = 0; pattern < 2; ++pattern)
        for (int row = 0; row < 64; ++row)
            for (int channel = 0; channel < 4; ++channel) {
                auto e = std::find_if(effects.begin(), effects.end(), [&](const StsEffect& x) {
                    return channel == 0 && x.pattern == pattern && x.row == row;
                });
                // An empty entry takes one byte and an entry with an effect takes four, so a
                // pattern without effects is 64 * 4 = 256 bytes long. The cut in the playing time
                // test counts on that.
                if (e == effects.end()) {
                    b.data.push_back(251);
                } else {
                    b.data.insert(b.data.end(), {255, 0, e->effect, e->param});
                }
            }
    return b;
}

// The tempo byte splits in decimal: tens are the speed in ticks per row, units the factor that
// lowers the BPM. A tick lasts 2.5 / BPM seconds, 0.02 at 125, so byte 60 gives 128 rows * 6 *
// 0.02 = 15.36 s. Byte 9 has speed 0, which is timed as one tick per row. The break in row 31
// leaves 32 + 64 = 96 rows, so its parameter 20 does not move the starting row. The jump back ends
// the time after one pass.
TEST(ScreamTracker1, PlayingTimeFollowsTheTempoByte) {
    struct Case {
        const char* label;
        uint8_t tempo;
        std::vector<StsEffect> effects;
        double seconds;
    } cases[] = {
        {"speed 6 at 125 BPM", 60, {}, 128 * 6 * 0.02},
        {"speed 5 at 125 BPM", 50, {}, 128 * 5 * 0.02},
        {"A96: speed 9, its factor 6 making 123 BPM", 60, {{0, 0, 1, 96}}, 128 * 9 * 2.5 / 123},
        {"speed 1, factor 9: 55 BPM", 19, {}, 128 * 2.5 / 55},
        {"a negative divisor: the lowest BPM", 9, {}, 128 * 2.5 / 20},
        {"A00 changes nothing", 60, {{0, 0, 1, 0}}, 128 * 6 * 0.02},
        {"a break goes on at the next pattern", 60, {{0, 31, 3, 20}}, 96 * 6 * 0.02},
        {"a jump back loops", 60, {{1, 63, 2, 0}}, 128 * 6 * 0.02},
    };
    for (const Case& c : cases) {
        PlayingTime t = time_of(sts_song(c.tempo, c.effects).data);
        ASSERT_TRUE(t.available()) << c.label;
        EXPECT_NEAR(t.seconds, c.seconds, 0.001) << c.label;
    }
    Bytes cut = sts_song(60, {});
    // The second pattern is 256 bytes; this keeps four of them, one full row. So 64 + 1 = 65 rows
    // are timed, 7.8 s, and the result is marked incomplete while still being available.
    cut.data.resize(cut.data.size() - 64 * 4 + 4);
    PlayingTime t = time_of(cut.data);
    EXPECT_TRUE(t.incomplete);
    EXPECT_NEAR(t.seconds, 65 * 6 * 0.02, 0.001);
}

TEST(ScreamTracker1, TrackerFromTheTag) {
    auto tagged = [](std::string_view tag) {
        Bytes b = sts_module({});
        // Clearing all eight bytes first keeps the default tag from showing through, which matters
        // for the empty tag. That one still counts as Scream Tracker 1.10, while an unknown tag
        // leaves the tracker empty and not guessed.
        b.fill(20, 8, 0).text(20, tag);
        return facts_of(b.data);
    };
    EXPECT_EQ(tagged("PCSTV1.0").tracker, "Scream Tracker 1.10");
    EXPECT_EQ(tagged("").tracker, "Scream Tracker 1.10");
    EXPECT_EQ(tagged("SWavePro").tracker, "SoundWave Pro");
    EXPECT_EQ(tagged("SOMEONE!").tracker, "");
    EXPECT_EQ(tagged("PCSTV1.0").format_version, "1.10");
}

TEST(ScreamTracker1, HostileCountsStayInTheFile) {
    Bytes b = sts_module({.instruments = 32, .skip = 0xFFFF});
    // The skip puts the records at 48 + 65535 = 65583 and the orders 1024 bytes later. Cut to 200
    // bytes, the file contains neither, yet its header still satisfies the format test, so the
    // kind stays and the length is 0.
    b.data.resize(200);
    examine_prefixes(b.data, "skip past the end");
    auto e = examine_bytes(b.data);
    ASSERT_EQ(e->kind, Kind::scream_tracker_1);
    EXPECT_EQ(e->info.current_descriptor.song_length, 0);
}

// --- Scream Tracker 3 ----------------------------------------------------

struct S3m {
    std::vector<uint8_t> orders;
    // This is kept apart from the number of pointers so that a test can make the two disagree.
    uint16_t instrument_count = 0;
    std::vector<uint16_t> pointers; // paragraphs of the instrument headers
    std::vector<uint8_t> channels = std::vector<uint8_t>(32, 255);
};

Bytes s3m_module(const S3m& m) {
    // Just the fixed header is allocated; the writes for orders, table and names lie beyond it and
    // extend the buffer. The file therefore ends with the furthest thing written.
    Bytes b(96);
    b.text(0, "s3m song").u8(28, 0x1A).u8(29, 16).text(44, "SCRM");
    b.u16le(32, static_cast<uint16_t>(m.orders.size())).u16le(34, m.instrument_count);
    for (size_t i = 0; i < m.channels.size(); ++i) b.u8(64 + i, m.channels[i]);
    for (size_t i = 0; i < m.orders.size(); ++i) b.u8(96 + i, m.orders[i]);
    size_t table = 96 + m.orders.size();
    for (size_t i = 0; i < m.pointers.size(); ++i) {
        b.u16le(table + 2 * i, m.pointers[i]);
        // Pointers count in units of 16 bytes, so 10 puts the name at 10 * 16 + 48 = 208. A
        // pointer of 0 would put it at 48, inside the file header, so no name is written for it.
        if (m.pointers[i] != 0)
            b.text(m.pointers[i] * 16u + 48, "instrument " + std::to_string(i + 1));
    }
    return b;
}

// In {0, 254, 1, 255, 2} the 254 is passed over, and the 2 behind the 255 is not reached, which
// gives 2. The last case has no 255, so the order count in the header ends the list at 6.
TEST(ScreamTracker3, OrderListSkips254AndEndsAt255) {
    struct Case {
        std::vector<uint8_t> orders;
        int length;
    } cases[] = {
        {{0, 254, 1, 255, 2}, 2},
        {{}, 0},
        {{254, 254, 254}, 0},
        {{0, 1, 2, 3, 4, 5}, 6},
    };
    for (const Case& c : cases) {
        S3m m;
        m.orders = c.orders;
        auto e = examine_bytes(s3m_module(m).data);
        ASSERT_EQ(e->kind, Kind::scream_tracker_3);
        EXPECT_EQ(e->info.current_descriptor.song_length, c.length);
    }
}

TEST(ScreamTracker3, CountsEveryChannelNotMarked255) {
    S3m m;
    for (uint8_t i = 0; i < 16; ++i) m.channels[i] = i;
    EXPECT_EQ(examine_bytes(s3m_module(m).data)->info.current_descriptor.channel_count, 16);
    // Entries 16 to 19 stay 255, so the expected 17 also shows that used entries are counted, not
    // the position of the last one, which would give 21.
    m.channels[20] = 0x90; // disabled, still a channel of the file
    EXPECT_EQ(examine_bytes(s3m_module(m).data)->info.current_descriptor.channel_count, 17);
}

TEST(ScreamTracker3, NamesLie48BytesIntoTheInstrumentHeaders) {
    S3m m;
    m.orders = {0, 1};
    m.instrument_count = 3;
    // The third header lies between the other two in the file. Numbering must follow the pointer
    // table and not the file offsets.
    m.pointers = {10, 20, 15};
    auto e = examine_bytes(s3m_module(m).data);
    ASSERT_EQ(e->kind, Kind::scream_tracker_3);
    EXPECT_EQ(e->info.names.name_count(), 3);
    EXPECT_EQ(std::string(e->info.song_name), "s3m song");
    EXPECT_EQ(e->info.name_row_count, 2);
    EXPECT_EQ(left_cell(*e, 0), "  1  instrument 1");
    EXPECT_EQ(left_cell(*e, 1), "  2  instrument 2");
    EXPECT_EQ(right_cell(*e, 0), "  3  instrument 3");
}

TEST(ScreamTracker3, InstrumentCountTakesItsLow8Bits) {
    S3m m;
    // 260 is 0x0104, so four names are listed. A fifth pointer is present to show that it is left
    // out.
    m.instrument_count = 260;
    m.pointers = {10, 12, 14, 16, 18};
    auto e = examine_bytes(s3m_module(m).data);
    EXPECT_EQ(e->info.names.name_count(), 4);
    EXPECT_EQ(right_cell(*e, 1), "  4  instrument 4");
}

TEST(ScreamTracker3, PointerOfZeroOrPastTheEndGivesAnEmptyName) {
    S3m m;
    m.instrument_count = 3;
    m.pointers = {0, 10, 0xFFFF};
    Bytes b = s3m_module(m);
    // The pointer 0xFFFF made the builder write a name at 1048608. Cutting back to 228 bytes puts
    // that name outside the file but keeps the whole of "instrument 2" at 208. Empty names still
    // take their numbered places, so the later ones do not move up.
    b.data.resize(10 * 16 + 48 + 20);
    auto e = examine_bytes(b.data);
    EXPECT_EQ(left_cell(*e, 0), "  1  ");
    EXPECT_EQ(left_cell(*e, 1), "  2  instrument 2");
    EXPECT_EQ(right_cell(*e, 0), "  3  ");
}

TEST(ScreamTracker3, PointerTableCutByTheEndOfTheFile) {
    S3m m;
    m.orders = {0};
    m.instrument_count = 40;
    m.pointers = {10};
    Bytes b = s3m_module(m);
    // The table starts at 97, behind the single order. Even the complete first pointer leads to
    // byte 160, past the new end of 100. All 40 names stay in the list as empty entries, filling
    // 20 rows.
    b.data.resize(96 + 1 + 3); // the first pointer and half of the second
    auto e = examine_bytes(b.data);
    ASSERT_EQ(e->kind, Kind::scream_tracker_3);
    EXPECT_EQ(e->info.names.name_count(), 40);
    EXPECT_EQ(e->info.name_row_count, 20);
    EXPECT_EQ(left_cell(*e, 1), "  2  ");
}

// --- STMIK 0.2 -----------------------------------------------------------

// Header with "SCRM" at 60; the sample pointer table at paragraph 8 leads
// to the first sample header at paragraph 10.
Bytes stx_module(uint16_t samples, uint16_t orders) {
    Bytes b(10 * 16 + 3 * 80);
    b.text(0, "stx song").text(60, "SCRM");
    b.u16le(34, 8).u16le(50, samples).u16le(52, orders);
    // Just the first table entry is filled in. The other two names can be found solely by stepping
    // 80 bytes from the first header, from 208 to 288 and 368. Three names are written whatever
    // sample count is passed.
    b.u16le(8 * 16, 10);
    for (uint16_t i = 0; i < 3; ++i)
        b.text(10 * 16 + 48 + 80 * i, "sample " + std::to_string(i + 1));
    return b;
}

// An order count of 0 gives -1: the subtraction is not held at zero, so code that uses the length
// must expect a negative value.
TEST(Stmik, SongLengthIsTheOrderCountLessOne) {
    struct Case {
        uint16_t orders;
        int length;
    } cases[] = {{1, 0}, {23, 22}, {0, -1}};
    for (const Case& c : cases) {
        auto e = examine_bytes(stx_module(3, c.orders).data);
        ASSERT_EQ(e->kind, Kind::stmik);
        EXPECT_EQ(e->info.current_descriptor.song_length, c.length);
    }
}

TEST(Stmik, NamesFollowTheFirstSampleHeader) {
    auto e = examine_bytes(stx_module(3, 2).data);
    ASSERT_EQ(e->info.names.samples.size(), 3u);
    EXPECT_EQ(e->info.names.samples[2].text, "sample 3");
    EXPECT_EQ(std::string(e->info.song_name), "stx song");
    EXPECT_EQ(e->info.current_descriptor.channel_count, 4);
    EXPECT_EQ(e->info.name_row_count, 2);
    EXPECT_EQ(left_cell(*e, 0), "  1  sample 1");
    EXPECT_EQ(left_cell(*e, 1), "  2  sample 2");
    EXPECT_EQ(right_cell(*e, 0), "  3  sample 3");
}

TEST(Stmik, SampleCountTakesItsLow8Bits) {
    // 0x0102 is 258, whose low byte is 2, so the third name in the file is not listed.
    auto e = examine_bytes(stx_module(0x0102, 2).data);
    EXPECT_EQ(e->info.names.name_count(), 2);
}

TEST(Stmik, PointerTablePastTheEndGivesEmptyNames) {
    Bytes b = stx_module(3, 2);
    // Paragraph 0x4000 is byte 262144, far beyond this file of 400 bytes. The sample count is
    // still read from the header, so three entries exist, all without text.
    b.u16le(34, 0x4000);
    auto e = examine_bytes(b.data);
    ASSERT_EQ(e->kind, Kind::stmik);
    ASSERT_EQ(e->info.names.samples.size(), 3u);
    EXPECT_EQ(e->info.names.samples[0].text, "");
    EXPECT_EQ(e->info.name_row_count, 2);
    EXPECT_EQ(left_cell(*e, 0), "  1  ");
}

// --- Corpus --------------------------------------------------------------

TEST(ScreamTrackerCorpus, EveryFileOfTheThreeKindsStaysWithinTheirCounts) {
    SONDRIX_REQUIRE_CORPUS(dir);
    for (Kind kind : {Kind::scream_tracker_2, Kind::scream_tracker_3, Kind::stmik}) {
        std::vector<std::string> files = corpus_files_of_kind(dir, kind);
        // Without this check a kind with no files would pass, as the loop below would have nothing
        // to test.
        EXPECT_FALSE(files.empty()) << "kind " << kind_id(kind);
        for (const std::string& path : files) {
            SCOPED_TRACE(path);
            auto e = examine_bytes(read_file(path));
            // There is no lower limit, because an STMIK file without orders has length -1. The
            // channel limit of 32 is the size of Scream Tracker 3's channel table.
            EXPECT_LE(e->info.current_descriptor.song_length, 256);
            EXPECT_LE(e->info.current_descriptor.channel_count, 32);
        }
    }
}

TEST(ScreamTrackerCorpus, SpotChecks) {
    SONDRIX_REQUIRE_CORPUS(dir);
    {
        // 17 orders below 99, then 99s.
        auto e = examine_bytes(read_file(dir + "/libxmp-test-data/m_jimmy.stm"));
        EXPECT_EQ(std::string(e->info.song_name), "jimmy");
        EXPECT_EQ(e->info.current_descriptor.song_length, 17);
        EXPECT_EQ(left_cell(*e, 0), "  1  coolbass.342");
    }
    {
        // Orders 00 FE FF 01 00 FF; channels 00 9F 01 9F, then FF.
        auto e = examine_bytes(read_file(dir + "/src-libopenmpt/test.s3m"));
        // The FE is skipped and the first FF ends the list, so the 01 and 00 behind it do not
        // count. 9F differs from 255, so both of those channels count and the total is 4.
        EXPECT_EQ(e->info.current_descriptor.song_length, 1);
        EXPECT_EQ(e->info.current_descriptor.channel_count, 4);
        EXPECT_EQ(e->info.names.name_count(), 4);
        EXPECT_EQ(left_cell(*e, 0), "  1  Sample_1__________________X");
        EXPECT_EQ(left_cell(*e, 1), "  2  Empty");
        EXPECT_EQ(right_cell(*e, 0), "  3  Stereo / 16-Bit");
        EXPECT_EQ(right_cell(*e, 1), "  4  adlib");
    }
    {
        // 17 samples and 23 orders at 50; the first sample header at
        // paragraph 0x14 of the table at paragraph 7.
        auto e = examine_bytes(read_file(dir + "/libxmp-test-data/m_FutureBrain.stx"));
        EXPECT_EQ(std::string(e->info.song_name), "Future Brain");
        EXPECT_EQ(e->info.current_descriptor.song_length, 22);
        EXPECT_EQ(e->info.names.name_count(), 17);
        EXPECT_EQ(left_cell(*e, 0), "  1  synth26.fbr");
        // A sample without a name keeps its row and number, so the third sample still shows as 3.
        EXPECT_EQ(left_cell(*e, 1), "  2  ");
        EXPECT_EQ(left_cell(*e, 2), "  3  bassdrum.fbr");
    }
}

} // namespace
} // namespace sondrix::test
