/*
 * Builds Farandole files around a sample bit map and checks the names, gaps, channel count, song
 * length and message read from them. Set bits in the map say which sample records follow, back to
 * back, so a record is found through the lengths of those before it. The last test compares real
 * modules from the corpus with known values.
 */
#include "tests/handler_fixtures.h"

namespace sondrix::test {
namespace {

struct FarSample {
    // From 0 to 63, the bit it sets in the 8-byte map; the list shows it one higher.
    uint8_t number;
    std::string name;
    uint32_t length;
};

// A header with the song text, two patterns of 100 and 50 bytes, then the
// sample map and the records of the samples given.
Bytes farandole(const std::string& song_text, uint8_t song_length,
                const std::vector<FarSample>& samples) {
    const size_t text = song_text.size();
    // After 98 bytes and the text come 256 bytes, 3 single bytes with the song length in the
    // middle one, and 256 pattern sizes of 2 bytes each. Without text that is 869 bytes.
    const size_t header_length = 98 + text + 256 + 3 + 512;
    Bytes b(header_length);
    b.text(0, "FAR\xFE").text(4, "Farandole song").u16le(47, static_cast<uint16_t>(header_length));
    // Five flags with gaps between them, so the expected 5 is a count of flags and not the highest
    // channel, 16.
    for (size_t c : {0, 1, 2, 7, 15}) b.u8(50 + c, 1);
    b.u16le(96, static_cast<uint16_t>(text)).text(98, song_text);
    b.u8(98 + text + 257, song_length);
    b.u16le(98 + text + 259, 100).u16le(98 + text + 261, 50);
    size_t map = header_length + 150;
    b.reserve(map + 8);
    size_t at = map + 8;
    // Records are written in the order given, while the map tells just which numbers exist, so
    // samples must be listed by rising number.
    for (const FarSample& s : samples) {
        // The OR keeps the bits already set: samples 0, 1 and 5 make the first byte 1 + 2 + 32 =
        // 0x23, and sample 63 sets bit 7 of the last byte.
        b.u8(map + s.number / 8u,
             static_cast<uint8_t>(b.data[map + s.number / 8u] | 1 << (s.number % 8)));
        b.text(at, s.name).u32le(at + 32, s.length).fill(at + 48, s.length, 0x80);
        at += 48 + s.length;
    }
    b.reserve(at);
    return b;
}

TEST(Farandole, SampleMapGivesNamesAndGaps) {
    auto e = examine_bytes(
        farandole("Hello\rWorld", 9, {{0, "zero", 10}, {1, "one", 0}, {5, "five", 3}}).data);
    expect_sane_record(*e, Kind::farandole);
    const FormatDescriptor& d = e->info.current_descriptor;
    // The highest number used, 5, decides the count, so the unused samples 2, 3 and 4 keep their
    // rows without a name.
    EXPECT_EQ(e->info.names.name_count(), 6);
    EXPECT_EQ(d.channel_count, 5);
    EXPECT_STREQ(e->info.song_length_text, "9 Patterns");
    EXPECT_STREQ(e->info.song_name, "Farandole song");
    EXPECT_EQ(left_cell(*e, 0), "  1  zero");
    EXPECT_EQ(left_cell(*e, 1), "  2  one");
    EXPECT_EQ(left_cell(*e, 2), "  3  ");
    EXPECT_EQ(right_cell(*e, 0), "  4  ");
    EXPECT_EQ(right_cell(*e, 1), "  5  ");
    EXPECT_EQ(right_cell(*e, 2), "  6  five");
    EXPECT_EQ(e->locator.offset, 98u);
    EXPECT_EQ(e->locator.length, 11u);
    EXPECT_EQ(e->message, (std::vector<std::string>{"Hello", "World"}));
}

TEST(Farandole, SampleCountsAtTheEdges) {
    struct Case {
        std::vector<FarSample> samples;
        int name_count;
    } cases[] = {
        {{}, 0},
        {{{0, "only", 4}}, 1},
        {{{63, "last", 1}}, 64},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name_count);
        auto e = examine_bytes(farandole("x", 1, c.samples).data);
        expect_sane_record(*e, Kind::farandole);
        EXPECT_EQ(e->info.names.name_count(), c.name_count);
    }
}

TEST(Farandole, NoSongTextMeansNoMessageAndTheSongLengthAt355) {
    auto e = examine_bytes(farandole("", 17, {{0, "s", 1}}).data);
    expect_sane_record(*e, Kind::farandole);
    EXPECT_EQ(e->locator.offset, 0u);
    EXPECT_STREQ(e->info.song_length_text, "17 Patterns");
    EXPECT_EQ(left_cell(*e, 0), "  1  s");
}

TEST(Farandole, HugeSampleLengthNeverWrapsToAnEarlierName) {
    Bytes b = farandole("", 1, {{0, "first", 0}, {1, "second", 0}});
    // Shows that the second name is found before the length is changed, so its absence below comes
    // from the length alone.
    ASSERT_EQ(right_cell(*examine_bytes(b.data), 0), "  2  second");
    // The second record then lies 4 GiB - 48 bytes on: in 32 bits that
    // would be the first record again.
    size_t first_record = b.size() - 2 * 48;
    // 48 + 0xFFFFFFD0 = 0x100000000, which is 0 in 32 bits.
    b.u32le(first_record + 32, 0xFFFFFFD0);
    auto e = examine_bytes(b.data);
    expect_sane_record(*e, Kind::farandole);
    // The count comes from the map, so the unreachable sample still has its row.
    EXPECT_EQ(e->info.names.name_count(), 2);
    EXPECT_EQ(left_cell(*e, 0), "  1  first");
    EXPECT_EQ(right_cell(*e, 0), "  2  ");
}

TEST(FarandoleCorpus, RealFiles) {
    SONDRIX_REQUIRE_CORPUS(dir);
    auto thunder = examine_corpus_file(dir, "libxmp-test-data/m_thunddrm.far");
    expect_sane_record(*thunder, Kind::farandole);
    EXPECT_STREQ(thunder->info.song_name, "Thunder Dream by Ryan Cramer");
    EXPECT_EQ(thunder->info.current_descriptor.channel_count, 16);
    EXPECT_EQ(thunder->info.names.name_count(), 26);
    EXPECT_STREQ(thunder->info.song_length_text, "30 Patterns");
    EXPECT_EQ(left_cell(*thunder, 0), "  1  BASSD2.SAM");
    EXPECT_EQ(left_cell(*thunder, 2), "  3  HIHAT.STD");
    EXPECT_EQ(thunder->locator.offset, 98u);
    EXPECT_EQ(thunder->locator.length, 108u);

    auto effect1 = examine_corpus_file(dir, "libxmp-test-data/far_effect1.far");
    expect_sane_record(*effect1, Kind::farandole);
    EXPECT_EQ(effect1->info.current_descriptor.channel_count, 15);
    EXPECT_EQ(left_cell(*effect1, 0), "  1  SUSTAIN.SAM");
    EXPECT_EQ(effect1->locator.offset, 0u);

    auto effects = examine_corpus_file(dir, "libxmp-test-data/far_effects.far");
    expect_sane_record(*effects, Kind::farandole);
    EXPECT_STREQ(effects->info.song_name, "FAR Effects Testing :)");
    EXPECT_EQ(effects->info.names.name_count(), 3);
    // Three names take two rows, so the third stands at the top of the right column.
    EXPECT_EQ(right_cell(*effects, 0), "  3  SUSTAIN.SAM");
    EXPECT_EQ(effects->locator.length, 3898u);
    ASSERT_FALSE(effects->message.empty());
    EXPECT_EQ(effects->message[0],
              "Test Farandole Composer effects, including some cases that don't show up in the");
}

} // namespace
} // namespace sondrix::test
