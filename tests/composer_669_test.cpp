/*
 * Checks how 669 modules and their extended variant are recognised and shown, on headers built in
 * memory and on corpus files. The builder writes the signature, the song text, the counts and the
 * sample names; the tests then read the kind, the name table, the message and its locator from the
 * examined entry. The corpus tests need a directory of real modules.
 */
#include "tests/handler_fixtures.h"

namespace sondrix::test {
namespace {

constexpr size_t first_name = 497;
constexpr size_t name_stride = 25;

// A 669 header with the given samples named and the song text at 2.
Bytes composer_669(const std::string& signature, uint8_t samples, uint8_t patterns,
                   const std::string& song_text) {
    // One record of 25 bytes per sample follows the 497-byte header, with 64 bytes to spare: 20
    // samples give 497 + 500 + 64 = 1061 bytes.
    Bytes b(first_name + name_stride * samples + 64);
    // The spaces go in before the text, or they would wipe it. They cover bytes 2 to 109, right up
    // to the sample count at 110.
    b.text(0, signature).fill(2, 108, ' ').text(2, song_text).u8(110, samples).u8(111, patterns);
    for (uint8_t i = 0; i < samples; ++i)
        b.text(first_name + name_stride * i, "sample " + std::to_string(i + 1));
    return b;
}

TEST(Composer669, CountsNamesAndSongText) {
    auto e = examine_bytes(composer_669("if", 20, 12, "Tune name").data);
    expect_sane_record(*e, Kind::composer_669);
    const FormatDescriptor& d = e->info.current_descriptor;
    EXPECT_EQ(e->info.names.name_count(), 20);
    EXPECT_EQ(d.channel_count, 8);
    EXPECT_STREQ(e->info.song_length_text, "12 Patterns");
    EXPECT_EQ(left_cell(*e, 0), "  1  sample 1");
    // Names run down the left column before the right one, so 20 names take ten rows and the last
    // stands at the right of row 9.
    EXPECT_EQ(right_cell(*e, 9), " 20  sample 20");
    // The tenth character is padding: the song name keeps the spaces after its text.
    EXPECT_EQ(std::string(e->info.song_name).substr(0, 10), "Tune name ");
    EXPECT_EQ(e->locator.offset, 2u);
    EXPECT_EQ(e->locator.length, 108u);
    EXPECT_EQ(e->locator.line_end, 13);
    EXPECT_EQ(e->locator.line_width, 80);
}

TEST(Composer669, BlankSongTextIsStillTheMessage) {
    auto e = examine_bytes(composer_669("if", 1, 1, "").data);
    EXPECT_EQ(e->locator.offset, 2u);
    EXPECT_EQ(e->locator.length, 108u);
    ASSERT_FALSE(e->message.empty());
    // A line of spaces is kept at its full width of 80, neither trimmed nor dropped.
    EXPECT_EQ(e->message[0], std::string(80, ' '));
}

TEST(Composer669, ExtendedVariantSharesTheHandler) {
    auto e = examine_bytes(composer_669("JN", 3, 7, "Line one\rLine two").data);
    expect_sane_record(*e, Kind::extended_669);
    EXPECT_STREQ(e->info.current_descriptor.type_name, "Composd1, Extended 669");
    EXPECT_EQ(e->info.names.name_count(), 3);
    EXPECT_STREQ(e->info.song_length_text, "7 Patterns");
    ASSERT_GE(e->message.size(), 2u);
    // The carriage return ends the line after 8 characters, well before the width of 80.
    EXPECT_EQ(e->message[0], "Line one");
}

TEST(Composer669, NoSamplesGivesNoNames) {
    auto e = examine_bytes(composer_669("if", 0, 0, "x").data);
    expect_sane_record(*e, Kind::composer_669);
    EXPECT_EQ(e->info.name_row_count, 0);
}

TEST(Composer669Corpus, EveryFileShowsItsSongText) {
    SONDRIX_REQUIRE_CORPUS(dir);
    for (Kind kind : {Kind::composer_669, Kind::extended_669})
        for (const std::string& path : corpus_files_of_kind(dir, kind)) {
            SCOPED_TRACE(path);
            auto e = examine_bytes(read_file(path));
            EXPECT_EQ(e->locator.offset, 2u);
            EXPECT_EQ(e->locator.length, 108u);
        }
}

TEST(Composer669Corpus, SonicBoom) {
    SONDRIX_REQUIRE_CORPUS(dir);
    auto e = examine_corpus_file(dir, "libxmp-test-data/m_sonic_boom.669");
    expect_sane_record(*e, Kind::composer_669);
    EXPECT_EQ(e->info.names.name_count(), 21);
    EXPECT_STREQ(e->info.song_length_text, "28 Patterns");
    // The name holds the first 40 characters of the song text and so stops inside a word; the
    // message line below is taken from the same text.
    EXPECT_STREQ(e->info.song_name, "Song Name -> Sonic BoOoOoM!         Comp");
    EXPECT_EQ(left_cell(*e, 0), "  1  Violin");
    EXPECT_EQ(left_cell(*e, 1), "  2  BassDrum+Hat");
    EXPECT_EQ(left_cell(*e, 2), "  3  Synth1");
    ASSERT_FALSE(e->message.empty());
    EXPECT_EQ(e->message[0].substr(0, 27), "Song Name -> Sonic BoOoOoM!");
    EXPECT_NE(e->report.find("October, 3, 1992"), std::string::npos);
}

TEST(Composer669, EveryPrefixOfAnExtended669IsExamined) {
    examine_prefixes(composer_669("JN", 40, 3, "text").data);
}

} // namespace
} // namespace sondrix::test
