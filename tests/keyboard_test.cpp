/*
 * Feeds terminal byte strings to InputDecoder and compares the resulting events with the expected
 * key codes, scan codes, shift bits and mouse fields. Most tests go through decode, which runs a
 * fresh decoder over one string, or through codes, which keeps just the key codes from its events.
 * The tests on waiting, flushing and split input drive a decoder by hand, because they look at
 * what it holds between two calls of feed. The closing test calls cp437_of directly.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/key_decoder.h"
#include "screen/keys.h"

namespace sondrix {
namespace {

// A new decoder for each call keeps held bytes of one case out of the next. The events are drained
// before the flush, so the flush acts on nothing but what the decoder was still holding.
std::vector<InputEvent> decode(const std::string& bytes, bool flush = false) {
    InputDecoder d;
    d.feed(bytes);
    std::vector<InputEvent> events;
    InputEvent e;
    while (d.next(e)) events.push_back(e);
    if (flush) {
        d.flush();
        while (d.next(e)) events.push_back(e);
    }
    // Without a flush this cannot fail, so a case may end in the middle of a sequence. It is an
    // EXPECT because the ASSERT macros return without a value and do not compile in a function
    // that returns one.
    EXPECT_FALSE(flush && d.partial()) << "bytes left after a flush";
    return events;
}

// Repeats count as keys here, releases do not. An empty result therefore does not show that the
// decoder was silent: it may have given releases or events of another kind.
std::vector<uint16_t> codes(const std::string& bytes, bool flush = false) {
    std::vector<uint16_t> out;
    for (const InputEvent& e : decode(bytes, flush))
        if (e.kind == InputKind::key && e.action != KeyAction::release) out.push_back(e.code);
    return out;
}

struct KeyCase {
    const char* what;
    std::string bytes;
    std::vector<uint16_t> expected;
};

// Some literals are split because a hex escape takes in every hex digit that follows: "\x1ba"
// would be one escape, while "\x1bv" ends before the v. The modifier parameter is 1 plus a bit sum
// of shift 1, alt 2, ctrl 4 and meta 8, so "1;5P" is ctrl-f1, and "20;9~" shows meta giving the
// same code as alt. Cases with a trailing letter check that decoding resumes directly after an
// ignored sequence; the cut-off one checks that a control byte ends a sequence and still counts as
// a key.
TEST(KeyDecoder, TerminalSequencesGiveBiosKeyCodes) {
    const KeyCase cases[] = {
        {"plain letter", "a", {97}},
        {"capital", "A", {65}},
        {"enter", "\r", {13}},
        {"tab", "\t", {9}},
        {"space", " ", {32}},
        {"backspace", "\x7f", {8}},
        {"ctrl-a", "\x01", {1}},
        {"e acute, UTF-8", "\xc3\xa9", {0x82}},
        {"no such glyph", "\xe2\x82\xac", {}},
        {"alt-a",
         "\x1b"
         "a",
         {key::alt_a}},
        {"alt-A is alt-a",
         "\x1b"
         "A",
         {key::alt_a}},
        {"alt-v", "\x1bv", {key::alt_v}},
        {"alt-d",
         "\x1b"
         "d",
         {key::alt_d}},
        {"alt-x", "\x1bx", {key::alt_x}},
        {"alt-o", "\x1bo", {key::alt_o}},
        {"alt-1",
         "\x1b"
         "1",
         {extended(0x78)}},
        {"alt-comma", "\x1b,", {extended(0x33)}},
        {"f1 xterm", "\x1bOP", {key::f1}},
        {"f1 vt220", "\x1b[11~", {key::f1}},
        {"f1 linux", "\x1b[[A", {key::f1}},
        {"f3 xterm", "\x1bOR", {key::f3}},
        {"f3 kitty", "\x1b[13~", {key::f3}},
        {"f5", "\x1b[15~", {key::f5}},
        {"f5 linux", "\x1b[[E", {key::f5}},
        {"f8", "\x1b[19~", {key::f8}},
        {"f9", "\x1b[20~", {key::f9}},
        {"f10", "\x1b[21~", {key::f10}},
        {"f11", "\x1b[23~", {extended(0x85)}},
        {"shift-f1", "\x1b[1;2P", {extended(0x54)}},
        {"ctrl-f1", "\x1b[1;5P", {extended(0x5E)}},
        {"alt-f1", "\x1b[1;3P", {key::alt_f1}},
        {"alt-f3", "\x1b[1;3R", {key::alt_f1 + 2}},
        {"alt-f8", "\x1b[19;3~", {key::alt_f8}},
        {"alt-f9", "\x1b[20;3~", {key::alt_f9}},
        {"alt-f10", "\x1b[21;3~", {key::alt_f1 + 9}},
        {"meta-f9", "\x1b[20;9~", {key::alt_f9}},
        {"up", "\x1b[A", {key::up}},
        {"up application", "\x1bOA", {key::up}},
        {"down", "\x1b[B", {key::down}},
        {"left", "\x1b[D", {key::left}},
        {"right", "\x1b[C", {key::right}},
        {"ctrl-up", "\x1b[1;5A", {extended(0x8D)}},
        {"alt-down", "\x1b[1;3B", {extended(0xA0)}},
        {"home", "\x1b[H", {key::home}},
        {"home vt220", "\x1b[1~", {key::home}},
        {"home rxvt", "\x1b[7~", {key::home}},
        {"home application", "\x1bOH", {key::home}},
        {"end", "\x1b[F", {key::end}},
        {"end vt220", "\x1b[4~", {key::end}},
        {"page up", "\x1b[5~", {key::page_up}},
        {"page down", "\x1b[6~", {key::page_down}},
        {"shift-tab", "\x1b[Z", {extended(0x0F)}},
        {"keypad enter", "\x1bOM", {13}},
        {"kitty esc", "\x1b[27u", {key::esc}},
        {"kitty alt-a", "\x1b[97;3u", {key::alt_a}},
        {"kitty shifted key", "\x1b[49:33;2u", {'!'}},
        {"kitty shift-a", "\x1b[97;2u", {'A'}},
        {"kitty enter", "\x1b[13u", {13}},
        {"kitty keypad enter", "\x1b[57414u", {13}},
        {"kitty f9 press", "\x1b[20;1:1~", {key::f9}},
        {"kitty release gives no key", "\x1b[97;1:3u", {}},
        {"esc then up", "\x1b\x1b[A", {key::esc, key::up}},
        {"several at once", "\x1b[A\x1b[Bq", {key::up, key::down, 'q'}},
        {"unknown tilde key", "\x1b[99~a", {'a'}},
        {"device attributes reply",
         "\x1b[?62;22c"
         "b",
         {'b'}},
        {"focus report",
         "\x1b[I"
         "c",
         {'c'}},
        {"cut-off sequence", "\x1b[1\x01", {1}},
    };
    // EXPECT lets the remaining cases run after a mismatch, and the label tells which one failed.
    for (const KeyCase& c : cases) EXPECT_EQ(codes(c.bytes), c.expected) << c.what;
}

// An escape byte may be the key itself or the start of a sequence. Until flush decides, next gives
// nothing and partial reports that bytes are held.
TEST(KeyDecoder, LoneEscapeWaitsThenIsEscKey) {
    InputDecoder d;
    InputEvent e;
    d.feed("\x1b");
    EXPECT_FALSE(d.next(e));
    EXPECT_TRUE(d.partial());
    d.flush();
    ASSERT_TRUE(d.next(e));
    EXPECT_EQ(e.code, key::esc);
    EXPECT_FALSE(d.partial());
    // After the flush a new sequence waits again.
    d.feed("\x1b[");
    EXPECT_FALSE(d.next(e));
    d.feed("B");
    ASSERT_TRUE(d.next(e));
    EXPECT_EQ(e.code, key::down);
}

// With nothing after them, ESC O and ESC [ can still be read as alt with that character. Once
// parameters have arrived, as in the third string, no such reading is left and the flush drops the
// bytes without a key.
TEST(KeyDecoder, IntroducersAloneAreAltKeysOnceNothingFollows) {
    EXPECT_EQ(codes("\x1bO", true), std::vector<uint16_t>{key::alt_o});
    EXPECT_EQ(codes("\x1b[", true), std::vector<uint16_t>{extended(0x1A)});
    EXPECT_TRUE(codes("\x1b[1;3", true).empty());
}

// Parameters read so far must survive from one feed to the next, and next must stay false until
// the final tilde. The modifier 3 is 1 + 2, which is alt.
TEST(KeyDecoder, SequenceSplitAcrossReadsIsOneKey) {
    InputDecoder d;
    InputEvent e;
    for (char c : std::string("\x1b[19;3")) {
        d.feed(std::string(1, c));
        EXPECT_FALSE(d.next(e));
    }
    d.feed("~");
    ASSERT_TRUE(d.next(e));
    EXPECT_EQ(e.code, key::alt_f8);
    EXPECT_EQ(e.shift, shift::alt);
}

// The 200 digits never reach a final byte. The decoder has to give up on them by itself, or the
// following "a" would be taken as part of the sequence instead of as a key.
TEST(KeyDecoder, OverlongSequenceIsDroppedNotHeld) {
    InputDecoder d;
    InputEvent e;
    d.feed("\x1b[" + std::string(200, '1'));
    EXPECT_FALSE(d.next(e));
    EXPECT_FALSE(d.partial());
    d.feed("a");
    ASSERT_TRUE(d.next(e));
    EXPECT_EQ(e.code, 'a');
    // Three kinds of broken UTF-8: a stray continuation byte, a byte that never occurs in UTF-8,
    // and a lead byte whose continuation is missing. The z that interrupts the last one must not
    // be lost with it.
    EXPECT_EQ(codes(std::string("\x80\xff\xc3") + "z"), std::vector<uint16_t>{'z'});
}

// The number after the colon is the event type, 2 for repeat and 3 for release. This uses decode
// because codes would discard the release. The modifier 7 is 1 + 2 + 4, alt with ctrl.
TEST(KeyDecoder, ReportsScanCodesShiftAndEventTypes) {
    std::vector<InputEvent> e = decode("\x1b[5;1:2~\x1b[6;1:3~\x1b[1;7A");
    ASSERT_EQ(e.size(), 3u);
    EXPECT_EQ(e[0].scan, scan::page_up);
    EXPECT_EQ(e[0].action, KeyAction::repeat);
    EXPECT_EQ(e[1].scan, scan::page_down);
    EXPECT_EQ(e[1].action, KeyAction::release);
    EXPECT_EQ(e[2].shift, shift::ctrl | shift::alt);
}

TEST(KeyDecoder, KittyModifierKeysAndFlagsReply) {
    std::vector<InputEvent> e = decode("\x1b[57443;3u\x1b[57442;7u\x1b[57443;5:3u\x1b[?15u");
    ASSERT_EQ(e.size(), 4u);
    EXPECT_EQ(e[0].kind, InputKind::modifiers);
    EXPECT_EQ(e[0].shift, shift::alt);
    EXPECT_EQ(e[1].shift, shift::alt | shift::ctrl);
    EXPECT_EQ(e[2].shift, shift::ctrl);
    EXPECT_EQ(e[2].action, KeyAction::release);
    EXPECT_EQ(e[3].kind, InputKind::kitty_flags);
    EXPECT_EQ(e[3].flags, 15);
}

// The first number is a bit sum: the low bits are the button, 4 is shift, 8 alt, 16 ctrl, 32
// motion and 64 the wheel. So 24 is button 0 with alt and ctrl, and 65 is wheel button 1. A final
// m instead of M means release.
TEST(KeyDecoder, SgrMouseReports) {
    struct Case {
        std::string bytes;
        int button, column, row;
        bool released, motion, wheel;
        uint8_t shift;
    } cases[] = {
        {"\x1b[<0;10;25M", 0, 10, 25, false, false, false, 0},
        {"\x1b[<0;10;25m", 0, 10, 25, true, false, false, 0},
        {"\x1b[<2;1;1M", 2, 1, 1, false, false, false, 0},
        {"\x1b[<8;3;4M", 0, 3, 4, false, false, false, shift::alt},
        {"\x1b[<24;3;4m", 0, 3, 4, true, false, false, shift::alt | shift::ctrl},
        {"\x1b[<4;3;4M", 0, 3, 4, false, false, false, shift::left_shift},
        {"\x1b[<32;200;60M", 0, 200, 60, false, true, false, 0},
        {"\x1b[<65;1;1M", 1, 1, 1, false, false, true, 0},
    };
    for (const Case& c : cases) {
        std::vector<InputEvent> e = decode(c.bytes);
        // The assertion protects the e[0] reads below. The message leaves out the leading escape
        // byte, so that a failure does not send a live sequence to the terminal.
        ASSERT_EQ(e.size(), 1u) << c.bytes.substr(1);
        EXPECT_EQ(e[0].kind, InputKind::mouse);
        EXPECT_EQ(e[0].button, c.button);
        EXPECT_EQ(e[0].column, c.column);
        EXPECT_EQ(e[0].row, c.row);
        EXPECT_EQ(e[0].released, c.released);
        EXPECT_EQ(e[0].motion, c.motion);
        EXPECT_EQ(e[0].wheel, c.wheel);
        EXPECT_EQ(e[0].shift, c.shift) << c.bytes.substr(1);
    }
}

// Zero stands for "no such character". 0x7F gives zero here although the decoder turns that byte
// into backspace, so the decoder's key does not come from this table.
TEST(KeyDecoder, Cp437OfUnicode) {
    EXPECT_EQ(cp437_of(U'A'), 'A');
    EXPECT_EQ(cp437_of(U'\u2550'), 0xCD);
    EXPECT_EQ(cp437_of(U'\u00a0'), 0xFF);
    EXPECT_EQ(cp437_of(U'\u20ac'), 0);
    EXPECT_EQ(cp437_of(U'\x7f'), 0);
}

} // namespace
} // namespace sondrix
