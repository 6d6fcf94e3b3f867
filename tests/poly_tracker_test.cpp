/*
 * Checks what is reported for Poly Tracker modules: names, channel count, song length and song
 * title. A builder makes small modules in memory whose header words each test chooses, and the
 * tests examine those bytes and compare the resulting record. The last test does the same with
 * corpus files.
 */
#include "tests/handler_fixtures.h"

namespace sondrix::test {
namespace {

Bytes poly_tracker(uint16_t version, uint16_t orders, uint16_t instruments, uint16_t channels) {
    // Three 80-byte sample records start at 656, whatever instrument count the header claims.
    Bytes b(656 + 80 * 3);
    b.text(0, "A poly tracker song").u16le(29, version).u16le(32, orders);
    b.u16le(34, instruments).u16le(36, 1).u16le(38, channels).text(44, "PTMF");
    for (int i = 0; i < 3; ++i) b.text(656 + 80 * i, "poly sample " + std::to_string(i + 1));
    return b;
}

TEST(PolyTracker, CountsTakeTheLowEightBits) {
    // 0x0103 instruments must read as 3 and 0x0110 channels as 16. The word at 36 stays 1, so "26
    // Patterns" has to come from the order count.
    auto e = examine_bytes(poly_tracker(0x0203, 26, 0x0103, 0x0110).data);
    expect_sane_record(*e, Kind::poly_tracker);
    const FormatDescriptor& d = e->info.current_descriptor;
    EXPECT_EQ(e->info.names.name_count(), 3);
    EXPECT_EQ(d.channel_count, 16);
    EXPECT_STREQ(e->info.song_length_text, "26 Patterns");
    EXPECT_STREQ(e->info.song_name, "A poly tracker song");
    EXPECT_EQ(left_cell(*e, 0), "  1  poly sample 1");
    // Three names take two rows, filled down the left column first, so the third lands at the top
    // right.
    EXPECT_EQ(right_cell(*e, 0), "  3  poly sample 3");
    EXPECT_EQ(e->locator.offset, 0u);
}

TEST(PolyTracker, OtherVersionsAreNotRead) {
    // 0x0302 is 0x0203 with its bytes swapped, so a reader using the wrong byte order fails here.
    for (uint16_t version : std::initializer_list<uint16_t>{0x0202, 0x0302, 0x0000}) {
        auto e = examine_bytes(poly_tracker(version, 26, 3, 4).data);
        // The version plays no part in recognising the kind, and the title is still reported.
        ASSERT_EQ(e->kind, Kind::poly_tracker);
        EXPECT_EQ(left_cell(*e, 0), "Unsupported module version");
        EXPECT_EQ(e->info.name_row_count, 0);
        EXPECT_EQ(e->info.names.name_count(), 0);
        EXPECT_EQ(e->info.current_descriptor.channel_count, 0);
        EXPECT_STREQ(e->info.song_length_text, "0 Patterns");
        EXPECT_STREQ(e->info.song_name, "A poly tracker song");
    }
}

TEST(PolyTrackerCorpus, RealFiles) {
    SONDRIX_REQUIRE_CORPUS(dir);
    auto e = examine_corpus_file(dir, "libxmp-test-data/m_rew_vibr.ptm");
    expect_sane_record(*e, Kind::poly_tracker);
    // The trailing space belongs to the expected title.
    EXPECT_STREQ(e->info.song_name, "Vibrations ");
    EXPECT_EQ(e->info.names.name_count(), 37);
    EXPECT_EQ(e->info.current_descriptor.channel_count, 10);
    EXPECT_STREQ(e->info.song_length_text, "26 Patterns");
    EXPECT_EQ(left_cell(*e, 0), "  1  Digital Poink 1");
    EXPECT_EQ(left_cell(*e, 4), "  5  Bidirectional Lead");

    // Its version field holds 0xA676.
    auto truncated = examine_corpus_file(dir, "libxmp-test-data/f_load_ptm_truncated.ptm");
    ASSERT_EQ(truncated->kind, Kind::poly_tracker);
    EXPECT_EQ(left_cell(*truncated, 0), "Unsupported module version");
}

} // namespace
} // namespace sondrix::test
