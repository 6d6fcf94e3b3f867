// MPEG audio streams: the first frame header, the playing time and the
// ID3 version 1 tag.
#include <gtest/gtest.h>

#include <cstdint>
#include <regex>

#include "formats/mpeg_audio.h"
#include "tests/handler_fixtures.h"

namespace sondrix::test {
namespace {

// At least the 4 header bytes.
Bytes stream_of(uint32_t header, size_t size = 1000) {
    // The header goes in high byte first, as in a file: 0xFFFB9064 becomes FF FB 90 64. No further
    // frames are built, because the tests take the playing time from the file's size and the bit
    // rate in this one header.
    Bytes b(size);
    b.u32be(0, header);
    return b;
}

// A 128-byte tag at the end of the file.
struct Tag {
    // Offsets within the tag: title 3, artist 33, album 63, year 93, comment 97, genre 127. The
    // members stand in the order the tests initialise them by position.
    std::string title, artist, album, year, comment;
    uint8_t genre = 0;
    void put(Bytes& b) const {
        // Kept before the fill, which moves the end of the file by 128 bytes. The texts are not
        // cut to their fields; they are written from front to back, so a text that is too long
        // runs into the next field until that field's own text overwrites it.
        size_t at = b.size();
        b.fill(at, 128, 0).text(at, "TAG").text(at + 3, title).text(at + 33, artist);
        b.text(at + 63, album).text(at + 93, year).text(at + 97, comment).u8(at + 127, genre);
    }
};

// Takes the rows from `from` up to but not including `to`, so 1, 7 gives rows 1 to 6.
std::vector<std::string> left_column(const Examined& e, int from, int to) {
    std::vector<std::string> rows;
    for (int r = from; r < to; ++r) rows.push_back(left_cell(e, r));
    return rows;
}

struct HeaderCase {
    uint32_t header;
    std::vector<std::string> rows; // rows 1 to 6
    int channels;
};

TEST(MpegAudio, FrameHeaderRows) {
    const HeaderCase cases[] = {
        {0xFFFB9064,
         {"MPEG 1 Layer 3", "128 kb/s, 44.1 kHz, Joint stereo", "Error protection: Off",
          "Copyright: No", "Original : Yes", "Emphasis : None"},
         2},
        {0xFFF380C4,
         {"MPEG 2 Layer 3", "64 kb/s,   22 kHz, Mono", "Error protection: Off", "Copyright: No",
          "Original : Yes", "Emphasis : None"},
         1},
        {0xFFF38470,
         {"MPEG 2 Layer 3", "64 kb/s,   24 kHz, Joint stereo", "Error protection: Off",
          "Copyright: No", "Original : No", "Emphasis : None"},
         2},
        {0xFFFE4800,
         {"MPEG 1 Layer 1", "128 kb/s,   32 kHz, Stereo", "Error protection: On", "Copyright: No",
          "Original : No", "Emphasis : None"},
         2},
        {0xFFFDE489,
         {"MPEG 1 Layer 2", "384 kb/s,   48 kHz, Dual channel", "Error protection: Off",
          "Copyright: Yes", "Original : No", "Emphasis : 50/15 Microseconds"},
         2},
        {0xFFF79C4B,
         {"MPEG 2 Layer 1", "144 kb/s,      kHz, Joint stereo", "Error protection: Off",
          "Copyright: Yes", "Original : No", "Emphasis : CITT j.17"},
         2},
        {0xFFF51806,
         {"MPEG 2 Layer 2", "8 kb/s,   16 kHz, Stereo", "Error protection: Off", "Copyright: No",
          "Original : Yes", "Emphasis : "},
         2},
        // Reserved layer, free format and invalid bit-rate index: 0 kb/s.
        {0xFFF990C2,
         {"MPEG 1 Layer 0", "0 kb/s, 44.1 kHz, Mono", "Error protection: Off", "Copyright: No",
          "Original : No", "Emphasis : "},
         1},
        {0xFFFB0000,
         {"MPEG 1 Layer 3", "0 kb/s, 44.1 kHz, Stereo", "Error protection: Off", "Copyright: No",
          "Original : No", "Emphasis : None"},
         2},
        {0xFFFAF800,
         {"MPEG 1 Layer 3", "0 kb/s,   32 kHz, Stereo", "Error protection: On", "Copyright: No",
          "Original : No", "Emphasis : None"},
         2},
    };
    for (const HeaderCase& c : cases) {
        auto e = examine_bytes(stream_of(c.header).data);
        // The rows below mean something only for this kind, so a wrong kind ends the test here.
        ASSERT_EQ(e->kind, Kind::mpeg_audio) << std::hex << c.header;
        EXPECT_STREQ(e->info.current_descriptor.type_name, "MPEG Audio stream");
        EXPECT_EQ(left_cell(*e, 0), "*****  MPEG Audio Details  *****");
        EXPECT_EQ(left_column(*e, 1, 7), c.rows) << std::hex << c.header;
        EXPECT_EQ(e->info.current_descriptor.channel_count, c.channels) << std::hex << c.header;
        // The heading and the six rows; without a tag the right column adds none.
        EXPECT_EQ(e->info.name_row_count, 7);
        EXPECT_EQ(right_cell(*e, 0), "");
        EXPECT_STREQ(e->info.song_name, "");
    }
}

// The values behind the rows, for the machine-readable forms.
TEST(MpegAudio, DetailsAsValues) {
    struct Case {
        uint32_t header;
        MpegDetails expected;
    };
    using M = MpegChannelMode;
    using E = MpegEmphasis;
    // The values are finer than the rows: 22050 Hz where the row says 22 kHz, and 0 for the
    // reserved sampling rate, which the row leaves blank.
    const Case cases[] = {
        {0xFFFB9064, {1, 3, 128, 44100, M::joint_stereo, E::none, false, false, true}},
        {0xFFF380C4, {2, 3, 64, 22050, M::mono, E::none, false, false, true}},
        {0xFFFDE489, {1, 2, 384, 48000, M::dual_channel, E::fifty_fifteen_us, false, true, false}},
        {0xFFF79C4B, {2, 1, 144, 0, M::joint_stereo, E::ccitt_j17, false, true, false}},
        {0xFFFE4800, {1, 1, 128, 32000, M::stereo, E::none, true, false, false}},
        {0xFFF990C2, {1, 0, 0, 44100, M::mono, E::reserved, false, false, false}},
    };
    for (const Case& c : cases) {
        // 16000 bytes last exactly one second at 128 kb/s.
        auto e = examine_bytes(stream_of(c.header, 16000).data);
        ASSERT_TRUE(e->info.stream.mpeg.has_value()) << std::hex << c.header;
        const MpegDetails& d = *e->info.stream.mpeg;
        const MpegDetails& x = c.expected;
        EXPECT_EQ(d.version, x.version) << std::hex << c.header;
        EXPECT_EQ(d.layer, x.layer) << std::hex << c.header;
        EXPECT_EQ(d.bit_rate_kbps, x.bit_rate_kbps) << std::hex << c.header;
        EXPECT_EQ(d.sampling_rate_hz, x.sampling_rate_hz) << std::hex << c.header;
        EXPECT_EQ(d.mode, x.mode) << std::hex << c.header;
        EXPECT_EQ(d.emphasis, x.emphasis) << std::hex << c.header;
        EXPECT_EQ(d.protection, x.protection) << std::hex << c.header;
        EXPECT_EQ(d.copyright, x.copyright) << std::hex << c.header;
        EXPECT_EQ(d.original, x.original) << std::hex << c.header;
        EXPECT_FALSE(e->info.stream.wave.has_value());
        EXPECT_FALSE(e->info.stream.id3.has_value());
        // 16000 bytes at the bit rate; none without one.
        if (x.bit_rate_kbps == 0) {
            EXPECT_FALSE(e->info.stream.playing_seconds.has_value());
        } else {
            ASSERT_TRUE(e->info.stream.playing_seconds.has_value());
            // The fraction is kept here, unlike in the text: at 384 kb/s the result is 128000 /
            // 384000, a third of a second.
            EXPECT_DOUBLE_EQ(*e->info.stream.playing_seconds,
                             16000.0 * 8 / (x.bit_rate_kbps * 1000));
        }
    }
    Bytes tagged = stream_of(0xFFFB9064);
    Tag{"Title", "Artist", "Album", "1999", "Comment", 17}.put(tagged);
    auto e = examine_bytes(tagged.data);
    // Asserted before the optional is dereferenced below.
    ASSERT_TRUE(e->info.stream.id3.has_value());
    EXPECT_STREQ(e->info.stream.id3->artist, "Artist");
    EXPECT_EQ(e->info.stream.id3->genre, 17);
}

// The reserved layer, the free format and the invalid bit-rate index all come out as 0 kb/s. The
// text must then be empty rather than "0 Seconds", and the 100000 bytes rule out a file too short
// as the cause.
TEST(MpegAudio, NoBitRateGivesNoPlayingTime) {
    for (uint32_t header : {0xFFF990C2u, 0xFFFB0000u, 0xFFFAF800u})
        EXPECT_STREQ(examine_bytes(stream_of(header, 100000).data)->info.song_length_text, "");
}

// Seconds are rounded down, and minutes take over above 60 of them. At 8 kb/s a second is 1000
// bytes, so 60999 bytes are still "60 Seconds" and 61000 are "1.01 Minutes". The digits behind the
// point are seconds, not a decimal fraction: 4000000 bytes at 128 kb/s last 250 s, which is 4
// minutes 10, "4.10".
TEST(MpegAudio, PlayingTimeOfTheWholeFile) {
    struct Case {
        uint32_t header;
        size_t size;
        const char* text;
    };
    const uint32_t kbps_128 = 0xFFFB9064, kbps_8 = 0xFFF31064;
    for (const Case& c :
         {Case{kbps_128, 4000000, "4.10 Minutes"}, Case{kbps_8, 60000, "60 Seconds"},
          Case{kbps_8, 60999, "60 Seconds"}, Case{kbps_8, 61000, "1.01 Minutes"},
          Case{kbps_8, 3599000, "59.59 Minutes"}, Case{kbps_128, 10437, "0 Seconds"}}) {
        auto e = examine_bytes(stream_of(c.header, c.size).data);
        EXPECT_STREQ(e->info.song_length_text, c.text) << c.size;
    }
}

TEST(MpegAudio, PlayingTimeBeyondThirtyTwoBits) {
    struct Case {
        uint64_t file_size;
        uint64_t bit_rate;
        const char* text;
    };
    // The first case is 5033164800 bits / 128000 = 39321 s, or 655 minutes 21. With UINT64_MAX
    // bytes at 1 bit per second even the product with 8 is too large for 64 bits, and the expected
    // minutes are those of the full product.
    const Case cases[] = {
        // 600 MiB: the size times 8 leaves 32 bits (which would give 5767 s).
        {629145600, 128000, "655.21 Minutes"},
        // 1073741 s: more than 16 bits of seconds.
        {uint64_t{1} << 30, 8000, "17895.41 Minutes"},
        {UINT64_MAX, 1, "2459565876494606882.00 Minutes"},
        {UINT64_MAX, 0, ""},
    };
    for (const Case& c : cases) {
        // The function is called directly with a size set by hand, as files this large cannot be
        // built in memory.
        ModuleInfo info;
        info.file_size = c.file_size;
        // An old text shows that the function writes in every case: a bit rate of 0 must clear it,
        // not leave it.
        std::strcpy(info.song_length_text, "stale");
        format_playing_time(c.bit_rate, info);
        EXPECT_STREQ(info.song_length_text, c.text);
    }
}

// The labels are padded to a common width, so the values start in the same column. The title also
// becomes the song name of the record.
TEST(MpegAudio, Id3TagInTheRightColumn) {
    Bytes b = stream_of(0xFFFB9064);
    Tag tag{"A Title", "An Artist", "An Album", "1999", "A comment", 17};
    tag.put(b);
    auto e = examine_bytes(b.data);
    EXPECT_EQ(right_cell(*e, 0), "      ID3 Tag");
    EXPECT_EQ(right_cell(*e, 1), "  Artist: An Artist");
    EXPECT_EQ(right_cell(*e, 2), "Songname: A Title");
    EXPECT_EQ(right_cell(*e, 3), "   Album: An Album");
    EXPECT_EQ(right_cell(*e, 4), "    Year: 1999");
    EXPECT_EQ(right_cell(*e, 5), " Comment: A comment");
    EXPECT_EQ(right_cell(*e, 6), "   Genre: Rock");
    EXPECT_STREQ(e->info.song_name, "A Title");
    // "A comment" covers bytes 97 to 105 and the rest of the field is zero, byte 126 included, so
    // there is no eighth row.
    EXPECT_EQ(e->info.name_row_count, 7); // comment byte 125 is not zero: no track
}

TEST(MpegAudio, TrackNumberOfVersion1_1) {
    Bytes b = stream_of(0xFFFB9064);
    Tag{"t", "a", "l", "2000", "short", 0}.put(b);
    // Version 1.1 keeps the track in the last byte of the comment field, at 126, behind a zero at
    // 125. "short" ends long before that, so the zero is there. The tag has to be in place
    // already, since its start is counted back from the end.
    b.u8(b.size() - 128 + 126, 7);
    auto e = examine_bytes(b.data);
    EXPECT_EQ(right_cell(*e, 7), "Track no: 7");
    EXPECT_EQ(e->info.name_row_count, 8);
    EXPECT_EQ(right_cell(*e, 5), " Comment: short");
    // A nonzero byte before it makes the byte part of the comment.
    b.fill(b.size() - 128 + 97, 29, 'c');
    // The 29 letters cover bytes 97 to 125, so the 7 at 126 is now the thirtieth character of the
    // comment and the track row goes away.
    auto full = examine_bytes(b.data);
    EXPECT_EQ(full->info.name_row_count, 7);
    EXPECT_EQ(right_cell(*full, 5), " Comment: " + std::string(29, 'c') + "\x07");
}

// Fields that are full have no terminator, so they must be read by their widths. Blanks are not
// trimmed, and a title of 30 of them is still the song name.
TEST(MpegAudio, TagTextsAreTakenAsStored) {
    Bytes b = stream_of(0xFFFB9064);
    Tag{std::string(30, ' '), std::string(30, 'a'), "", "12345", "", 255}.put(b);
    b.text(b.size() - 128 + 93, "12345"); // the year runs into the comment
    auto e = examine_bytes(b.data);
    EXPECT_EQ(std::string(e->info.song_name), std::string(30, ' '));
    EXPECT_EQ(right_cell(*e, 1), "  Artist: " + std::string(30, 'a'));
    // The year is four bytes wide. The fifth digit lies at 97, the first byte of the comment, and
    // shows up there.
    EXPECT_EQ(right_cell(*e, 4), "    Year: 1234");
    EXPECT_EQ(right_cell(*e, 5), " Comment: 5");
    EXPECT_EQ(right_cell(*e, 6), "   Genre: ");
}

// The names cover 0 to 147, and the bytes above give an empty string. The spellings are the
// table's own, such as "Bebob" and "Rhytmic Soul", so respelling one there fails here.
TEST(MpegAudio, GenreNames) {
    EXPECT_STREQ(id3_genre_name(0), "Blues");
    EXPECT_STREQ(id3_genre_name(17), "Rock");
    EXPECT_STREQ(id3_genre_name(40), "AlternRock");
    EXPECT_STREQ(id3_genre_name(64), "Native American");
    EXPECT_STREQ(id3_genre_name(85), "Bebob");
    EXPECT_STREQ(id3_genre_name(118), "Rhytmic Soul");
    EXPECT_STREQ(id3_genre_name(136), "Christian Gangsta");
    EXPECT_STREQ(id3_genre_name(140), "Contemporary C???");
    EXPECT_STREQ(id3_genre_name(147), "Synthpop");
    // The counter is an int because a uint8_t would wrap from 255 to 0 and the loop would not end.
    for (int g = 148; g < 256; ++g) EXPECT_STREQ(id3_genre_name(uint8_t(g)), "") << g;
    for (int g = 0; g < 148; ++g) {
        EXPECT_GT(std::strlen(id3_genre_name(uint8_t(g))), 0u) << g;
        EXPECT_LE(std::strlen(id3_genre_name(uint8_t(g))), 18u) << g;
    }
}

TEST(MpegAudio, NoTagWithoutTheIdentifierOrInShortFiles) {
    Bytes wrong = stream_of(0xFFFB9064);
    Tag{"title", "", "", "", "", 0}.put(wrong);
    // Overwrites the identifier of a complete tag, so the case of one letter is all that keeps it
    // from being shown.
    wrong.text(wrong.size() - 128, "TAg");
    EXPECT_EQ(right_cell(*examine_bytes(wrong.data), 0), "");
    // 127 bytes: no tag, even though "TAG" follows the header.
    Bytes small = stream_of(0xFFFB9064, 127);
    small.text(4, "TAG");
    auto e = examine_bytes(small.data);
    EXPECT_EQ(right_cell(*e, 0), "");
    EXPECT_EQ(e->info.name_row_count, 7);
}

// Two bytes are enough to recognise the kind, but the details need all four. With fewer there is
// no heading row, no playing time and no channel count.
TEST(MpegAudio, HeaderCutShortShowsNothing) {
    for (size_t size : {2, 3}) {
        std::vector<uint8_t> bytes = {0xFF, 0xFB, 0x90, 0x64};
        bytes.resize(size);
        auto e = examine_bytes(bytes);
        ASSERT_EQ(e->kind, Kind::mpeg_audio);
        EXPECT_EQ(e->info.name_row_count, 0);
        EXPECT_STREQ(e->info.song_length_text, "");
        EXPECT_EQ(e->info.current_descriptor.channel_count, 0);
    }
}

TEST(MpegAudioCorpus, EveryFileGivesASaneRecord) {
    // Names the variable that holds the corpus directory for the rest of the test.
    SONDRIX_REQUIRE_CORPUS(dir);
    // Either whole seconds, or minutes with two digits of seconds from 00 to 59; "4.75 Minutes"
    // would not match.
    const std::regex time("[0-9]+ Seconds|[0-9]+\\.[0-5][0-9] Minutes");
    auto paths = corpus_files_of_kind(dir, Kind::mpeg_audio);
    // Without this an empty list would pass, as the loop would check nothing.
    EXPECT_FALSE(paths.empty());
    for (const std::string& path : paths) {
        auto bytes = read_file(path);
        auto e = examine_bytes(bytes);
        ASSERT_EQ(e->kind, Kind::mpeg_audio) << path;
        EXPECT_EQ(left_cell(*e, 0), "*****  MPEG Audio Details  *****") << path;
        EXPECT_TRUE(e->info.name_row_count == 7 || e->info.name_row_count == 8) << path;
        int channels = e->info.current_descriptor.channel_count;
        EXPECT_TRUE(channels == 1 || channels == 2) << path;
        std::string length = e->info.song_length_text;
        // rfind with position 0 can match at the very start alone, so "320 kb/s" does not count as
        // a zero rate.
        bool zero_rate = left_cell(*e, 2).rfind("0 kb/s", 0) == 0;
        EXPECT_TRUE(zero_rate ? length.empty() : std::regex_match(length, time)) << path;
        // Worked out from the raw bytes, apart from the code under test. The size is compared
        // first, as the subtraction would wrap for a file below 128 bytes.
        bool tagged = bytes.size() >= 128 && std::memcmp(&bytes[bytes.size() - 128], "TAG", 3) == 0;
        EXPECT_EQ(right_cell(*e, 0) == "      ID3 Tag", tagged) << path;
    }
}

TEST(MpegAudioCorpus, SpotChecks) {
    SONDRIX_REQUIRE_CORPUS(dir);
    // FF FB 90 64; tag "checkout scanner beep" as title, artist and album
    // (the album from byte 63 on reads "c" + the rest), genre 0.
    auto beep = examine_bytes(read_file(dir + "/basic256/beep.mp3"));
    // The size includes the tag: 10437 * 8 / 128000 is 0.65 s, shown as 0.
    EXPECT_EQ(left_cell(*beep, 2), "128 kb/s, 44.1 kHz, Joint stereo");
    EXPECT_STREQ(beep->info.song_name, "checkout scanner beep");
    EXPECT_EQ(right_cell(*beep, 1), "  Artist: checkout scanner beep");
    EXPECT_EQ(right_cell(*beep, 3), "   Album: checkout scanner beep");
    EXPECT_EQ(right_cell(*beep, 6), "   Genre: Blues");
    EXPECT_STREQ(beep->info.song_length_text, "0 Seconds"); // 10437 bytes
    // FF F2 80 C0: MPEG 2 Layer III, protected, 64 kb/s, 22 kHz, mono; a
    // title of 30 blanks, genre 12; 11203 bytes.
    auto lion = examine_bytes(read_file(dir + "/scratch/SeaLion.mp3"));
    EXPECT_EQ(left_column(*lion, 1, 4),
              (std::vector<std::string>{"MPEG 2 Layer 3", "64 kb/s,   22 kHz, Mono",
                                        "Error protection: On"}));
    EXPECT_EQ(lion->info.current_descriptor.channel_count, 1);
    EXPECT_EQ(std::string(lion->info.song_name), std::string(30, ' '));
    EXPECT_EQ(right_cell(*lion, 6), "   Genre: Other");
    // 11203 * 8 / 64000 is 1.4 s, and the text keeps the plural for 1.
    EXPECT_STREQ(lion->info.song_length_text, "1 Seconds");
    // FF F3 84 70, 114624 bytes, no tag: 14 s at 64 kb/s.
    auto phone = examine_bytes(read_file(dir + "/libjs-jsxc/Rotary-Phone6.mp3"));
    EXPECT_EQ(left_cell(*phone, 2), "64 kb/s,   24 kHz, Joint stereo");
    EXPECT_STREQ(phone->info.song_length_text, "14 Seconds");
    EXPECT_EQ(right_cell(*phone, 0), "");
    // Title "Title", genre byte 255: no genre name.
    auto ape = examine_bytes(read_file(dir + "/src-taglib/ape-id3v1.mp3"));
    EXPECT_STREQ(ape->info.song_name, "Title");
    EXPECT_EQ(right_cell(*ape, 6), "   Genre: ");
    EXPECT_EQ(left_cell(*ape, 2), "32 kb/s, 44.1 kHz, Joint stereo");
    // 44 bytes, FF FE 48 00: Layer I, too short for a tag.
    auto tiny = examine_bytes(read_file(dir + "/libpython3.11-testsuite/utf-16.file"));
    // These four bytes also read as a UTF-16 byte order mark followed by the letter H. Such a text
    // is taken for MPEG audio because FF FE passes as the start of a frame header.
    EXPECT_EQ(left_cell(*tiny, 1), "MPEG 1 Layer 1");
    EXPECT_EQ(tiny->info.name_row_count, 7);
}

// The tag is found by its distance from the end, so it is whole only in the full 428 bytes. In a
// shorter prefix the last 128 bytes begin before "TAG".
TEST(MpegAudioTruncation, EveryPrefixExaminesCleanly) {
    Bytes crafted = stream_of(0xFFFB9064, 300);
    Tag{"t", "a", "l", "1999", "c", 1}.put(crafted);
    examine_prefixes(crafted.data, "crafted");
}

} // namespace
} // namespace sondrix::test
