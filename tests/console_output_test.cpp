// The UTF-8 conversion table against the glyph encoder it was built from,
// for every code, alone and in a longer text.
#include <string>

#include "platform/console.h"
#include "tests/test_support.h"
#include "text/charset.h"

namespace sondrix::test {
namespace {

TEST(ConsoleOutput, EveryCodeConvertsToItsGlyph) {
    std::string all;
    std::string expected;
    for (int c = 0; c < 256; ++c) {
        std::string one(1, static_cast<char>(c));
        std::string glyph;
        if (c == '\n' || c == '\t')
            glyph = one;
        else
            append_utf8(glyph, cp437_to_unicode[c]);
        EXPECT_EQ(convert_for_output(one, Charset::utf8, false), glyph) << c;
        all += one;
        expected += glyph;
    }
    EXPECT_EQ(convert_for_output(all, Charset::utf8, true), expected);
    EXPECT_EQ(convert_for_output(all, Charset::passthrough, false), all);
}

} // namespace
} // namespace sondrix::test

namespace sondrix::test {
namespace {

// JSON and the list are UTF-8 already: they pass to files and pipes as they
// are, and a terminal never gets a control or, outside UTF-8, a byte past
// ASCII.
TEST(ConsoleOutput, Utf8TextForFilesAndTerminals) {
    struct Case {
        Charset charset;
        bool terminal;
        std::string expected;
    };
    const std::string text = "caf\xC3\xA9 \xE2\x98\xBA\t\x1B[1m \xC2\x9B\x7F\n";
    const Case cases[] = {
        {Charset::utf8, false, text},
        {Charset::passthrough, false, text},
        {Charset::utf8, true, "caf\xC3\xA9 \xE2\x98\xBA\t?[1m ??\n"},
        {Charset::passthrough, true, "caf? ?\t?[1m ??\n"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(convert_utf8_for_output(text, c.charset, c.terminal), c.expected)
            << (c.charset == Charset::utf8) << c.terminal;
}

} // namespace
} // namespace sondrix::test
