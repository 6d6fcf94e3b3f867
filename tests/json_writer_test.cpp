// The JSON writer against a real parser: every string it writes parses back
// to the text given (bad UTF-8 as U+FFFD), and no control byte is left raw.
#include <nlohmann/json.hpp>

#include <string>
#include <vector>

#include "driver/json_writer.h"
#include "tests/test_support.h"
#include "text/charset.h"

namespace sondrix::test {
namespace {

// Returns the complete JSON string, quotes included, so that the result can be parsed as a
// document of its own.
std::string written(std::string_view text) {
    std::string out;
    append_json_string(out, text);
    return out;
}

// No raw C0 byte, DEL or UTF-8 C1 control in the written text.
void expect_only_printable(const std::string& json) {
    for (size_t i = 0; i < json.size(); ++i) {
        // Where char is signed, a byte such as 0xC2 would be negative and count as below 0x20; the
        // cast prevents that.
        auto c = static_cast<uint8_t>(json[i]);
        EXPECT_FALSE(c < 0x20 || c == 0x7F) << "raw byte " << int(c) << " in " << json;
        // In UTF-8 the C1 controls U+0080 to U+009F are 0xC2 followed by 0x80 to 0x9F. From 0xA0
        // on the same lead byte starts printable characters.
        if (c == 0xC2 && i + 1 < json.size()) {
            EXPECT_GE(static_cast<uint8_t>(json[i + 1]), 0xA0) << "raw C1 control in " << json;
        }
    }
}

TEST(JsonWriter, StringsParseBackAndStayPrintable) {
    struct Case {
        std::string given;
        std::string parsed;
    };
    // All 128 ASCII characters, so the quote, the backslash, NUL and DEL are each escaped and read
    // back at least once.
    std::string every_ascii;
    for (int c = 0; c < 0x80; ++c) every_ascii += static_cast<char>(c);
    const std::string fffd = "\xEF\xBF\xBD";
    // Malformed input gives one U+FFFD per byte, not one per broken sequence: the cut "\xE2\x82"
    // becomes two and the surrogate's three bytes become three. The NUL case passes its length, 3
    // + 1 + 6 = 10, because a plain literal would end at the zero.
    const std::vector<Case> cases = {
        {"", ""},
        {"plain text", "plain text"},
        {"quote \" and backslash \\", "quote \" and backslash \\"},
        {every_ascii, every_ascii},
        {std::string("nul\0inside", 10), std::string("nul\0inside", 10)},
        {"\x1B[2J\x1B]0;title\x07", "\x1B[2J\x1B]0;title\x07"},
        {"C1 \xC2\x9B"
         "31m and \xC2\x85",
         "C1 \xC2\x9B"
         "31m and \xC2\x85"},
        {"\xC2\xA0 \xC3\xA9 \xE2\x98\xBA \xF0\x9F\x8E\xB5",
         "\xC2\xA0 \xC3\xA9 \xE2\x98\xBA \xF0\x9F\x8E\xB5"},
        {"lone \x80 continuation", "lone " + fffd + " continuation"},
        {"overlong \xC0\x80", "overlong " + fffd + fffd},
        {"surrogate \xED\xA0\x80", "surrogate " + fffd + fffd + fffd},
        {"cut \xE2\x82", "cut " + fffd + fffd},
        {"past U+10FFFF \xF4\x90\x80\x80", "past U+10FFFF " + fffd + fffd + fffd + fffd},
        {"latin-1 \xE9t\xE9", "latin-1 " + fffd + "t" + fffd},
    };
    for (const Case& c : cases) {
        std::string json = written(c.given);
        // Must look at the text before parsing, since the parser turns the escapes back into the
        // controls they stand for.
        expect_only_printable(json);
        nlohmann::json parsed = nlohmann::json::parse(json);
        ASSERT_TRUE(parsed.is_string()) << json;
        EXPECT_EQ(parsed.get<std::string>(), c.parsed) << json;
    }
}

TEST(JsonWriter, NestedValuesParseWithTheirTypes) {
    std::string out;
    // The writer appends to out and sets the commas itself, so the calls below give only keys,
    // values and nesting. Each begin needs its end before out is a complete document.
    JsonWriter w(out);
    w.begin_object();
    w.key("schema");
    w.integer(1);
    w.key("size");
    // The largest unsigned value does not fit a signed 64-bit integer and would lose digits as a
    // double, so it needs its own call.
    w.unsigned_integer(UINT64_MAX);
    w.key("negative");
    w.integer(INT64_MIN);
    w.key("seconds");
    w.decimal(12.5);
    w.key("whole");
    w.decimal(3.0);
    w.key("infinite");
    // The division gives infinity, which JSON cannot express; the writer puts null in its place.
    w.decimal(1.0 / 0.0);
    w.key("flags");
    w.begin_array();
    w.boolean(true);
    w.boolean(false);
    w.null();
    w.end_array();
    w.key("empty");
    w.begin_array();
    w.end_array();
    w.key("list");
    w.begin_array();
    w.begin_object();
    w.key("n");
    w.integer(1);
    w.end_object();
    // An empty object as second element checks that the comma between elements does not depend on
    // what the object holds.
    w.begin_object();
    w.end_object();
    w.end_array();
    w.end_object();

    nlohmann::json j = nlohmann::json::parse(out);
    EXPECT_EQ(j["schema"], 1);
    EXPECT_EQ(j["size"].get<uint64_t>(), UINT64_MAX);
    EXPECT_EQ(j["negative"].get<int64_t>(), INT64_MIN);
    EXPECT_DOUBLE_EQ(j["seconds"].get<double>(), 12.5);
    // A whole decimal is written without a fraction: "3.0" would be parsed as a floating-point
    // number and fail here.
    EXPECT_TRUE(j["whole"].is_number_integer()) << out;
    EXPECT_TRUE(j["infinite"].is_null());
    EXPECT_EQ(j["flags"], nlohmann::json::parse("[true,false,null]"));
    EXPECT_TRUE(j["empty"].is_array() && j["empty"].empty());
    EXPECT_EQ(j["list"].size(), 2u);
    EXPECT_EQ(j["list"][0]["n"], 1);
    EXPECT_EQ(out.find('\n'), std::string::npos) << "one line";
}

// The one-piece opening of a listed name's object is what the general calls
// write, for names plain or not, short or past the one piece's room, and
// the object takes further members.
TEST(JsonWriter, NumberedNameIsTheObjectOfTheGeneralCalls) {
    const std::string names[] = {"",
                                 "kick",
                                 "quote \" and \\",
                                 "caf\xC3\xA9",
                                 "\x1B[2J",
                                 std::string(115, 'a'),
                                 std::string(116, 'b'),
                                 std::string(500, 'c')};
    // INT64_MIN is the longest number possible, 20 characters with its sign, and has no positive
    // counterpart in 64 bits.
    for (int64_t number : {int64_t{1}, int64_t{255}, INT64_MIN}) {
        std::string fast, general;
        JsonWriter f(fast), g(general);
        // Both writers work inside an array, so the comma before the second and later objects is
        // compared too.
        f.begin_array();
        g.begin_array();
        for (const std::string& name : names) {
            // Leaves the object open after the name. The caller adds further members and must
            // close it with end_object.
            f.begin_numbered_name(number, name);
            f.key("more");
            f.integer(1);
            f.end_object();
            g.begin_object();
            g.member("number", number);
            g.member("name", name);
            g.key("more");
            g.integer(1);
            g.end_object();
        }
        f.end_array();
        g.end_array();
        // Compares the bytes, which is stricter than parsing both: spacing, escapes and member
        // order must match as well.
        EXPECT_EQ(fast, general);
        EXPECT_EQ(nlohmann::json::parse(fast).size(), std::size(names));
    }
}

TEST(TextCharsets, EveryByteDecodesToValidTextAndKnownGlyphs) {
    for (TextCharset set : {TextCharset::cp437, TextCharset::iso_8859_1, TextCharset::atari_st}) {
        std::string all;
        for (int c = 0; c < 256; ++c) all += static_cast<char>(c);
        std::string utf8;
        append_decoded(utf8, all, set);
        // Valid UTF-8: the writer keeps every byte of it.
        nlohmann::json parsed = nlohmann::json::parse(written(utf8));
        // Any malformed sequence from the decoder would come back as U+FFFD and differ from utf8.
        EXPECT_EQ(parsed.get<std::string>(), utf8) << charset_id(set);
    }
    struct Case {
        TextCharset set;
        uint8_t byte;
        char32_t expected;
    };
    // The same byte must follow its set: 0x7F is a house in CP437 but an increment sign on the
    // Atari ST, and ß is 0xE1, 0xDF or 0x9E. ISO 8859-1 keeps 0x85 as the control U+0085;
    // replacing it is left to the output side.
    const Case cases[] = {
        {TextCharset::cp437, 0x01, U'\u263A'},      {TextCharset::cp437, 0x7F, U'\u2302'},
        {TextCharset::cp437, 0xC4, U'\u2500'},      {TextCharset::cp437, 0xE1, U'\u00DF'},
        {TextCharset::iso_8859_1, 0xE9, U'\u00E9'}, {TextCharset::iso_8859_1, 0xDF, U'\u00DF'},
        {TextCharset::iso_8859_1, 0x85, U'\u0085'}, {TextCharset::atari_st, 0x7F, U'\u2206'},
        {TextCharset::atari_st, 0x9E, U'\u00DF'},   {TextCharset::atari_st, 0xC2, U'\u05D0'},
        {TextCharset::atari_st, 0xBF, U'\u2122'},   {TextCharset::atari_st, 0xFF, U'\u00AF'},
        {TextCharset::atari_st, 'A', U'A'},
    };
    for (const Case& c : cases) {
        std::string got;
        std::string expected;
        append_decoded(got, std::string(1, static_cast<char>(c.byte)), c.set);
        append_utf8(expected, c.expected);
        // The byte is printed as an int because a uint8_t would go to the stream as a character.
        EXPECT_EQ(got, expected) << charset_id(c.set) << " " << int(c.byte);
    }
}

} // namespace
} // namespace sondrix::test
