/*
 * Builds MultiTracker modules from a few header counts and checks the names, song length, channels
 * and message place that come out of them. The builder writes the header and the sample names,
 * while a test that wants a comment writes it itself, because its place follows from all the
 * counts together. The crafted files cover a comment past 64 KiB and counts at their limits, and
 * the corpus files check the same fields on real modules.
 */
#include "tests/handler_fixtures.h"

namespace sondrix::test {
namespace {

// last_pattern and last_order are the highest indices, not counts: a last order of 9 is a song of
// 10 patterns.
struct MtmCounts {
    uint16_t tracks;
    uint8_t last_pattern;
    uint8_t last_order;
    uint16_t comment_length;
    uint8_t samples;
    uint8_t channels;
};

// The size covers the 66-byte header, 37 bytes per sample and the 128-byte order list. Tracks,
// patterns and comment are not part of it.
Bytes multitracker(const MtmCounts& c) {
    Bytes b(66 + 37 * c.samples + 128);
    b.text(0, "MTM\x10").text(4, "Song of twenty chars");
    b.u16le(24, c.tracks).u8(26, c.last_pattern).u8(27, c.last_order);
    b.u16le(28, c.comment_length).u8(30, c.samples).u8(33, c.channels);
    for (uint8_t i = 0; i < c.samples; ++i)
        b.text(66 + 37 * i, "mtm sample " + std::to_string(i + 1));
    return b;
}

TEST(Multitracker, CommentBehindAllTablesUsesTheFull32BitOffset) {
    // 194 + 37 * 31 + 192 * 400 + 64 * 21 does not fit in 16 bits.
    constexpr uint32_t comment_at = 194 + 37 * 31 + 192 * 400 + 64 * 21;
    // The sum is 79485: 194 bytes of header and orders, 31 samples, 400 tracks of 192 bytes and 21
    // patterns of 64. Cut to 16 bits it would be 13949, a place inside the tracks.
    static_assert(comment_at > 0xFFFF);
    Bytes b = multitracker({400, 20, 9, 80, 31, 6});
    // Comment lines are 40 bytes each without a line-end character, so the second starts at 40 and
    // the length of 80 holds two.
    b.text(comment_at, "first line").text(comment_at + 40, "second line");
    b.reserve(comment_at + 80);
    auto e = examine_bytes(b.data);
    expect_sane_record(*e, Kind::multitracker);
    const FormatDescriptor& d = e->info.current_descriptor;
    EXPECT_EQ(e->info.names.name_count(), 31);
    EXPECT_EQ(d.channel_count, 6);
    EXPECT_STREQ(e->info.song_length_text, "10 Patterns");
    EXPECT_STREQ(e->info.song_name, "Song of twenty chars");
    EXPECT_EQ(left_cell(*e, 0), "  1  mtm sample 1");
    EXPECT_EQ(right_cell(*e, 14), " 31  mtm sample 31");
    EXPECT_EQ(e->locator.offset, comment_at);
    EXPECT_EQ(e->locator.length, 80u);
    EXPECT_EQ(e->locator.line_end, 0);
    ASSERT_FALSE(e->message.empty());
    EXPECT_EQ(e->message.front(), "first line");
    EXPECT_NE(std::find(e->message.begin(), e->message.end(), "second line"), e->message.end());
}

// A last order of 255 must give 256, which no longer fits in a byte. The builder adds no comment
// bytes, so the message is located from the counts alone, and without a comment length the locator
// keeps its line end of 13.
TEST(Multitracker, CountsAtTheirEdges) {
    struct Case {
        MtmCounts counts;
        const char* song_length;
        bool has_message;
    } cases[] = {
        {{1, 0, 0, 0, 4, 4}, "1 Patterns", false}, // last order 0, no comment
        {{1, 0, 127, 40, 0, 32}, "128 Patterns", true},
        {{0, 255, 255, 1, 255, 255}, "256 Patterns", true},
    };
    for (const Case& c : cases) {
        auto e = examine_bytes(multitracker(c.counts).data);
        SCOPED_TRACE(c.song_length);
        expect_sane_record(*e, Kind::multitracker);
        EXPECT_STREQ(e->info.song_length_text, c.song_length);
        EXPECT_EQ(e->info.names.name_count(), c.counts.samples);
        EXPECT_EQ(e->info.current_descriptor.channel_count, c.counts.channels);
        EXPECT_EQ(e->locator.offset != 0, c.has_message);
        EXPECT_EQ(e->locator.line_end, c.has_message ? 0 : 13);
    }
}

TEST(MultitrackerCorpus, RealFiles) {
    SONDRIX_REQUIRE_CORPUS(dir);
    auto tempo = examine_corpus_file(dir, "libxmp-test-data/TEMPO.MTM");
    expect_sane_record(*tempo, Kind::multitracker);
    EXPECT_STREQ(tempo->info.song_name, "Tempo Testing");
    EXPECT_EQ(tempo->info.current_descriptor.channel_count, 4);
    EXPECT_EQ(tempo->info.names.name_count(), 31);
    EXPECT_STREQ(tempo->info.song_length_text, "2 Patterns");
    EXPECT_EQ(tempo->locator.offset, 2621u);
    // 800 bytes are 20 lines of 40.
    EXPECT_EQ(tempo->locator.length, 800u);
    ASSERT_FALSE(tempo->message.empty());
    EXPECT_EQ(tempo->message[0], "0:00 f06    : reset tempo to initial");
    EXPECT_NE(std::find(tempo->message.begin(), tempo->message.end(),
                        "0:16 f02    : should play 3x speed"),
              tempo->message.end());

    auto fall = examine_corpus_file(dir, "libxmp-test-data/m_fall1.mtm");
    expect_sane_record(*fall, Kind::multitracker);
    EXPECT_STREQ(fall->info.song_name, "- One Must Fall! 1 -");
    EXPECT_EQ(fall->info.current_descriptor.channel_count, 5);
    EXPECT_STREQ(fall->info.song_length_text, "12 Patterns");
    EXPECT_EQ(left_cell(*fall, 0), "  1  C.C.Catch/Renaissance!");
    EXPECT_EQ(left_cell(*fall, 3), "  4  Kenny Chou");
}

} // namespace
} // namespace sondrix::test
