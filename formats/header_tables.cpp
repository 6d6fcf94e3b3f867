/*
 * Turns stored pointers into the file positions of names and counts channels from their setting
 * bytes; a file that ends early gives fewer results, not an error.
 */
#include "formats/header_tables.h"

#include <algorithm>

#include "formats/reader.h"

namespace sondrix {

namespace {

bool read_pointer(Reader& stream, PointerTable::Width width, uint32_t& pointer) {
    if (width == PointerTable::Width::u32) return stream.u32le(pointer);
    uint16_t short_pointer;
    if (!stream.u16le(short_pointer)) return false;
    pointer = short_pointer;
    return true;
}

} // namespace

NameList read_name_pointers(Reader& stream, const PointerTable& table, size_t count) {
    NameList names(count);
    for (std::optional<NamePlace>& name : names) {
        uint32_t pointer;
        if (!read_pointer(stream, table.width, pointer)) break;
        // Widened to 64 bits before scaling so a large pointer cannot wrap: pointer 32 with unit
        // 16 and name_field 48 gives 560.
        if (pointer != 0)
            name = NamePlace{uint64_t{pointer} * table.unit + table.name_field, table.name_width};
    }
    return names;
}

uint8_t count_channels(Reader& stream, const ChannelSettings& settings) {
    uint8_t bytes[max_channel_settings];
    size_t got =
        stream.read_at(settings.offset, bytes, std::min(settings.size, max_channel_settings));
    const uint8_t* begin = bytes;
    const uint8_t* end = bytes + got;
    // Ends the range at the first unused byte: used, used, unused, used counts 2 here, but 3 with
    // every_used.
    if (settings.count == ChannelSettings::Count::leading_used)
        end = std::find_if_not(begin, end, settings.in_use);
    return static_cast<uint8_t>(std::count_if(begin, end, settings.in_use));
}

} // namespace sondrix
