// Scream Tracker 3 (.s3m). The header gives the counts and the channel
// settings; the instrument names lie inside the instrument headers, which
// the file places through a table of 16-byte paragraph pointers.
#include <cstdint>

#include "formats/handlers.h"
#include "formats/module_info.h"
#include "formats/names.h"
#include "formats/order_list.h"
#include "formats/reader.h"

namespace sondrix {

namespace {

constexpr uint64_t counts_offset = 32; // order count, instrument count
constexpr uint64_t channel_settings_offset = 64;
constexpr size_t channel_settings_size = 32;
constexpr uint8_t no_channel = 255;
constexpr uint64_t order_list_offset = 96;
constexpr uint32_t paragraph = 16;
constexpr uint32_t instrument_name_field = 48;

} // namespace

void read_scream_tracker_3(Reader& stream, ModuleInfo& info, MessageLocator&) {
    FormatDescriptor& d = info.current_descriptor;
    uint16_t order_count = 0;
    uint16_t instrument_count = 0;
    stream.seek(counts_offset);
    if (stream.u16le(order_count) && stream.u16le(instrument_count))
        d.name_count = static_cast<uint8_t>(instrument_count & 0xFF);
    alloc_offset_table(info.name_offsets, d.name_count);

    uint8_t settings[channel_settings_size];
    size_t got = stream.read_at(channel_settings_offset, settings, sizeof settings);
    for (size_t i = 0; i < got; ++i)
        if (settings[i] != no_channel) ++d.channel_count;

    stream.seek(order_list_offset);
    d.song_length = count_orders(stream, order_count);

    // A pointer of 0 would name the file header: no instrument there.
    stream.seek(order_list_offset + order_count);
    uint16_t pointer;
    for (size_t i = 0; i < d.name_count && stream.u16le(pointer); ++i)
        if (pointer != 0)
            set_entry(info.name_offsets, i, pointer * paragraph + instrument_name_field);
}

} // namespace sondrix
