#include "driver/json_facts.h"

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
    w.key(key);
    if (v)
        w.integer(*v);
    else
        w.null();
}

} // namespace

void write_sample_facts(JsonWriter& w, const SampleFacts& s) {
    w.key("length");
    w.unsigned_integer(s.length);
    value_or_null(w, "loop_start", s.loop_start);
    value_or_null(w, "loop_end", s.loop_end);
    w.member("bits", s.bits);
    w.key("stereo");
    w.boolean(s.stereo);
    if (s.volume) w.member("volume", *s.volume);
    if (s.c5_rate) {
        w.key("c5_rate");
        w.unsigned_integer(*s.c5_rate);
    }
    if (s.finetune) w.member("finetune", *s.finetune);
    if (s.relative_note) w.member("relative_note", *s.relative_note);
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
