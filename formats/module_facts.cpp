/*
 * Turns header fields and listed names into a module's facts: trimmed and decoded text, loops
 * checked against their sample, counts of patterns and orders, and the slots in use. The used
 * slots are found by going through the listed names and the sample facts side by side in one
 * forward pass. That needs facts.samples to be filled first, and both sides to be sorted by
 * instrument, then number.
 */
#include "formats/module_facts.h"

#include <algorithm>
#include <cstring>
#include <string_view>

#include "formats/format.h"
#include "formats/name_listing.h"
#include "formats/order_list.h"
#include "text/charset.h"

namespace sondrix {

namespace {

bool named(const ListedName& name) {
    return !blank_name(reinterpret_cast<const uint8_t*>(name.text.data()), name.text.size());
}

// Counts the used samples of one list, those of instrument (0: the list of
// its own); whether any of them holds sound.
bool count_samples(const std::vector<ListedName>& list, uint16_t instrument,
                   SampleFactsInOrder& samples, int& used) {
    // used is added to and not reset, so one total can run over several lists, while the result
    // speaks for this list alone.
    bool sound = false;
    for (const ListedName& name : list) {
        const SampleFacts* s = samples.find(instrument, name.number);
        bool holds_sound = s != nullptr && s->length > 0;
        sound = sound || holds_sound;
        if (holds_sound || named(name)) ++used;
    }
    return sound;
}

} // namespace

// The position only moves forward. With facts for numbers 1 and 3, asking for 2 stops at 3 and
// gives null, and asking for 3 next still finds it; asking for 1 after that would give null.
const SampleFacts* SampleFactsInOrder::find(uint16_t instrument, int64_t number) {
    auto before = [&](const SampleFacts& s) {
        return s.instrument < instrument || (s.instrument == instrument && s.number < number);
    };
    while (next_ < samples_.size() && before(samples_[next_])) ++next_;
    if (next_ == samples_.size()) return nullptr;
    const SampleFacts& s = samples_[next_];
    return s.instrument == instrument && s.number == number ? &s : nullptr;
}

void ModuleFacts::clear() {
    // Most records are empty already (the report's, and any but a module's).
    bool empty = tracker.empty() && format_version.empty() && !windows_texts && !patterns &&
                 !orders && !samples_used && !instruments_used && !initial_speed &&
                 !initial_tempo && samples.empty() && !channels_used && subsongs.empty();
    if (!empty) *this = ModuleFacts{};
}

void set_loop(SampleFacts& f, bool loops, uint32_t start, uint32_t end) {
    // f.length must be set before this call. With a length of 100, a loop from 20 to 100 is kept,
    // while one ending at 101 leaves both fields as they were.
    if (!loops || start >= end || end > f.length) return;
    f.loop_start = start;
    f.loop_end = end;
}

std::string field_text(const uint8_t* field, size_t width, TextCharset charset) {
    // The field may fill its whole width without a zero byte, hence the bounded length.
    size_t n = strnlen(reinterpret_cast<const char*>(field), width);
    while (n > 0 && field[n - 1] == ' ') --n;
    std::string text;
    append_decoded(text, std::string_view(reinterpret_cast<const char*>(field), n), charset);
    return text;
}

bool blank_name(const uint8_t* text, size_t width) {
    return std::all_of(text, text + width, [](uint8_t c) { return c == ' ' || c == 0; });
}

uint16_t read_counts(Reader& stream, const uint8_t* header, const CountFields& at,
                     ModuleFacts& facts) {
    uint16_t orders = get_u16le(header + at.orders);
    facts.patterns = get_u16le(header + at.patterns);
    facts.initial_speed = header[at.speed];
    facts.initial_tempo = header[at.tempo];
    stream.seek(at.order_list);
    facts.orders = count_order_entries(stream, orders);
    // The header's own count, which can differ from the counted entries in facts.orders.
    return orders;
}

void count_used_slots(const NameListing& names, ModuleFacts& facts) {
    int samples = 0;
    SampleFactsInOrder in_order(facts.samples);
    // Instrument 0 sorts before the others, so the samples listed on their own must be counted
    // before those of the instruments.
    count_samples(names.samples, 0, in_order, samples);
    if (!names.instruments.empty()) {
        int instruments = 0;
        for (const ListedInstrument& i : names.instruments) {
            bool sound =
                count_samples(i.samples, static_cast<uint16_t>(i.name.number), in_order, samples);
            if (sound || named(i.name)) ++instruments;
        }
        // Set only when instruments are listed, so that a file without them shows no count instead
        // of 0.
        facts.instruments_used = instruments;
    }
    facts.samples_used = samples;
}

void read_module_facts(Kind kind, Reader& stream, const ModuleInfo& info, ModuleFacts& facts) {
    if (FactsReader read = format_of(kind).read_facts) read(stream, info, facts);
}

} // namespace sondrix
