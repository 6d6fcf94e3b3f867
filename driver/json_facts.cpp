/*
 * Writes the facts about a module and its samples as JSON members, into an object that the caller
 * has opened and will close. Module facts go to the writer one by one. A sample's facts are first
 * gathered in a buffer on the stack, which the writer then takes in one call.
 */
#include "driver/json_facts.h"

#include <algorithm>
#include <charconv>

#include "driver/json_writer.h"

namespace sondrix {

namespace {

void text_or_null(JsonWriter& w, std::string_view key, const std::string& text) {
    w.key(key);
    if (text.empty())
        w.null();
    else
        w.string(text);
}

template <typename T>
void value_or_null(JsonWriter& w, std::string_view key, const std::optional<T>& v) {
    if (v) return w.member(key, *v);
    w.key(key);
    w.null();
}

} // namespace

// A sample's members are all numbers and words: made in a buffer and
// written in one piece, as a module writes hundreds.
class MemberText {
  public:
    void key(std::string_view name) {
        // The end has moved once a member is in, so the first gets no comma: "length":100 and then
        // ,"loop_start":null.
        if (end_ != text_) *end_++ = ',';
        *end_++ = '"';
        end_ = std::copy(name.begin(), name.end(), end_);
        *end_++ = '"';
        *end_++ = ':';
    }
    template <typename T> void number(std::string_view name, T value) {
        key(name);
        end_ = std::to_chars(end_, text_ + sizeof text_, value).ptr;
    }
    template <typename T> void number_or_null(std::string_view name, const std::optional<T>& v) {
        if (v) return number(name, *v);
        key(name);
        word("null");
    }
    void word(std::string_view w) { end_ = std::copy(w.begin(), w.end(), end_); }
    std::string_view text() const { return {text_, static_cast<size_t>(end_ - text_)}; }

  private:
    // Nine members of at most 14 + 2 + 4 bytes of name and 11 of number.
    char text_[320];
    // key and word copy without checking the room left, so a further member or a longer name means
    // working out the size above again.
    char* end_ = text_;
};

void write_sample_facts(JsonWriter& w, const SampleFacts& s) {
    MemberText m;
    m.number("length", s.length);
    m.number_or_null("loop_start", s.loop_start);
    m.number_or_null("loop_end", s.loop_end);
    m.number("bits", int(s.bits));
    m.key("stereo");
    m.word(s.stereo ? "true" : "false");
    // From here on an absent fact leaves its member out, while absent loop points are written as
    // null.
    if (s.volume) m.number("volume", int(*s.volume));
    if (s.c5_rate) m.number("c5_rate", *s.c5_rate);
    if (s.finetune) m.number("finetune", *s.finetune);
    if (s.relative_note) m.number("relative_note", *s.relative_note);
    w.members(m.text());
}

void write_module_facts(JsonWriter& w, const ModuleFacts& f, bool walked) {
    text_or_null(w, "tracker", f.tracker);
    text_or_null(w, "format_version", f.format_version);
    value_or_null(w, "patterns", f.patterns);
    value_or_null(w, "orders", f.orders);
    value_or_null(w, "samples_used", f.samples_used);
    value_or_null(w, "instruments_used", f.instruments_used);
    value_or_null(w, "initial_speed", f.initial_speed);
    value_or_null(w, "initial_tempo", f.initial_tempo);
    // Without a walk the two keys below are missing; after a walk that gave no value they are
    // there as null.
    if (!walked) return;
    value_or_null(w, "channels_used", f.channels_used);
    w.key("subsongs");
    if (f.subsongs.empty()) return w.null();
    w.begin_array();
    for (const Subsong& s : f.subsongs) {
        w.begin_object();
        w.member("first_order", s.first_order);
        w.key("duration_seconds");
        w.decimal(s.seconds);
        w.end_object();
    }
    w.end_array();
}

} // namespace sondrix
