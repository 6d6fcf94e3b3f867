/*
 * Copies a kind's fixed descriptor into the module info, which the kind's handler then adjusts
 * from the file.
 */
#include "formats/descriptor.h"

#include <algorithm>

#include "formats/format.h"
#include "formats/module_info.h"
#include "formats/names.h"
#include "formats/offset32.h"

namespace sondrix {

void place_song_name(FormatDescriptor& d, uint64_t offset, uint32_t length) {
    std::optional<uint32_t> at = offset32(offset);
    // Without a 32-bit offset both fields become 0, clearing any earlier place.
    d.song_name_offset = at.value_or(0);
    d.song_name_length = at ? length : 0;
}

void set_type_name(FormatDescriptor& d, std::string_view name) {
    // The 25-byte field holds at most 24 characters and the terminator.
    size_t n = std::min(name.size(), sizeof d.type_name - 1);
    std::copy_n(name.begin(), n, d.type_name);
    d.type_name[n] = '\0';
}

const FormatDescriptor& descriptor_of(Kind kind) {
    return format_of(kind).descriptor;
}

void select_format(Kind kind, ModuleInfo& info) {
    info.current_descriptor = format_of(kind).descriptor;
}

void read_module(Kind kind, Reader& stream, Reader& names, ModuleInfo& info,
                 MessageLocator& locator) {
    // Must precede the handler, since this copy overwrites the whole descriptor.
    select_format(kind, info);
    lay_out_names(names, format_of(kind).read(stream, info, locator), info);
}

} // namespace sondrix
