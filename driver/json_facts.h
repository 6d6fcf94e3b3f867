// The module facts in the JSON form: who made the file, how it is built,
// and each sample's facts inside its name object.
#pragma once

#include <cstdint>
#include <vector>

#include "formats/module_facts.h"

namespace sondrix {

class JsonWriter;

// The fields of a module's object; channels_used and subsongs only when
// the song was walked.
void write_module_facts(JsonWriter& w, const ModuleFacts& facts, bool walked);

// A sample's facts, into its open name object.
void write_sample_facts(JsonWriter& w, const SampleFacts& s);

} // namespace sondrix
