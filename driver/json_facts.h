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

// The samples' facts in the order the listing names them: each name object
// asks for its own as it is written.
class SampleFactsCursor {
  public:
    explicit SampleFactsCursor(const std::vector<SampleFacts>& samples) : samples_(samples) {}
    // The facts of the sample listed as number under instrument (0 for the
    // samples listed on their own), written into its open object.
    void write(JsonWriter& w, uint16_t instrument, int64_t number);

  private:
    const std::vector<SampleFacts>& samples_;
    size_t next_ = 0;
};

} // namespace sondrix
