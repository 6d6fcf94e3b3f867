// Two tables that several module headers hold: pointers to the headers
// that carry the names, and one setting byte per channel.
#pragma once

#include <cstddef>
#include <cstdint>

#include "formats/name_plan.h"

namespace sondrix {

class Reader;

// Pointers of 2 or 4 bytes, little-endian, counting units of unit bytes;
// the name lies name_field bytes into the header pointed to.
struct PointerTable {
    enum class Width : uint8_t { u16, u32 } width;
    uint32_t unit;
    uint32_t name_field;
    uint32_t name_width;
};

// count pointers from the stream's position. A pointer of 0 would name the
// file header: no name there. Pointers the file does not hold name nothing.
NameList read_name_pointers(Reader& stream, const PointerTable& table, size_t count);

// size setting bytes at offset, fewer when the file ends. The channels are
// those whose byte says in use: all of them, or only those before the
// first that is not.
struct ChannelSettings {
    enum class Count : uint8_t { every_used, leading_used };
    uint64_t offset;
    size_t size; // at most max_channel_settings
    bool (*in_use)(uint8_t setting);
    Count count = Count::every_used;
};
constexpr size_t max_channel_settings = 64;

uint8_t count_channels(Reader& stream, const ChannelSettings& settings);

} // namespace sondrix
