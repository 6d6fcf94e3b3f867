// The fixed record per format kind and the choice of the kind's handler.
#pragma once

#include <cstdint>

#include "formats/charset.h"
#include "formats/kind.h"

namespace sondrix {

struct ModuleInfo;
struct MessageLocator;
class Reader;

// All 32 bits set in first_name_offset: instruments and samples are two
// separate lists (two-list reader).
constexpr uint32_t separate_lists = 0xFFFFFFFFu;

enum ReaderSelector : uint8_t { single_list_reader = 0, two_list_reader = 1, no_reader = 2 };

struct FormatDescriptor {
    char type_name[25] = {};
    uint8_t name_width = 0;
    uint8_t name_count = 0;
    uint8_t channel_count = 0;
    uint32_t first_name_offset = 0;
    uint32_t name_stride = 0;
    uint32_t song_name_offset = 0;
    uint32_t song_name_length = 0;
    uint8_t reader_selector = single_list_reader;
    uint8_t sample_count = 0;
    int16_t song_length = 0;
    // How the format stores its texts: Amiga trackers and ID3 tags in ISO
    // 8859-1, the Atari ST's Octalyser in its own set, PC trackers in CP437.
    TextCharset charset = TextCharset::cp437;
};

// Reads what differs from file to file; called with the file as a stream.
using FormatHandler = void (*)(Reader& stream, ModuleInfo& info, MessageLocator& locator);

// The descriptor row of a kind.
const FormatDescriptor& descriptor_of(Kind kind);

// Copies the kind's row into current_descriptor and sets format_handler.
void select_format(Kind kind, ModuleInfo& info);

} // namespace sondrix
