// A small JSON writer for one line of JSON Lines. Strings are written as
// valid UTF-8 whatever they hold, and with every control character (C0,
// DEL and C1) escaped, so a line shown on a terminal is only text.
#pragma once

#include <algorithm>
#include <cassert>
#include <charconv>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace sondrix {

class JsonWriter {
  public:
    explicit JsonWriter(std::string& out) : out_(out) {}

    void begin_object() { open('{'); }
    void end_object() { close('}'); }
    void begin_array() { open('['); }
    void end_array() { close(']'); }
    // The name of the next member of the open object: plain ASCII words,
    // written as they are.
    void key(std::string_view name);

    // A member and its value in one step: the same text as key() then the
    // value, put together in one piece (a line has a member per name).
    void member(std::string_view name, int64_t value);
    void member(std::string_view name, std::string_view utf8);
    // Opens {"number":number,"name":utf8, the object of every name
    // listed: a name of plain ASCII, as most are, is written in one piece.
    void begin_numbered_name(int64_t number, std::string_view utf8);

    // Members already written as JSON text ("a":1,"b":null) after those of
    // the open object: a sample's facts, in one piece.
    void members(std::string_view json);

    // Bytes that are not UTF-8 become U+FFFD.
    void string(std::string_view utf8);
    void integer(int64_t value);
    void unsigned_integer(uint64_t value);
    // Finite values only; up to three decimals, trailing zeros dropped.
    void decimal(double value);
    void boolean(bool value);
    void null();

  private:
    static constexpr size_t max_depth = 16;
    void open(char bracket);
    void close(char bracket);
    void before_value();
    // Writes '"name":' and, when given, value after it, in one append.
    void append_key(std::string_view name, std::string_view value = {});

    std::string& out_;
    size_t depth_ = 0;
    bool has_items_[max_depth] = {};
    bool after_key_ = false;
};

// Inline: a line has hundreds of members, and their names are literals
// whose copies the compiler then makes in place.
inline void JsonWriter::before_value() {
    if (after_key_) {
        after_key_ = false;
        return;
    }
    if (depth_ == 0 || depth_ > max_depth) return;
    if (has_items_[depth_ - 1]) out_ += ',';
    has_items_[depth_ - 1] = true;
}

inline void JsonWriter::open(char bracket) {
    before_value();
    out_ += bracket;
    assert(depth_ < max_depth);
    if (depth_ < max_depth) has_items_[depth_] = false;
    ++depth_;
}

inline void JsonWriter::close(char bracket) {
    assert(depth_ > 0);
    if (depth_ > 0) --depth_;
    out_ += bracket;
}

inline void JsonWriter::append_key(std::string_view name, std::string_view value) {
    // Member names are the program's own plain words: nothing to escape.
    char text[96];
    if (name.size() + value.size() + 3 > sizeof text) {
        out_ += '"';
        out_ += name;
        out_ += "\":";
        out_ += value;
        return;
    }
    text[0] = '"';
    std::copy(name.begin(), name.end(), text + 1);
    char* end = text + 1 + name.size();
    *end++ = '"';
    *end++ = ':';
    end = std::copy(value.begin(), value.end(), end);
    out_.append(text, static_cast<size_t>(end - text));
}

inline void JsonWriter::key(std::string_view name) {
    before_value();
    append_key(name);
    after_key_ = true;
}

inline void JsonWriter::member(std::string_view name, int64_t value) {
    before_value();
    char digits[24];
    auto end = std::to_chars(digits, digits + sizeof digits, value).ptr;
    append_key(name, std::string_view(digits, static_cast<size_t>(end - digits)));
}

// The text of a string as JsonWriter::string writes it, quotes included.
void append_json_string(std::string& out, std::string_view utf8);

} // namespace sondrix
