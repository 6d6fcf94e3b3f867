// MikMod: the corpus holds no file of this kind, so the files are built
// here: versions 1 and 2 with one list of named entries, version 5 with
// instruments that own samples.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/handler_fixtures.h"

namespace sondrix::test {
namespace {

// The file stores the number of samples in one byte, so an instrument here can have at most 255.
struct UniInstrument {
    std::string name;
    std::vector<std::string> samples;
};

// The builder writes whatever the lists hold, whichever version is set. A test must fill only the
// list that belongs to its version, or the file contains records its version does not have.
struct UniSong {
    char version = '2';
    uint8_t channels = 6;
    uint16_t song_length = 23;
    std::string name = "Uni Song";
    std::string composer = "Uni Composer";
    std::string comment;                    // versions 2 and 5
    std::vector<std::string> entries;       // versions 1 and 2
    std::vector<UniInstrument> instruments; // version 5
};

// A string is a 16-bit little-endian length followed by its characters. The reader must step over
// that exact length to find what comes next.
void put_string(Bytes& f, const std::string& s) {
    f.add_u16le(uint16_t(s.size())).add(s);
}

// Only the header has a fixed size. After it each record starts where the previous string ended,
// so one misread length shifts all later names.
Bytes mikmod(const UniSong& song) {
    Bytes f;
    f.add("UN0").add_u8(uint8_t(song.version)).add_u8(song.channels).add_u16le(song.song_length);
    f.add_u16le(9).add_u16le(54); // patterns, tracks
    f.add_u16le(uint16_t(song.entries.size())).add_u16le(uint16_t(song.instruments.size()));
    const bool v5 = song.version == '5';
    // Padding counts from what has been written so far, so the header ends at 306 or 303 even if
    // fields are added above.
    f.add_zeros((v5 ? 306 : 303) - f.size()); // rest of the header
    put_string(f, song.name);
    put_string(f, song.composer);
    // Version 1 has no comment field at all. In the other versions an empty comment still leaves a
    // length of 0 in the file.
    if (song.version != '1') put_string(f, song.comment);
    for (const std::string& entry : song.entries) {
        f.add_zeros(18);
        put_string(f, entry);
    }
    // The sample count comes before the instrument's name, and the samples follow their own
    // instrument directly instead of forming a separate list.
    for (const UniInstrument& ins : song.instruments) {
        f.add_u8(uint8_t(ins.samples.size())).add_zeros(208);
        put_string(f, ins.name);
        for (const std::string& sample : ins.samples) {
            f.add_zeros(19);
            put_string(f, sample);
        }
    }
    // Bytes after the last name, so that a walk that goes too far picks up visible text.
    f.add("sample data");
    return f;
}

TEST(MikMod, Version1HasNoCommentAndOneListOfNames) {
    UniSong song;
    song.version = '1';
    song.entries = {"kick", "snare", "hihat"};
    auto e = examine_bytes(mikmod(song).data);
    ASSERT_EQ(e->kind, Kind::mikmod);
    const FormatDescriptor& d = e->info.current_descriptor;
    EXPECT_EQ(d.channel_count, 6);
    EXPECT_EQ(d.song_length, 23);
    EXPECT_EQ(e->info.names.name_count(), 3);
    EXPECT_EQ(e->info.names.form, ListForm::one_list);
    EXPECT_STREQ(e->info.song_name, "Uni Song");
    EXPECT_EQ(e->locator.offset, 0u);
    ASSERT_EQ(e->info.name_row_count, 2);
    EXPECT_EQ(left_cell(*e, 0), "  1  kick");
    EXPECT_EQ(left_cell(*e, 1), "  2  snare");
    EXPECT_EQ(right_cell(*e, 0), "  3  hihat");
}

// The comment's lines are divided by a carriage return.
TEST(MikMod, Version2CommentIsTheSongMessage) {
    UniSong song;
    song.comment = "first line\rsecond line";
    song.entries = {"lead"};
    auto e = examine_bytes(mikmod(song).data);
    ASSERT_EQ(e->message.size(), 2u);
    EXPECT_EQ(e->message[0], "first line");
    EXPECT_EQ(e->message[1], "second line");
    EXPECT_EQ(left_cell(*e, 0), "  1  lead");

    song.comment.clear(); // a length of 0: the entry follows the length field
    e = examine_bytes(mikmod(song).data);
    EXPECT_EQ(e->locator.offset, 0u);
    EXPECT_EQ(left_cell(*e, 0), "  1  lead");
}

// An instrument takes one row per sample but at least one: 2 + 1 + 1 = 4 rows. Sample numbers
// start again at 1 for each instrument, and "Empty" has a blank right cell.
TEST(MikMod, Version5ListsInstrumentsWithTheirSamples) {
    UniSong song;
    song.version = '5';
    song.name = "Version Five";
    song.comment = "hello";
    song.instruments = {{"Strings", {"str lo", "str hi"}}, {"Empty", {}}, {"Drum", {"bd"}}};
    auto e = examine_bytes(mikmod(song).data);
    const FormatDescriptor& d = e->info.current_descriptor;
    EXPECT_EQ(e->info.names.form, ListForm::two_lists);
    // The header's 306 bytes plus the two bytes of the name's length.
    EXPECT_EQ(d.song_name_offset, 308u);
    EXPECT_STREQ(e->info.song_name, "Version Five");
    EXPECT_EQ(e->info.names.name_count(), 3);
    EXPECT_EQ(e->info.names.sample_count(), 3);
    ASSERT_EQ(e->info.name_row_count, 4);
    EXPECT_EQ(left_cell(*e, 0), "  1  Strings");
    EXPECT_EQ(right_cell(*e, 0), "  1  str lo");
    EXPECT_EQ(right_cell(*e, 1), "  2  str hi");
    EXPECT_EQ(left_cell(*e, 2), "  2  Empty");
    EXPECT_EQ(right_cell(*e, 2), "");
    EXPECT_EQ(left_cell(*e, 3), "  3  Drum");
    EXPECT_EQ(right_cell(*e, 3), "  1  bd");
    ASSERT_EQ(e->message.size(), 1u);
    EXPECT_EQ(e->message[0], "hello");
}

// The cell shows 35 characters, but "after" is found only if the walk steps over the full stored
// length.
TEST(MikMod, OverlongNamesAreShownCutAndWalkedWhole) {
    // 300 and 256 characters: a one-byte length would give 44 and 0.
    for (size_t length : {300u, 256u}) {
        UniSong song;
        song.entries = {std::string(length, 'L'), "after"};
        auto e = examine_bytes(mikmod(song).data);
        EXPECT_EQ(left_cell(*e, 0), "  1  " + std::string(35, 'L')) << length;
        EXPECT_EQ(right_cell(*e, 0), "  2  after") << length;
    }
}

// 16 instruments with 20 samples each make 320 samples, of which 255 are recorded. Twelve
// instruments fill rows 0 to 239, so I13 starts at row 240, and its 15th sample in row 254 is the
// last one recorded.
TEST(MikMod, Version5SampleTotalsBeyond255NeverOverrun) {
    UniSong song;
    song.version = '5';
    for (int i = 0; i < 16; ++i)
        song.instruments.push_back(
            {"I" + std::to_string(i + 1), std::vector<std::string>(20, "s")});
    auto e = examine_bytes(mikmod(song).data);
    EXPECT_EQ(e->info.names.sample_count(), 255);
    EXPECT_EQ(left_cell(*e, 240), " 13  I13");
    EXPECT_EQ(right_cell(*e, 254), " 15  s");
    // The instruments after the last recorded sample keep a row each, as
    // far as the list goes.
    EXPECT_EQ(e->info.name_row_count, name_list_rows);
    EXPECT_EQ(left_cell(*e, 255), " 14  I14");
    for (int r = 0; r < name_list_rows; ++r)
        EXPECT_EQ(right_cell(*e, r).find("Corrupted"), std::string::npos) << r;
}

// The prefixes end inside headers, length fields and names alike. The name of 70 characters adds
// cuts beyond the part that is shown.
TEST(MikMod, EveryTruncatedCopyGivesASaneRecord) {
    UniSong v2;
    v2.comment = "a comment";
    v2.entries = {"one", "two", std::string(70, 'x')};
    examine_prefixes(mikmod(v2).data);
    UniSong v5;
    v5.version = '5';
    v5.instruments = {{"A", {"a1", "a2"}}, {"B", {}}, {"C", {"c1"}}};
    examine_prefixes(mikmod(v5).data);
}

} // namespace
} // namespace sondrix::test
