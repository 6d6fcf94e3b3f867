// The fixed record per format kind and the choice of the kind's handler.
#pragma once

#include <cstdint>

namespace sondrix {

struct ModuleInfo;
struct MessageLocator;
class Reader;

// All 32 bits set in first_name_offset: instruments and samples are two
// separate lists (two-list reader).
constexpr uint32_t separate_lists = 0xFFFFFFFFu;

enum ReaderSelector : uint8_t { single_list_reader = 0, two_list_reader = 1, no_reader = 2 };

struct FormatDescriptor {
    char type_name[25];
    uint8_t name_width;
    uint8_t name_count;
    uint8_t channel_count;
    uint32_t first_name_offset;
    uint32_t name_stride;
    uint32_t song_name_offset;
    uint32_t song_name_length;
    uint8_t reader_selector;
    uint8_t sample_count;
    int16_t song_length;
};

// Reads what differs from file to file; called with the file as a stream.
using FormatHandler = void (*)(Reader& stream, ModuleInfo& info, MessageLocator& locator);

constexpr int kind_count = 27;

// The descriptor row of a kind 1..kind_count.
const FormatDescriptor& descriptor_of(int kind);

// Copies the kind's row into current_descriptor and sets format_handler.
void select_format(int kind, ModuleInfo& info);

} // namespace sondrix
