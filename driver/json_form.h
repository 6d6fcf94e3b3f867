// The --json output form: one JSON object per file, one line each (JSON
// Lines). The fields and their types are described in the README and in
// schema/catalogue-1.json; json_schema_version is in every object.
#pragma once

#include <string>

namespace sondrix {

struct CatalogueEntry;

inline constexpr int json_schema_version = 1;

// The entry's object and its line end.
void append_json_line(std::string& out, const CatalogueEntry& entry);

} // namespace sondrix
