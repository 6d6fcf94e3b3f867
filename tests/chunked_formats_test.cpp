// Oktalyzer, SBStudio 2 and X-Tracker: the three formats on the one chunk
// walk.
#include <gtest/gtest.h>

#include <functional>

#include "tests/handler_fixtures.h"

namespace sondrix::test {
namespace {

// High byte first, as the values in Oktalyzer chunks are stored; the SBStudio chunks take theirs
// from le16().
std::vector<uint8_t> be16s(std::initializer_list<uint16_t> values) {
    std::vector<uint8_t> out;
    for (uint16_t v : values) {
        out.push_back(uint8_t(v >> 8));
        out.push_back(uint8_t(v));
    }
    return out;
}

std::vector<uint8_t> le16(uint16_t v) {
    return {uint8_t(v), uint8_t(v >> 8)};
}

// 32-byte Oktalyzer sample records, each starting with its 20-byte name.
std::vector<uint8_t> sample_records(const std::vector<std::string>& names, size_t count) {
    // Names are cut to 20 bytes so that a long one cannot run into the rest of its record. There
    // may be fewer names than records, and the records left over have no name.
    Bytes records(count * 32);
    for (size_t i = 0; i < names.size(); ++i) records.text(i * 32, names[i].substr(0, 20));
    return records.data;
}

// The 8 bytes of "OKTASONG" are the whole header, so the first chunk head stands at offset 8.
ChunkFile oktalyzer() {
    return ChunkFile("OKTASONG", 8, true);
}
ChunkFile sbstudio() {
    return ChunkFile("PACG", 8, false);
}
// The song name lies inside the 66-byte header, at offset 13, and not in a chunk of its own as in
// SBStudio.
ChunkFile xtracker(const std::string& song_name = "") {
    ChunkFile f("DDMF", 66, false);
    f.bytes.text(13, song_name);
    return f;
}

// ---- Oktalyzer ----

TEST(Oktalyzer, ReadsChannelsNamesAndSongLength) {
    auto f = oktalyzer()
                 .chunk("CMOD", be16s({0, 1, 1, 0}))
                 .chunk("SAMP", sample_records({"blower", "snare17"}, 36))
                 .chunk("SPEE", be16s({6}))
                 .chunk("SLEN", be16s({16}));
    // The offset is the 8-byte header, 16 bytes of CMOD (head and four values), the 8-byte head of
    // SAMP and 35 records of 32 bytes, which is the start of record 36. The name fills its field
    // to the last byte, so the reader has to stop at 20 by itself.
    f.bytes.text(8 + 16 + 8 + 35 * 32, "last sample name xyz"); // 20 bytes, no zero
    auto e = examine_bytes(f.file());
    ASSERT_EQ(e->kind, Kind::oktalyzer);
    EXPECT_STREQ(e->info.current_descriptor.type_name, "Oktalyzer (Amiga)");
    EXPECT_EQ(e->info.current_descriptor.channel_count, 6);
    EXPECT_EQ(e->info.names.name_count(), 36);
    // The names begin the records of the chunk's data.
    ASSERT_EQ(e->info.names.samples.size(), 36u);
    EXPECT_EQ(e->info.names.samples[0].text, "blower");
    EXPECT_EQ(e->info.names.samples[35].number, 36);
    EXPECT_EQ(e->info.names.samples[35].text, "last sample name xyz");
    EXPECT_STREQ(e->info.song_length_text, "16 Patterns");
    // Names are listed in two columns, so 36 names take 18 rows: 1 to 18 on the left and 19 to 36
    // on the right.
    EXPECT_EQ(e->info.name_row_count, 18);
    EXPECT_EQ(left_cell(*e, 0), "  1  blower");
    EXPECT_EQ(left_cell(*e, 1), "  2  snare17");
    EXPECT_EQ(right_cell(*e, 17), " 36  last sample name xyz");
    EXPECT_STREQ(e->info.song_name, "");
}

// Each of the four pairs gives one channel, and a second one when its mode is 1, so {0, 1, 1, 0}
// makes 4 + 2 = 6. In the last case the high bytes must not count: 0xFF01 adds one and 0x0100 adds
// none, which makes 5.
TEST(Oktalyzer, ChannelCountIsTheSumOverThePairs) {
    struct Case {
        std::initializer_list<uint16_t> modes;
        int channels;
    };
    for (const Case& c : {Case{{0, 0, 0, 0}, 4}, Case{{0, 1, 1, 0}, 6}, Case{{1, 1, 1, 1}, 8},
                          Case{{0xFF01, 0x0100, 0, 0}, 5}}) {
        auto e = examine_bytes(oktalyzer().chunk("CMOD", be16s(c.modes)).file());
        EXPECT_EQ(e->info.current_descriptor.channel_count, c.channels);
    }
    // Cut inside the four values: no channel count at all, not a partial sum.
    auto cut = oktalyzer().head("CMOD", 8).data(be16s({1, 1}));
    EXPECT_EQ(examine_bytes(cut.file())->info.current_descriptor.channel_count, 0);
}

// The chunks behind the body would change the length to 99 and add a name if they were read. Both
// kinds of body have to end the walk.
TEST(Oktalyzer, StopsAfterTheFirstBody) {
    for (const char* body : {"PBOD", "SBOD"}) {
        auto f = oktalyzer().chunk("SLEN", be16s({3})).chunk(body, std::vector<uint8_t>(10, 0xAA));
        f.chunk("SLEN", be16s({99})).chunk("SAMP", sample_records({"late"}, 1));
        auto e = examine_bytes(f.file());
        EXPECT_STREQ(e->info.song_length_text, "3 Patterns") << body;
        EXPECT_EQ(e->info.names.name_count(), 0) << body;
    }
}

TEST(Oktalyzer, HugeSampleChunkNamesOnlyWhatTheFileHolds) {
    // 0xFFFFFFFF / 32 keeps its low 8 bits: 255 names, nearly all past the end.
    auto f = oktalyzer().head("SAMP", 0xFFFFFFFF).data(sample_records({"only"}, 1));
    auto e = examine_bytes(f.file());
    EXPECT_EQ(e->info.names.name_count(), 255);
    // (255 + 1) / 2 rows. The names past the end of the file keep their numbers and are listed
    // empty.
    EXPECT_EQ(e->info.name_row_count, 128);
    EXPECT_EQ(left_cell(*e, 0), "  1  only");
    EXPECT_EQ(left_cell(*e, 1), "  2  ");
}

// ---- SBStudio 2 ----

TEST(SBStudio, NamesGoToTheirSampleNumbers) {
    // "SND " opens a sample, and its name and its number may follow in either order. Numbers in
    // the file count from 0, so 4 becomes sample 5. The 64 bytes of SOOR are 32 orders of two
    // bytes, and the channel count is the byte at offset 4 of SOIN.
    auto f = sbstudio()
                 .chunk("SONA", "Crafted Song")
                 .chunk("SOOR", std::vector<uint8_t>(64, 0))
                 .chunk("SOIN", std::vector<uint8_t>{0, 0, 0, 0, 6, 0})
                 .chunk("SND ", "")
                 .chunk("SNNA", "kick")
                 .chunk("SNIN", le16(0))
                 .chunk("SND ", "")
                 .chunk("SNIN", le16(4)) // information before the name
                 .chunk("SNNA", "hihat")
                 .chunk("SND ", "")
                 .chunk("SNNA", "snare")
                 .chunk("SNIN", le16(1))
                 .chunk("END ", "")
                 .chunk("SNNA", "after the end");
    auto e = examine_bytes(f.file());
    ASSERT_EQ(e->kind, Kind::sbstudio_2);
    EXPECT_STREQ(e->info.song_name, "Crafted Song");
    EXPECT_STREQ(e->info.song_length_text, "32 Patterns");
    EXPECT_EQ(e->info.current_descriptor.channel_count, 6);
    // The count reaches to the highest number and is not the number of samples read: three samples
    // numbered 1, 2 and 5 give 5, with 3 and 4 left empty.
    EXPECT_EQ(e->info.names.name_count(), 5);
    EXPECT_EQ(left_cell(*e, 0), "  1  kick");
    EXPECT_EQ(left_cell(*e, 1), "  2  snare");
    EXPECT_EQ(left_cell(*e, 2), "  3  ");
    EXPECT_EQ(right_cell(*e, 0), "  4  ");
    EXPECT_EQ(right_cell(*e, 1), "  5  hihat");
}

// 98 is the last number that is taken and becomes sample 99. The numbers 99 and 0xFFFF lie outside
// and must neither be stored nor raise the count.
TEST(SBStudio, SampleNumbersPastTheTablesAreSkipped) {
    auto f = sbstudio()
                 .chunk("SND ", "")
                 .chunk("SNNA", "ninety-nine")
                 .chunk("SNIN", le16(99))
                 .chunk("SND ", "")
                 .chunk("SNNA", "far")
                 .chunk("SNIN", le16(0xFFFF))
                 .chunk("SND ", "")
                 .chunk("SNNA", "top")
                 .chunk("SNIN", le16(98));
    auto e = examine_bytes(f.file());
    EXPECT_EQ(e->info.names.name_count(), 99);
    // 99 names take 50 rows, so the right column begins at 51 and its row 48 holds 99.
    EXPECT_EQ(right_cell(*e, 48), " 99  top");
}

// A sample is recorded once its name and its number are both known. The later name in the first
// sample therefore changes nothing, and the second sample, which has two names but no number,
// leaves no trace.
TEST(SBStudio, EachSampleIsRecordedOnceAndOnlyWithItsNumber) {
    auto f = sbstudio()
                 .chunk("SND ", "")
                 .chunk("SNNA", "first")
                 .chunk("SNIN", le16(0))
                 .chunk("SNNA", "second name of the same sample")
                 .chunk("SND ", "")
                 .chunk("SNNA", "name")
                 .chunk("SNNA", "without a number");
    auto e = examine_bytes(f.file());
    EXPECT_EQ(e->info.names.name_count(), 1);
    EXPECT_EQ(left_cell(*e, 0), "  1  first");
    // An information chunk cut off by the end of the file numbers nothing.
    auto cut = sbstudio().chunk("SND ", "").chunk("SNNA", "lost").head("SNIN", 2).data({3});
    EXPECT_EQ(examine_bytes(cut.file())->info.names.name_count(), 0);
}

// ---- X-Tracker ----

TEST(XTracker, ReadsSongSamplesAndMessage) {
    // The data of SMPI is a count and then, for each sample, a length byte, a name of that length
    // and 30 more bytes. A sample without a name still takes 31 bytes. The filler 0x11 would read
    // as a name length of 17 if the reader lost its place.
    Bytes samples;
    size_t at = 0;
    samples.u8(at++, 3);
    for (std::string name : {"kick", "", "a snare"}) {
        samples.u8(at, uint8_t(name.size())).text(at + 1, name);
        at += 1 + name.size();
        samples.fill(at, 30, 0x11);
        at += 30;
    }
    // Ten lines of 40 characters without line ends; the space closing each line is dropped on
    // reading, which leaves 39. The byte 0x01 put before the text in CMSG is not part of it, so
    // the length found is 400.
    std::string text(400, 'x');
    for (size_t i = 39; i < text.size(); i += 40) text[i] = ' ';
    auto f = xtracker("Crafted Song")
                 .chunk("SEQU", std::vector<uint8_t>(20, 0))
                 .chunk("PATT", std::vector<uint8_t>{0, 0, 8, 0})
                 .chunk("SMPI", samples.data)
                 .chunk("CMSG", "\x01" + text)
                 .chunk("ENDE", "")
                 .chunk("SEQU", std::vector<uint8_t>(40, 0));
    auto e = examine_bytes(f.file());
    ASSERT_EQ(e->kind, Kind::x_tracker);
    EXPECT_STREQ(e->info.song_name, "Crafted Song");
    // The first 4 bytes of SEQU are not orders, so 20 bytes give 16. The second SEQU, of 40 bytes,
    // would give 36, but it stands behind ENDE and is not read.
    EXPECT_STREQ(e->info.song_length_text, "16 Patterns");
    EXPECT_EQ(e->info.current_descriptor.channel_count, 8);
    EXPECT_EQ(e->info.names.name_count(), 3);
    EXPECT_EQ(left_cell(*e, 0), "  1  kick");
    EXPECT_EQ(left_cell(*e, 1), "  2  ");
    EXPECT_EQ(right_cell(*e, 0), "  3  a snare");
    EXPECT_EQ(e->locator.length, 400u);
    EXPECT_EQ(e->locator.line_width, 40);
    ASSERT_EQ(e->message.size(), 10u);
    EXPECT_EQ(e->message[0], std::string(39, 'x'));
}

TEST(XTracker, MessageOfOneByteIsNone) {
    auto e = examine_bytes(xtracker().chunk("CMSG", "\x01").file());
    // The only byte is the one that precedes the text, so no text is left. An offset of 0 stands
    // for no message.
    EXPECT_EQ(e->locator.offset, 0u);
}

TEST(XTracker, MessageRunningPastTheEndIsCutThere) {
    auto f = xtracker().head("CMSG", 0xFFFFFFFF).data({0}).data(std::vector<uint8_t>(50, 'm'));
    auto e = examine_bytes(f.file());
    // 51 bytes are present and the first is not text, so 50 remain whatever length the head
    // claims. They split into one line of 40 and one of 10.
    EXPECT_EQ(e->locator.length, 50u);
    ASSERT_EQ(e->message.size(), 2u);
    EXPECT_EQ(e->message[1], std::string(10, 'm'));
}

TEST(XTracker, SampleCountBeyondTheFileStopsAtItsEnd) {
    auto f = xtracker().head("SMPI", 0xFFFFFFFF).data({255, 4}).data({'k', 'i', 'c', 'k'});
    auto e = examine_bytes(f.file());
    // The count is taken as the file states it, while names are read only as far as there are
    // bytes. The other 254 stay empty.
    EXPECT_EQ(e->info.names.name_count(), 255);
    EXPECT_EQ(left_cell(*e, 0), "  1  kick");
    EXPECT_EQ(left_cell(*e, 1), "  2  ");
}

// ---- The walk, the same for all three ----

// A chunk in each format that sets the song length to 7.
struct Format {
    const char* name;
    ChunkFile (*start)();
    std::function<void(ChunkFile&)> song_length_7;
};

// Each chunk is sized by its format's own rule for the number 7: SLEN holds the value itself, SOOR
// has two bytes for each order (14 / 2), and SEQU has 4 bytes before its orders (11 - 4). xtracker
// takes a default argument, which a plain function pointer cannot supply, so a lambda calls it.
std::vector<Format> formats() {
    return {
        {"Oktalyzer", oktalyzer, [](ChunkFile& f) { f.chunk("SLEN", be16s({7})); }},
        {"SBStudio 2", sbstudio, [](ChunkFile& f) { f.chunk("SOOR", std::vector<uint8_t>(14)); }},
        {"X-Tracker", [] { return xtracker(); },
         [](ChunkFile& f) { f.chunk("SEQU", std::vector<uint8_t>(11)); }},
    };
}

// A chunk without data still has its 8-byte head to step over. A walk that moved on by the length
// alone would stay at the first of these heads and not reach the song length.
TEST(ChunkWalk, ZeroLengthChunksAreWalkedThrough) {
    for (const Format& format : formats()) {
        ChunkFile f = format.start();
        for (int i = 0; i < 1000; ++i) f.head("ZERO", 0);
        f.head("\0\0\0\0", 0);
        format.song_length_7(f);
        EXPECT_STREQ(examine_bytes(f.file())->info.song_length_text, "7 Patterns") << format.name;
    }
}

TEST(ChunkWalk, EndsAtLengthsThatLeaveTheFile) {
    // 0xFFFFFFF8 brings a 32-bit position back to the chunk's own head.
    for (uint32_t length : {0xFFFFFFFFu, 0xFFFFFFF8u, 0x80000000u, 0x10000u}) {
        for (const Format& format : formats()) {
            ChunkFile f = format.start();
            f.head("HUGE", length);
            // The good chunk stands right behind the bad head. A length still at "0 Patterns"
            // shows that the walk ended there and did not carry on from a position that had
            // wrapped round or been cut down.
            format.song_length_7(f);
            auto e = examine_bytes(f.file());
            EXPECT_STREQ(e->info.song_length_text, "0 Patterns")
                << format.name << " length " << length;
        }
    }
}

TEST(ChunkWalk, HeadsCutByTheEndOfTheFile) {
    for (const Format& format : formats()) {
        ChunkFile f = format.start();
        format.song_length_7(f);
        size_t whole = f.file().size();
        // Only the first 1 to 7 bytes of this 8-byte head are kept, so the file ends inside the
        // identifier or inside the length. What was read before it has to stand.
        f.head("CUTS", 0);
        for (size_t cut = 1; cut < 8; ++cut) {
            std::vector<uint8_t> bytes(f.file().begin(), f.file().begin() + whole + cut);
            EXPECT_STREQ(examine_bytes(bytes)->info.song_length_text, "7 Patterns") << format.name;
        }
    }
}

// ---- The corpus ----

TEST(OktalyzerCorpus, EveryFileGivesASaneRecord) {
    SONDRIX_REQUIRE_CORPUS(dir);
    auto paths = corpus_files_of_kind(dir, Kind::oktalyzer);
    // With no files the loop below would pass without checking anything.
    EXPECT_FALSE(paths.empty());
    for (const std::string& path : paths) {
        auto e = examine_bytes(read_file(path));
        ASSERT_EQ(e->kind, Kind::oktalyzer) << path;
        const FormatDescriptor& d = e->info.current_descriptor;
        // Four pairs give 8 channels at most. No lower bound is set, because a file whose CMOD
        // cannot be found has a count of 0.
        EXPECT_LE(d.channel_count, 8) << path;
        EXPECT_GT(e->info.names.name_count(), 0) << path;
        EXPECT_EQ(e->info.name_row_count, (e->info.names.name_count() + 1) / 2) << path;
        EXPECT_NE(std::string(e->info.song_length_text).find(" Patterns"), std::string::npos);
        EXPECT_EQ(e->locator.offset, 0u) << path;
    }
}

TEST(OktalyzerCorpus, SpotChecks) {
    SONDRIX_REQUIRE_CORPUS(dir);
    // CMOD 0001 0001 0001 0001, SAMP of 0x480 bytes, SLEN 0010.
    auto yes = examine_bytes(read_file(dir + "/libxmp-test-data/m_OKT.Yes-PartII"));
    EXPECT_EQ(yes->info.current_descriptor.channel_count, 8);
    // 0x480 is 1152 bytes, or 36 records of 32. The four modes of 1 give two channels for each
    // pair, and SLEN 0x0010 is 16.
    EXPECT_EQ(yes->info.names.name_count(), 36);
    EXPECT_STREQ(yes->info.song_length_text, "16 Patterns");
    EXPECT_EQ(left_cell(*yes, 0), "  1  blower");
    EXPECT_EQ(left_cell(*yes, 1), "  2  snare17");
    EXPECT_EQ(left_cell(*yes, 9), " 10  guit.lead.ii");
    EXPECT_EQ(left_cell(*yes, 13), " 14  Perco");
    EXPECT_EQ(left_cell(*yes, 14), " 15  ");
    // The first chunk's identifier is broken (C 15 68 44): no channel count.
    auto order =
        examine_bytes(read_file(dir + "/libxmp-test-data/f_load_okt_invalid_chunk_order.okt"));
    EXPECT_EQ(order->info.current_descriptor.channel_count, 0);
    // The walk steps over the chunk it does not know and still finds the ones after it.
    EXPECT_STREQ(order->info.song_length_text, "16 Patterns");
    // Zero-length chunks of zero identifiers up to an "SBOD"; no "SLEN".
    auto leak = examine_bytes(read_file(dir + "/libxmp-test-data/f_load_okt_sbod_leak.okt"));
    EXPECT_STREQ(leak->info.song_length_text, "0 Patterns");
    EXPECT_EQ(leak->info.names.name_count(), 36);
}

// Cutting at every length puts the end of the file in the header, in each chunk head and in each
// chunk's data in turn, so the counts, names and numbers all get to be read from a file that stops
// too early.
TEST(ChunkedTruncation, EveryPrefixExaminesCleanly) {
    // Crafted files for the two kinds the corpus lacks.
    auto sb = sbstudio()
                  .chunk("SONA", "Song")
                  .chunk("SOOR", std::vector<uint8_t>(8))
                  .chunk("SOIN", std::vector<uint8_t>{0, 0, 0, 0, 4})
                  .chunk("SND ", "")
                  .chunk("SNNA", "kick")
                  .chunk("SNIN", le16(2))
                  .chunk("END ", "");
    examine_prefixes(sb.file(), "SBStudio 2");
    auto xt = xtracker("Song")
                  .chunk("SMPI", std::vector<uint8_t>{2, 1, 'a'})
                  .chunk("CMSG", "\x01hello world")
                  .chunk("PATT", std::vector<uint8_t>{0, 0, 4})
                  .chunk("ENDE", "");
    examine_prefixes(xt.file(), "X-Tracker");
}

} // namespace
} // namespace sondrix::test
