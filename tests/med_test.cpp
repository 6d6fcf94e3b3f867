// MED/OctaMED: crafted files for the links between the big-endian
// structures, and the corpus files read against their bytes.
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "tests/handler_fixtures.h"

namespace sondrix::test {
namespace {

// The parts lie at fixed places with gaps between them. The annotation and the song name have 100
// bytes each before the next part begins; the instruments come last, so their number and entry
// size can grow freely.
constexpr size_t song_at = 52;
constexpr size_t expansion_at = 1000;
constexpr size_t annotation_at = 1100;
constexpr size_t instruments_at = 1300;
constexpr size_t song_name_at = 1200;

// What a test wants in the crafted file. The defaults give a valid four-channel song with a name,
// no instruments and an empty annotation, so a test sets just the fields it is about.
struct MedSong {
    bool expansion = true;
    uint16_t song_length = 12;
    // Bit 0x40 turns on eight-channel mode; without it the splits have no effect.
    uint8_t flags = 0;
    std::array<uint8_t, 4> splits = {0, 0, 0, 0};
    std::string annotation;
    // The marker is all ones and not 0, because a stored length of 0 is itself a case under test.
    uint32_t annotation_length = 0xFFFFFFFF; // all ones: the text's size
    std::vector<std::string> instruments;
    uint16_t entry_size = 42;
    // False stores a zero link but still writes the entries and their count, so the link alone
    // must decide that there are no names.
    bool instrument_offset = true;
    std::string song_name = "MED Song";
    uint32_t song_name_length = 0xFFFFFFFF; // all ones: the name's size plus its zero
};

Bytes med(const MedSong& m) {
    Bytes b;
    b.text(0, "MMD1").u32be(8, song_at);
    b.u16be(song_at + 506, m.song_length).u8(song_at + 767, m.flags);
    // A zero link means no expansion structure; the names, annotation and splits in the MedSong
    // are then not written at all.
    b.u32be(32, m.expansion ? expansion_at : 0);
    if (m.expansion) {
        size_t x = expansion_at;
        b.u32be(x + 12, annotation_at);
        b.u32be(x + 16, m.annotation_length != 0xFFFFFFFF ? m.annotation_length
                                                          : uint32_t(m.annotation.size()));
        b.text(annotation_at, m.annotation);
        b.u32be(x + 20, m.instrument_offset ? instruments_at : 0);
        b.u16be(x + 24, uint16_t(m.instruments.size())).u16be(x + 26, m.entry_size);
        // Entries are entry_size bytes apart, so a longer name would be partly overwritten by the
        // next one.
        for (size_t i = 0; i < m.instruments.size(); ++i)
            b.text(instruments_at + i * m.entry_size, m.instruments[i]);
        for (size_t c = 0; c < 4; ++c) b.u8(x + 36 + c, m.splits[c]);
        b.u32be(x + 44, song_name_at);
        b.u32be(x + 48, m.song_name_length != 0xFFFFFFFF ? m.song_name_length
                                                         : uint32_t(m.song_name.size() + 1));
        b.text(song_name_at, m.song_name);
    }
    // The padding completes the last instrument entry, which was written only as far as its text:
    // "five" takes 4 bytes of a 64-byte entry.
    b.fill(b.size(), 64, 0);
    return b;
}

TEST(Med, FollowsTheLinksToNamesSongNameAndAnnotation) {
    MedSong m;
    m.instruments = {"Bass", "Lead", "Drums"};
    // A hex escape takes in every hex digit after it. The text goes on with "s", which is none; a
    // second line starting with "a" to "f" or a digit would change the byte.
    m.annotation = "made with OctaMED\xA9second line";
    auto e = examine_bytes(med(m).data);
    ASSERT_EQ(e->kind, Kind::med);
    const FormatDescriptor& d = e->info.current_descriptor;
    EXPECT_EQ(d.song_length, 12);
    EXPECT_EQ(d.channel_count, 4);
    EXPECT_EQ(e->info.names.name_count(), 3);
    EXPECT_STREQ(e->info.song_name, "MED Song");
    // The list fills the left column first: three names need two rows, and the third lands at the
    // top right.
    ASSERT_EQ(e->info.name_row_count, 2);
    EXPECT_EQ(left_cell(*e, 0), "  1  Bass");
    EXPECT_EQ(left_cell(*e, 1), "  2  Lead");
    EXPECT_EQ(right_cell(*e, 0), "  3  Drums");
    EXPECT_EQ(e->locator.line_end, 0xA9);
    ASSERT_EQ(e->message.size(), 2u);
    EXPECT_EQ(e->message[0], "made with OctaMED");
    EXPECT_EQ(e->message[1], "second line");
}

TEST(Med, WithoutExpansionStructureTheSignatureIsTheSongName) {
    MedSong m;
    m.expansion = false;
    auto e = examine_bytes(med(m).data);
    EXPECT_EQ(e->info.current_descriptor.channel_count, 4);
    EXPECT_EQ(e->info.names.name_count(), 0);
    EXPECT_EQ(e->info.name_row_count, 0);
    EXPECT_STREQ(e->info.song_name, "MMD1");
    EXPECT_EQ(e->locator.offset, 0u);
}

TEST(Med, SplitChannelsCountOnlyInEightChannelMode) {
    struct Case {
        uint8_t flags;
        std::array<uint8_t, 4> splits;
        int channels;
    };
    // In eight-channel mode each split byte with its top bit set takes one channel away: two of
    // them give 8 - 2 = 6. 0x7F lacks that bit and does not count, and 0xBF is every flag except
    // 0x40, so it stays at 4.
    for (const Case& c :
         {Case{0x40, {0x80, 0x80, 0x00, 0x00}, 6}, Case{0x40, {0x00, 0x00, 0x00, 0x00}, 8},
          Case{0x40, {0xFF, 0x80, 0x80, 0x81}, 4}, Case{0x40, {0x7F, 0x01, 0x00, 0x00}, 8},
          Case{0x00, {0x80, 0x80, 0x80, 0x80}, 4}, Case{0xBF, {0x80, 0x00, 0x00, 0x00}, 4}}) {
        MedSong m;
        m.flags = c.flags;
        m.splits = c.splits;
        auto e = examine_bytes(med(m).data);
        EXPECT_EQ(e->info.current_descriptor.channel_count, c.channels)
            << int(c.flags) << " " << int(c.splits[0]);
    }
}

TEST(Med, SongNameIsCutTo36) {
    MedSong m;
    m.song_name = std::string(50, 'S');
    // The stored length exceeds even the 50 characters present, so the limit of 36 has to come
    // from the reader.
    m.song_name_length = 100;
    auto e = examine_bytes(med(m).data);
    EXPECT_EQ(e->info.current_descriptor.song_name_length, 36u);
    EXPECT_EQ(std::string(e->info.song_name), std::string(36, 'S'));
}

TEST(Med, InstrumentEntriesFollowTheirSize) {
    MedSong m;
    m.entry_size = 64;
    m.instruments = {"one", "two", "three", "four", "five"};
    auto e = examine_bytes(med(m).data);
    ASSERT_EQ(e->info.names.samples.size(), 5u);
    // The fourth entry starts at 1300 + 3 * 64 = 1492; a fixed step of 42 would miss it.
    EXPECT_EQ(e->info.names.samples[3].text, "four");
    EXPECT_EQ(left_cell(*e, 0), "  1  one");
    EXPECT_EQ(left_cell(*e, 2), "  3  three");
    EXPECT_EQ(right_cell(*e, 1), "  5  five");

    m.instrument_offset = false; // no instrument information at all
    e = examine_bytes(med(m).data);
    EXPECT_EQ(e->info.names.name_count(), 0);
    EXPECT_EQ(e->info.name_row_count, 0);
}

TEST(Med, AnnotationOfLengthZeroIsNoMessage) {
    MedSong m;
    m.annotation = "text that is not counted";
    m.annotation_length = 0;
    auto e = examine_bytes(med(m).data);
    // The link and the text are both there, but a zero length leaves the locator at offset 0, as
    // if there were no message.
    EXPECT_EQ(e->locator.offset, 0u);
    EXPECT_EQ(e->locator.line_end, 13);
}

TEST(Med, LinksPastTheEndOfTheFileGiveEmptyFields) {
    Bytes b = med(MedSong{});
    // In 32-bit arithmetic the flags' address, 0xFFFFFF00 + 767, would wrap to 511, inside the
    // file, and give 4 channels. The 0 expected below shows that nothing was read.
    b.u32be(8, 0xFFFFFF00u);                 // song structure far away
    b.u32be(expansion_at + 44, 0x7FFFFFFFu); // song name far away
    // The second entry, 42 bytes on, would wrap to offset 26 in 32 bits.
    b.u32be(expansion_at + 20, 0xFFFFFFF0u); // instrument entries far away
    b.u16be(expansion_at + 24, 300);         // low 8 bits: 44 entries
    auto e = examine_bytes(b.data);
    EXPECT_EQ(e->info.current_descriptor.song_length, 0);
    EXPECT_EQ(e->info.current_descriptor.channel_count, 0);
    EXPECT_EQ(e->info.names.name_count(), 44);
    EXPECT_STREQ(e->info.song_name, "");
    // Entries beyond 4 GiB do not wrap round into the file's header.
    ASSERT_EQ(e->info.name_row_count, 22);
    // Five characters are the number in three columns and two spaces, so every name is empty.
    for (int r = 0; r < 22; ++r) {
        EXPECT_EQ(left_cell(*e, r).size(), 5u) << r;
        EXPECT_EQ(right_cell(*e, r).size(), 5u) << r;
    }
}

TEST(Med, CorpusFilesHaveFourToEightChannels) {
    SONDRIX_REQUIRE_CORPUS(corpus);
    auto files = corpus_files_of_kind(corpus, Kind::med);
    // Without this, an empty list would pass with nothing checked.
    ASSERT_FALSE(files.empty());
    for (const std::string& path : files) {
        SCOPED_TRACE(path);
        auto e = examine_bytes(read_file(path));
        int channels = e->info.current_descriptor.channel_count;
        // A count of 0 is what a song structure out of reach gives, so it is allowed for damaged
        // files.
        EXPECT_TRUE(channels == 0 || (channels >= 4 && channels <= 8)) << channels;
    }
}

TEST(Med, CorpusSpotChecks) {
    SONDRIX_REQUIRE_CORPUS(corpus);
    const std::string dir = corpus + "/libxmp-test-data/";

    // MMD0: song length 13 at 52 + 506, flags 0x12; no song name in the
    // expansion; 16 entries of 42 bytes from 17290; an annotation of 51
    // bytes at 17158 whose 0xA9 ends the first line.
    auto jarre = examine_bytes(read_file(dir + "m_Jarre-Like.MED"));
    EXPECT_EQ(jarre->info.current_descriptor.song_length, 13);
    // Flags 0x12 lack bit 0x40, hence four channels.
    EXPECT_EQ(jarre->info.current_descriptor.channel_count, 4);
    EXPECT_STREQ(jarre->info.song_name, "");
    EXPECT_EQ(jarre->info.name_row_count, 8);
    // An entry without a name keeps its number and its place in the list.
    EXPECT_EQ(left_cell(*jarre, 0), "  1  ");
    EXPECT_EQ(left_cell(*jarre, 1), "  2  Spheric Synth.loop");
    EXPECT_EQ(left_cell(*jarre, 2), "  3  Flute");
    EXPECT_EQ(left_cell(*jarre, 3), "  4  Jarre2");
    ASSERT_EQ(jarre->message.size(), 2u);
    EXPECT_EQ(jarre->message[0], "done and ");
    EXPECT_EQ(jarre->message[1], " 1994 by Faroul <faroul@beyond.north.de>");

    // MMD3: song name of 32 bytes at 2774, three entries from 2064.
    auto ss2 = examine_bytes(read_file(dir + "ss2defpitch.med"));
    // The name has 31 characters; the stored 32 include its closing zero.
    EXPECT_STREQ(ss2->info.song_name, "MED Soundstudio 2 Default Pitch");
    EXPECT_EQ(left_cell(*ss2, 0), "  1  Square (default 0)");
    EXPECT_EQ(left_cell(*ss2, 1), "  2  Square (default F3)");
    EXPECT_EQ(right_cell(*ss2, 0), "  3  Synth Square (default F3)");
    ASSERT_EQ(ss2->message.size(), 1u);
    EXPECT_EQ(ss2->message[0], "Tests MED Soundstudio 2 default note events.");

    // MMD3 without expansion structure: the name is the signature.
    auto bare = examine_bytes(read_file(dir + "f_load_mmd3_invalid_blockarr.med"));
    EXPECT_STREQ(bare->info.song_name, "MMD3");
    EXPECT_EQ(bare->info.current_descriptor.song_length, 1);
    EXPECT_EQ(bare->info.name_row_count, 0);
}

// A cut can leave a link without its target: at 1050 bytes the annotation's link is still there,
// but its text at 1100 is gone.
TEST(Med, EveryTruncatedCopyGivesASaneRecord) {
    MedSong m;
    m.instruments = {"a", "b"};
    m.annotation = "note";
    examine_prefixes(med(m).data);
}

} // namespace
} // namespace sondrix::test
