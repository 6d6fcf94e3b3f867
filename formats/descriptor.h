// The fixed fields of a format's report, and reading a file of a kind: its
// handler, then the name reader.
#pragma once

#include <cstdint>
#include <string_view>

#include "formats/kind.h"
#include "formats/name_plan.h"
#include "text/charset.h"

namespace sondrix {

struct ModuleInfo;
struct MessageLocator;
class Reader;

struct FormatDescriptor {
    char type_name[25] = {};
    uint8_t channel_count = 0;
    int16_t song_length = 0;
    uint32_t song_name_offset = 0;
    uint32_t song_name_length = 0;
    // The names' table for kinds that keep one; otherwise only the width
    // that every name of the kind has, 0 for names of their own lengths.
    NameTable names{};
    // How the format stores its texts: Amiga trackers and ID3 tags in ISO
    // 8859-1, the Atari ST's Octalyser in its own set, PC trackers in CP437.
    TextCharset charset = TextCharset::cp437;
};

// Reads what differs from file to file, called with the file as a stream,
// and says where the names are.
using FormatHandler = NamePlan (*)(Reader& stream, ModuleInfo& info, MessageLocator& locator);

// Where the song name lies, as the file says; a place past the 32-bit
// fields names none.
void place_song_name(FormatDescriptor& d, uint64_t offset, uint32_t length);

// A type name that differs from file to file within a kind, cut to the
// field's width.
void set_type_name(FormatDescriptor& d, std::string_view name);

// The fixed fields of a kind.
const FormatDescriptor& descriptor_of(Kind kind);

// Copies the kind's fixed fields into current_descriptor.
void select_format(Kind kind, ModuleInfo& info);

// Selects the kind, runs its handler over stream and lays out the names it
// places, read through names. Storage refused throws std::bad_alloc.
void read_module(Kind kind, Reader& stream, Reader& names, ModuleInfo& info,
                 MessageLocator& locator);

} // namespace sondrix
