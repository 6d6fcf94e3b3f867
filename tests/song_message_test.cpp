/*
 * Stores message text in a byte buffer, loads it through a locator and compares the resulting
 * lines with those expected. The cases pass through lines_of, which loads the message and then
 * fetches its lines one by one, except the last, which calls the run expander directly. Between
 * them they cover line ends, word wrap, fixed widths, packed runs, the limit of 200 lines and text
 * shorter than its stated length.
 */
#include <gtest/gtest.h>

#include "formats/message.h"
#include "formats/reader.h"
#include "tests/test_support.h"

namespace sondrix::test {
namespace {

constexpr uint32_t at = 16; // the message's offset in the test file

// The locator is a copy, so a test can change and reuse its own. The length is filled in from the
// text only when the locator gives none and is not packed; a packed one must bring its expanded
// length and its packed size.
std::vector<std::string> lines_of(const std::string& stored, MessageLocator loc) {
    Bytes b;
    b.text(at, stored);
    MemorySource source(b.data);
    Reader r(source);
    loc.offset = at;
    if (loc.length == 0 && loc.packed == 0) loc.length = static_cast<uint32_t>(stored.size());
    SongMessage message;
    EXPECT_EQ(load_song_message(r, loc, message), MessageLoad::loaded);
    EXPECT_TRUE(message.loaded);
    std::vector<std::string> out;
    for (int i = 0; i < loc.line_count; ++i) {
        MessageLine line = message_line(message, loc, i);
        out.emplace_back(line.text, line.length);
    }
    return out;
}

// A line_end of -1 matches no byte, so the width alone cuts the lines; 0 is a real line end.
MessageLocator width(uint8_t w, int16_t line_end = 13) {
    MessageLocator loc;
    loc.line_width = w;
    loc.line_end = line_end;
    return loc;
}

using Lines = std::vector<std::string>;

TEST(SongMessage, LineEndsAndWordWrap) {
    EXPECT_EQ(lines_of("the quick brown fox", width(10)), (Lines{"the quick", "brown fox"}));
    EXPECT_EQ(lines_of("abcdefghijklmno", width(10)), (Lines{"abcdefghij", "klmno"}));
    EXPECT_EQ(lines_of("one\rtwo", MessageLocator{}), (Lines{"one", "two"}));
    // Only the CR ends a line here, so the LF stays as the first character of the next.
    EXPECT_EQ(lines_of("one\r\ntwo", MessageLocator{}), (Lines{"one", "\ntwo"}));
    // A full line followed by a blank consumes the blank.
    EXPECT_EQ(lines_of("0123456789 next", width(10)), (Lines{"0123456789", "next"}));
    // Length 0 still gives one (empty) line.
    EXPECT_EQ(lines_of("", MessageLocator{}), (Lines{""}));
}

TEST(SongMessage, ZeroPaddedLinesOfMultitracker) {
    // The explicit size keeps the embedded zeros; without it the string would stop at the first.
    std::string two_zeros = std::string("AAA\0\0BBB", 8);
    std::string one_zero = std::string("AAA\0BBB", 7);
    EXPECT_EQ(lines_of(two_zeros, width(40, 0)), (Lines{"AAA", "", "BBB"}));
    EXPECT_EQ(lines_of(one_zero, width(40, 0)), (Lines{"AAA", "BBB"}));
}

TEST(SongMessage, BlankCharacterBecomesABlank) {
    MessageLocator x = width(10, 0);
    x.blank_char = 0;
    // Zero is both line end and blank here, and blank wins. The first ten characters read "ab cd
    // efg", so the line breaks at the second of the two blanks and keeps the first.
    EXPECT_EQ(lines_of(std::string("ab\0cd\0\0efgh ijk", 15), x), (Lines{"ab cd ", "efgh ijk"}));
    MessageLocator extreme;
    extreme.line_end = 0xCC;
    extreme.blank_char = 0x81;
    EXPECT_EQ(lines_of("a\x81"
                       "b\xCC"
                       "c",
                       extreme),
              (Lines{"a b", "c"}));
}

TEST(SongMessage, FixedWidthLines) {
    std::string text = std::string(32, 'a') + std::string(30, 'b') + "  " + std::string(32, 'c');
    EXPECT_EQ(lines_of(text, width(32, -1)),
              (Lines{std::string(32, 'a'), std::string(30, 'b') + "  ", std::string(32, 'c')}));
    EXPECT_EQ(lines_of("abcde", width(2, -1)), (Lines{"ab", "cd", "e"}));
    // More lines than the table holds stop at 200.
    EXPECT_EQ(lines_of(std::string(1000, 'x'), width(1, -1)).size(), 200u);
}

TEST(SongMessage, AtMost200Lines) {
    std::string text;
    for (int i = 0; i < 250; ++i) text += "line\r";
    Lines lines = lines_of(text, MessageLocator{});
    EXPECT_EQ(lines.size(), 200u);
    EXPECT_EQ(lines.back(), "line");
}

TEST(SongMessage, PackedRuns) {
    MessageLocator packed;
    packed.packed = 1;
    packed.length = 6;
    packed.packed_size = 4;
    // A run is 0xFF, the byte, then the count: five A's and a plain B make the six bytes of
    // length.
    EXPECT_EQ(lines_of("\xFF\x41\x05\x42", packed), (Lines{"AAAAAB"}));
    // Expanding past length stops at length; a run cut by the end of the
    // stored bytes writes nothing more.
    packed.length = 3;
    packed.packed_size = 6;
    EXPECT_EQ(lines_of("\xFF\x41\x09xy\xFF", packed), (Lines{"AAA"}));
}

TEST(SongMessage, RunsSplitAcrossPieces) {
    // A run code that straddles the 4096-byte pieces of the packed reader.
    std::string stored(4095, 'x');
    // The 0xFF is byte 4096, the last of the first piece; its value and count come in the next.
    stored += "\xFF\x41\x03";
    MessageLocator packed;
    packed.packed = 1;
    packed.length = 4098;
    packed.packed_size = static_cast<uint32_t>(stored.size());
    packed.line_width = 255;
    Lines lines = lines_of(stored, packed);
    std::string all;
    for (auto& l : lines) all += l;
    EXPECT_EQ(all, std::string(4095, 'x') + "AAA");
}

TEST(SongMessage, TruncatedMessageKeepsWhatIsThere) {
    MessageLocator loc;
    loc.length = 5000; // the file ends long before
    EXPECT_EQ(lines_of("short", loc), (Lines{"short"}));
}

TEST(ExpandRuns, ZeroCountAndBounds) {
    uint8_t out[4] = {};
    RunState s;
    // The zero count writes no z, and the run of 200 stops after the two bytes left in out.
    const uint8_t src[] = {'a', 0xFF, 'z', 0, 'b', 0xFF, 'c', 200};
    EXPECT_EQ(expand_runs(out, sizeof out, src, sizeof src, 0xFF, s), 4u);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(out), 4), "abcc");
}

} // namespace
} // namespace sondrix::test
