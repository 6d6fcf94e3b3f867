/*
 * Builds small Extreme Tracker files byte by byte and checks the names, channel count and message
 * that examining them gives. The strings after the fixed part have no stored offsets, so each is
 * reached by stepping over the ones before it. Calls on the builder must therefore follow the
 * file's order: song name, sample names, channel names, pattern names, then the message.
 */
#include "tests/handler_fixtures.h"

namespace sondrix::test {
namespace {

// Appends length-prefixed strings after the fixed part of the file.
struct ExtremeTracker {
    Bytes bytes;
    // Offset where the next string goes. It starts at the size of the fixed part, 18 bytes plus 17
    // per sample, and each append moves it past what it wrote.
    size_t end;

    ExtremeTracker(uint8_t channel_byte, uint8_t samples, uint16_t patterns, uint16_t song_length)
        : bytes(18 + 17 * samples), end(18 + 17 * size_t{samples}) {
        bytes.text(0, "Extreme").u8(9, channel_byte).u8(10, samples).u16le(11, patterns);
        bytes.u16le(13, song_length);
    }
    ExtremeTracker& string(const std::string& s) {
        // One length byte leads the text, so a string may hold at most 255 characters; a longer
        // one would store its size modulo 256 while end moved by the whole size.
        bytes.u8(end, static_cast<uint8_t>(s.size())).text(end + 1, s);
        end += 1 + s.size();
        return *this;
    }
    ExtremeTracker& message(const std::string& text) {
        bytes.u16le(end, static_cast<uint16_t>(text.size())).text(end + 2, text);
        end += 2 + text.size();
        return *this;
    }
};

TEST(ExtremeTracker, WalksTheNamesToTheMessage) {
    // 4 channels (0xE3 keeps only its low 5 bits) and 3 patterns: 7 names
    // between the sample names and the message.
    ExtremeTracker x(0xE3, 3, 3, 7);
    x.string("Song title").string("kick").string("").string("hats");
    for (const char* name : {"ch1", "ch2", "", "ch4", "pattern a", "pattern b", "c"})
        x.string(name);
    // The literal is split because a hex escape takes every hex digit after it: \xCC directly
    // before "end" would swallow the e.
    x.message("Line\xCC"
              "one\x81two\xCC"
              "end");
    auto e = examine_bytes(x.bytes.data);
    expect_sane_record(*e, Kind::extreme_tracker);
    const FormatDescriptor& d = e->info.current_descriptor;
    EXPECT_EQ(d.channel_count, 4);
    EXPECT_EQ(e->info.names.name_count(), 3);
    EXPECT_STREQ(e->info.song_length_text, "7 Patterns");
    EXPECT_STREQ(e->info.song_name, "Song title");
    EXPECT_EQ(d.song_name_offset, 18u + 17 * 3 + 1);
    EXPECT_EQ(d.song_name_length, 10u);
    EXPECT_EQ(left_cell(*e, 0), "  1  kick");
    EXPECT_EQ(left_cell(*e, 1), "  2  ");
    EXPECT_EQ(right_cell(*e, 0), "  3  hats");
    EXPECT_EQ(e->locator.length, 16u);
    EXPECT_EQ(e->locator.blank_char, 0x81);
    EXPECT_EQ(e->locator.line_end, 0xCC);
    EXPECT_EQ(e->locator.line_width, 80);
    EXPECT_EQ(e->message, (std::vector<std::string>{"Line", "one two", "end"}));
}

TEST(ExtremeTracker, ChannelBitsAndEmptyItems) {
    // 32 channels, an empty song name, no message.
    ExtremeTracker x(0x1F, 1, 0, 2);
    x.string("").string("lone");
    for (int i = 0; i < 32; ++i) x.string("c");
    x.message("");
    auto e = examine_bytes(x.bytes.data);
    expect_sane_record(*e, Kind::extreme_tracker);
    EXPECT_EQ(e->info.current_descriptor.channel_count, 32);
    EXPECT_STREQ(e->info.song_name, "");
    EXPECT_EQ(left_cell(*e, 0), "  1  lone");
    EXPECT_EQ(e->locator.offset, 0u);
}

TEST(ExtremeTracker, NamesCutOffByTheEndOfFile) {
    ExtremeTracker x(0, 3, 0, 1);
    x.string("song").string("first").string("second");
    x.bytes.data.resize(x.end - 2); // "second" loses its last two characters
    auto e = examine_bytes(x.bytes.data);
    expect_sane_record(*e, Kind::extreme_tracker);
    EXPECT_EQ(left_cell(*e, 0), "  1  first");
    // The length byte still says 6 but 4 characters remain, so the name stops where the file does;
    // the third sample has no bytes left and keeps a bare number.
    EXPECT_EQ(left_cell(*e, 1), "  2  seco");
    EXPECT_EQ(right_cell(*e, 0), "  3  ");
    EXPECT_EQ(e->locator.offset, 0u);
}

TEST(ExtremeTracker, EveryPrefixIsExamined) {
    // Many patterns: the walk past their names ends with the file.
    ExtremeTracker x(0x03, 40, 65535, 3);
    x.string("Prefix song");
    for (int i = 0; i < 40; ++i) x.string("sample " + std::to_string(i));
    // 4 channel names and 65535 pattern names are due here, and 20 strings are given.
    for (int i = 0; i < 20; ++i) x.string("name");
    examine_prefixes(x.bytes.data);

    ExtremeTracker y(0x01, 2, 1, 1);
    y.string("s").string("a").string("b").string("c1").string("c2").string("p").message("m\xCCn");
    examine_prefixes(y.bytes.data);
}

} // namespace
} // namespace sondrix::test
