// Velvet Studio: the corpus holds no file of this kind, so the files are
// built here the way the tracker lays them out.
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "tests/handler_fixtures.h"

namespace sondrix::test {
namespace {

struct AmsSample {
    std::string name;
    uint32_t length = 1000; // 0: no sample header follows
};

// An instrument with no samples is written as its name and a zero count; its envelope points are
// then left out.
struct AmsInstrument {
    std::string name;
    std::vector<AmsSample> samples;
    // The number of points in each of the three envelopes. Different values give the envelopes
    // different lengths, which a walk with a fixed step would miss.
    std::array<uint8_t, 3> envelope_points = {2, 0, 5};
};

// The defaults describe a song without instruments. The name and composer lengths are stored in
// one byte, so they can be at most 255 characters.
struct AmsSong {
    std::string name = "Velvet Song";
    uint8_t channels = 12;
    uint16_t positions = 37;
    std::vector<AmsInstrument> instruments;
    std::string composer = "Velvet Composer";
    std::string description; // stored as given
    // Written as it stands and not derived from the description, so a test that changes the text
    // must set this too.
    uint32_t unpacked_length = 0;
    uint8_t packing = 1;            // third extra byte of the description head
    uint32_t packed_size_field = 0; // 0: the real size
};

// Writes the fields strictly one after another. Nearly every part has a variable length and no
// offset table exists, so a reader finds the description only by walking all that comes before it.
Bytes velvet(const AmsSong& song) {
    Bytes f;
    f.add("AMShdr").add_u8(0x1A).add_u8(uint8_t(song.name.size())).add(song.name);
    f.add_u16le(0x0202); // version
    f.add_u8(uint8_t(song.instruments.size())).add_u16le(3).add_u16le(song.positions);
    f.add_u16le(125).add_u8(6).add_u8(song.channels).add_u8(0).add_u8(64).add_u16le(0);
    for (const AmsInstrument& ins : song.instruments) {
        f.add_u8(uint8_t(ins.name.size())).add(ins.name).add_u8(uint8_t(ins.samples.size()));
        // Nothing more is stored for an instrument without samples. Writing the map here would put
        // the following instrument out of step.
        if (ins.samples.empty()) continue;
        f.add_zeros(120); // note-to-sample map
        for (uint8_t points : ins.envelope_points) {
            // An envelope takes five bytes, the last of them the point count, and three bytes per
            // point. The counts 2, 0 and 5 give 11, 5 and 20 bytes.
            f.add_u8(1).add_u8(0).add_u8(0).add_u8(0).add_u8(points);
            for (int p = 0; p < points; ++p) f.add_u8(0x11).add_u8(0x22).add_u8(0x33);
        }
        f.add_zeros(5);
        for (const AmsSample& s : ins.samples) {
            f.add_u8(uint8_t(s.name.size())).add(s.name).add_u32le(s.length);
            // A sample of length 0 ends after its length field; others have 16 more bytes.
            if (s.length != 0) f.add_zeros(16);
        }
    }
    f.add_u8(uint8_t(song.composer.size())).add(song.composer);
    // All 32 channel names are written, whatever song.channels says.
    for (int c = 0; c < 32; ++c) {
        std::string name = "Channel " + std::to_string(c + 1);
        f.add_u8(uint8_t(name.size())).add(name);
    }
    // The stored size includes the 11 bytes of the head itself: two 32-bit fields and three single
    // bytes. A description of 4 bytes is stored as 15.
    uint32_t stored = song.packed_size_field != 0 ? song.packed_size_field
                                                  : uint32_t(11 + song.description.size());
    f.add_u32le(stored).add_u32le(song.unpacked_length).add_u8(0).add_u8(0).add_u8(song.packing);
    f.add(song.description);
    f.add("pattern data follows"); // bytes behind the description
    return f;
}

// Covers the uneven cases in one song: a sample with no header, an instrument with no samples
// between two that have some, and envelopes of 0 to 12 points.
AmsSong typical_song() {
    AmsSong song;
    song.instruments = {
        {"Piano", {{"Piano C-4", 5000}, {"Piano loop", 0}}, {2, 0, 5}},
        {"Silent", {}, {0, 0, 0}},
        {"Bass", {{"Bass A-2", 300}}, {1, 12, 3}},
    };
    // The bytes 0xFF, 'A', 5 unpack to five letters A and 'B' stands for itself, giving "AAAAAB":
    // 4 bytes packed, 6 unpacked.
    song.description = std::string("\xFF\x41\x05\x42", 4);
    song.unpacked_length = 6;
    return song;
}

TEST(VelvetStudio, WalksInstrumentsEnvelopesAndSamplesToTheGroupedLists) {
    auto e = examine_bytes(velvet(typical_song()).data);
    ASSERT_EQ(e->kind, Kind::velvet_studio);
    const FormatDescriptor& d = e->info.current_descriptor;
    EXPECT_STREQ(e->info.song_name, "Velvet Song");
    EXPECT_EQ(d.channel_count, 12);
    EXPECT_EQ(d.song_length, 37);
    EXPECT_EQ(e->info.names.name_count(), 3);
    EXPECT_EQ(e->info.names.sample_count(), 3);
    // Piano takes two rows, Silent one and Bass one. An instrument's further samples leave the
    // left cell empty.
    ASSERT_EQ(e->info.name_row_count, 4);
    // The instrument without samples takes one row and nothing of its
    // map or envelopes: the walk stays in step for the one after it.
    EXPECT_EQ(left_cell(*e, 0), "  1  Piano");
    EXPECT_EQ(right_cell(*e, 0), "  1  Piano C-4");
    EXPECT_EQ(left_cell(*e, 1), "");
    EXPECT_EQ(right_cell(*e, 1), "  2  Piano loop");
    EXPECT_EQ(left_cell(*e, 2), "  2  Silent");
    EXPECT_EQ(right_cell(*e, 2), "");
    EXPECT_EQ(left_cell(*e, 3), "  3  Bass");
    EXPECT_EQ(right_cell(*e, 3), "  1  Bass A-2");
    EXPECT_EQ(e->info.song_length_text, std::string("37 Patterns"));
}

TEST(VelvetStudio, UnpacksThePackedDescription) {
    auto e = examine_bytes(velvet(typical_song()).data);
    EXPECT_EQ(e->locator.packed, 1);
    // The stored 15 less the 11 bytes of the head.
    EXPECT_EQ(e->locator.packed_size, 4u);
    EXPECT_EQ(e->locator.length, 6u);
    EXPECT_EQ(e->locator.line_width, 73);
    ASSERT_EQ(e->message.size(), 1u);
    EXPECT_EQ(e->message[0], "AAAAAB");
}

// The 30 words make 200 characters, so more than one line is needed.
TEST(VelvetStudio, PlainDescriptionIsCutIntoLinesOf73) {
    AmsSong song = typical_song();
    std::string text;
    for (int w = 0; w < 30; ++w) text += "word" + std::to_string(w) + " ";
    song.description = text;
    song.unpacked_length = uint32_t(text.size());
    song.packing = 0;
    auto e = examine_bytes(velvet(song).data);
    EXPECT_EQ(e->locator.packed, 0);
    ASSERT_GE(e->message.size(), 2u);
    std::string joined;
    for (const std::string& line : e->message) {
        EXPECT_LE(line.size(), 73u);
        // A cut falls on a blank, which is dropped. Putting one blank back after each line must
        // restore the text.
        joined += line + " ";
    }
    EXPECT_EQ(joined.substr(0, text.size()), text);
}

TEST(VelvetStudio, PackedSizeOfTheHeadAloneOrLessGivesNothingToUnpack) {
    // With 11 nothing is left after the head. With 5 an unsigned subtraction of 11 would wrap to a
    // huge size, so the result must be held at 0.
    for (uint32_t stored : {11u, 5u}) {
        AmsSong song = typical_song();
        song.packed_size_field = stored;
        auto e = examine_bytes(velvet(song).data);
        EXPECT_EQ(e->locator.packed_size, 0u) << stored;
        EXPECT_NE(e->locator.offset, 0u);
    }
}

TEST(VelvetStudio, EmptyDescriptionIsStillAMessage) {
    AmsSong song = typical_song();
    song.description.clear();
    song.unpacked_length = 0;
    auto e = examine_bytes(velvet(song).data);
    EXPECT_NE(e->locator.offset, 0u);
    // The message exists but has no text, which shows as one empty line.
    ASSERT_EQ(e->message.size(), 1u);
    EXPECT_EQ(e->message[0], "");
}

TEST(VelvetStudio, ManySamplesStopAtWhatTheTablesHoldAndNeverClaimMore) {
    // 20 samples in one instrument: more than a 16-per-instrument share.
    AmsSong song;
    AmsInstrument big{"Big", {}, {0, 0, 0}};
    // Length 0 keeps the samples free of headers, so 20 names follow closely.
    for (int s = 0; s < 20; ++s) big.samples.push_back({"s" + std::to_string(s + 1), 0});
    song.instruments = {big};
    auto e = examine_bytes(velvet(song).data);
    EXPECT_EQ(e->info.names.sample_count(), 20);
    ASSERT_EQ(e->info.name_row_count, 20);
    EXPECT_EQ(right_cell(*e, 19), " 20  s20");

    // 300 samples in all: 255 are recorded, none shown as corrupted, and
    // the description behind them is still found.
    AmsSong many = typical_song();
    many.instruments.clear();
    for (int i = 0; i < 3; ++i) {
        AmsInstrument ins{"I" + std::to_string(i + 1), {}, {0, 0, 0}};
        for (int s = 0; s < 100; ++s) ins.samples.push_back({"x", 10});
        many.instruments.push_back(ins);
    }
    e = examine_bytes(velvet(many).data);
    // Two full instruments and 55 samples of the third make 255, which is why the last row is
    // numbered 55.
    EXPECT_EQ(e->info.names.sample_count(), 255);
    EXPECT_EQ(e->info.name_row_count, 255);
    EXPECT_EQ(left_cell(*e, 200), "  3  I3");
    EXPECT_EQ(right_cell(*e, 254), " 55  x");
    for (int r = 0; r < name_list_rows; ++r)
        EXPECT_EQ(right_cell(*e, r).find("Corrupted"), std::string::npos) << r;
    // The samples past the 255th are not recorded but must still be walked over, or the
    // description would be looked for too early.
    ASSERT_EQ(e->message.size(), 1u);
    EXPECT_EQ(e->message[0], "AAAAAB");
}

TEST(VelvetStudio, EveryTruncatedCopyGivesASaneRecord) {
    AmsSong song = typical_song();
    song.name = std::string(60, 'N'); // longer than the song name field
    // The cuts fall inside names, envelopes, sample headers and the description in turn.
    examine_prefixes(velvet(song).data);
}

} // namespace
} // namespace sondrix::test
