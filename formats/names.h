// The name reader, which reads the names a handler's plan places and lays
// them out in the two-column name list and the name listing, and the small
// helpers that handlers share.
#pragma once

#include <cstddef>
#include <cstdint>

#include "formats/name_plan.h"

namespace sondrix {

class Reader;
struct ModuleInfo;

// Reads the song name and the names of the plan and fills name_list,
// name_row_count, names (its form only, when the record keeps just the
// rows) and the song length text. A plan of own rows leaves the record as
// the handler wrote it.
void lay_out_names(Reader& file, const NamePlan& plan, ModuleInfo& info);

// Reads count items of item_size bytes, each stored with its bytes
// reversed. Returns the number of whole items read.
size_t read_big_endian(void* dst, size_t item_size, size_t count, Reader& stream);

// Leaves the notice in the first row; the handler then plans no names.
void report_unsupported_version(ModuleInfo& info);

} // namespace sondrix
