// The UTF-8 conversion table against the glyph encoder it was built from,
// for every code, alone and in a longer text.
#include <string>

#include "formats/charset.h"
#include "platform/console.h"
#include "tests/test_support.h"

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
