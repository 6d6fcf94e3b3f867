#include "formats/module_facts.h"

#include <algorithm>

#include "formats/format.h"
#include "formats/name_listing.h"

namespace sondrix {

namespace {

bool named(const ListedName& name) {
    return std::any_of(name.text.begin(), name.text.end(),
                       [](char c) { return c != ' ' && c != '\0'; });
}

// Counts the used samples of one list, those of instrument (0: the list of
// its own); whether any of them holds sound.
bool count_samples(const std::vector<ListedName>& list, uint16_t instrument,
                   const std::vector<SampleFacts>& samples, int& used) {
    bool sound = false;
    for (const ListedName& name : list) {
        auto it = std::find_if(samples.begin(), samples.end(), [&](const SampleFacts& s) {
            return s.instrument == instrument && s.number == name.number;
        });
        bool holds_sound = it != samples.end() && it->length > 0;
        sound = sound || holds_sound;
        if (holds_sound || named(name)) ++used;
    }
    return sound;
}

} // namespace

void count_used_slots(const NameListing& names, ModuleFacts& facts) {
    int samples = 0;
    count_samples(names.samples, 0, facts.samples, samples);
    if (!names.instruments.empty()) {
        int instruments = 0;
        for (const ListedInstrument& i : names.instruments) {
            bool sound = count_samples(i.samples, static_cast<uint16_t>(i.name.number),
                                       facts.samples, samples);
            if (sound || named(i.name)) ++instruments;
        }
        facts.instruments_used = instruments;
    }
    facts.samples_used = samples;
}

void read_module_facts(Kind kind, Reader& stream, const ModuleInfo& info, ModuleFacts& facts) {
    if (FactsReader read = format_of(kind).read_facts) read(stream, info, facts);
}

} // namespace sondrix
