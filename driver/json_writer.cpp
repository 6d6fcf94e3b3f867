/*
 * Builds the text of one JSON line by appending to the caller's string. Each value first goes
 * through before_value(), which writes the comma unless a key has just been written, so a new
 * writer method must call it once per value. Strings go through append_json_string(), which copies
 * runs of plain bytes whole and stops only for a byte that needs an escape, a replacement or its
 * UTF-8 length looked up.
 */
#include "driver/json_writer.h"

#include <algorithm>
#include <array>
#include <cassert>
#include <charconv>
#include <cmath>
#include <cstdio>

#include "text/charset.h"

namespace sondrix {

namespace {

constexpr char replacement_character[] = "\xEF\xBF\xBD"; // U+FFFD

void append_escape(std::string& out, unsigned code) {
    char text[8];
    std::snprintf(text, sizeof text, "\\u%04x", code);
    out += text;
}

// Bytes written as they are, looked up rather than tested one by one.
constexpr std::array<bool, 256> plain_ascii = [] {
    std::array<bool, 256> plain{};
    for (int c = 0x20; c < 0x7F; ++c) plain[static_cast<size_t>(c)] = c != '"' && c != '\\';
    return plain;
}();

} // namespace

void append_json_string(std::string& out, std::string_view s) {
    out += '"';
    size_t i = 0;
    while (i < s.size()) {
        size_t run = i;
        while (run < s.size() && plain_ascii[static_cast<uint8_t>(s[run])]) ++run;
        out.append(s.data() + i, run - i);
        i = run;
        if (i == s.size()) break;
        auto c = static_cast<uint8_t>(s[i]);
        if (c < 0x80) {
            switch (c) {
            case '"':
                out += "\\\"";
                break;
            case '\\':
                out += "\\\\";
                break;
            case '\n':
                out += "\\n";
                break;
            case '\t':
                out += "\\t";
                break;
            case '\r':
                out += "\\r";
                break;
            default:
                append_escape(out, c); // the other C0 controls and DEL
                break;
            }
            ++i;
            continue;
        }
        size_t length = utf8_sequence_length(s, i);
        // A byte that starts no valid sequence is replaced alone, so the byte after it is examined
        // afresh. This test has to come before the next branch, which reads s[i + 1] and may do so
        // only when the length is not zero.
        if (length == 0) {
            out += replacement_character;
            ++i;
        } else if (c == 0xC2 && static_cast<uint8_t>(s[i + 1]) < 0xA0) {
            // A C1 control: some terminals act on these even in UTF-8.
            append_escape(out, static_cast<uint8_t>(s[i + 1]));
            i += length;
        } else {
            out.append(s.data() + i, length);
            i += length;
        }
    }
    out += '"';
}

// The whole batch gets one comma in front, written before json is looked at, so json must hold at
// least one member and bring its own commas between members.
void JsonWriter::members(std::string_view json) {
    before_value();
    out_ += json;
}

void JsonWriter::member(std::string_view name, std::string_view utf8) {
    before_value();
    append_key(name);
    // Not string(): its before_value() would put a comma between the name and the value, as
    // after_key_ is not set here.
    append_json_string(out_, utf8);
}

void JsonWriter::begin_numbered_name(int64_t number, std::string_view utf8) {
    constexpr std::string_view number_key = R"({"number":)";
    constexpr std::string_view name_key = R"(,"name":")";
    char text[160];
    // 160 - 10 - 9 - 24 - 2 leaves 115 bytes for the name; a longer one takes the member-by-member
    // way below.
    constexpr size_t most_plain = sizeof text - number_key.size() - name_key.size() - 24 - 2;
    bool plain = utf8.size() <= most_plain && std::all_of(utf8.begin(), utf8.end(), [](char c) {
                     return plain_ascii[static_cast<uint8_t>(c)];
                 });
    if (!plain) {
        begin_object();
        member("number", number);
        member("name", utf8);
        return;
    }
    before_value();
    char* end = std::copy(number_key.begin(), number_key.end(), text);
    end = std::to_chars(end, end + 24, number).ptr;
    end = std::copy(name_key.begin(), name_key.end(), end);
    end = std::copy(utf8.begin(), utf8.end(), end);
    *end++ = '"';
    out_.append(text, static_cast<size_t>(end - text));
    // The object is open, its two members in it.
    assert(depth_ < max_depth);
    // Does what begin_object() and two members would have left behind: the next member gets its
    // comma, and the caller still owes an end_object().
    if (depth_ < max_depth) has_items_[depth_] = true;
    ++depth_;
}

void JsonWriter::string(std::string_view utf8) {
    before_value();
    append_json_string(out_, utf8);
}

void JsonWriter::integer(int64_t value) {
    before_value();
    // The lowest int64_t takes 20 characters with its sign, so to_chars always has room.
    char text[24];
    auto end = std::to_chars(text, text + sizeof text, value).ptr;
    out_.append(text, static_cast<size_t>(end - text));
}

void JsonWriter::unsigned_integer(uint64_t value) {
    before_value();
    char text[24];
    auto end = std::to_chars(text, text + sizeof text, value).ptr;
    out_.append(text, static_cast<size_t>(end - text));
}

void JsonWriter::decimal(double value) {
    before_value();
    // JSON has no number for NaN or infinity.
    if (!std::isfinite(value)) {
        out_ += "null";
        return;
    }
    char text[48];
    int n = std::snprintf(text, sizeof text, "%.3f", value);
    n = std::min(n, static_cast<int>(sizeof text) - 1);
    // "12.500" -> "12.5", "12.000" -> "12"
    while (n > 0 && text[n - 1] == '0') --n;
    if (n > 0 && text[n - 1] == '.') --n;
    out_.append(text, static_cast<size_t>(n));
}

void JsonWriter::boolean(bool value) {
    before_value();
    out_ += value ? "true" : "false";
}

void JsonWriter::null() {
    before_value();
    out_ += "null";
}

} // namespace sondrix
