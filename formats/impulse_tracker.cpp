// Impulse Tracker (.it). The header gives the counts, the channels and the
// song message; the names lie in the instrument and sample headers, found
// through the pointer tables after the order list. A module that plays its
// samples without instruments shows its sample names as one plain list.
#include <algorithm>
#include <cstdint>
#include <utility>

#include "formats/handlers.h"
#include "formats/module_info.h"
#include "formats/names.h"
#include "formats/order_list.h"
#include "formats/reader.h"

namespace sondrix {

namespace {

constexpr uint64_t counts_offset = 32; // order, instrument and sample counts
constexpr uint64_t flags_offset = 44;  // flags, special
constexpr uint16_t uses_instruments = 1 << 2;
constexpr uint16_t has_message = 1 << 0;
constexpr uint64_t message_offset = 54; // length (2), offset (4)
constexpr uint64_t channel_panning_offset = 64;
constexpr size_t channel_count_max = 64;
constexpr uint8_t channel_off = 128; // panning values from here on
constexpr uint64_t order_list_offset = 192;
constexpr uint32_t pointer_size = 4;
constexpr uint32_t instrument_name_field = 32;
constexpr uint32_t sample_name_field = 20;

// Where no name can be read: past the end of any file the readers take a
// name from.
constexpr uint32_t nowhere = UINT32_MAX;

// Reads one pointer per table entry and keeps where the name lies in the
// header it points to. A pointer of 0 would name the file header, and one
// the file does not hold points nowhere.
void read_name_pointers(Reader& stream, std::vector<uint32_t>& table, uint32_t name_field) {
    for (uint32_t& entry : table) {
        uint32_t pointer;
        bool have = stream.u32le(pointer);
        entry = have && pointer != 0 && pointer <= nowhere - name_field ? pointer + name_field
                                                                        : nowhere;
    }
}

} // namespace

void read_impulse_tracker(Reader& stream, ModuleInfo& info, MessageLocator& locator) {
    FormatDescriptor& d = info.current_descriptor;
    uint16_t order_count = 0;
    uint16_t instrument_count = 0;
    uint16_t sample_count = 0;
    stream.seek(counts_offset);
    if (stream.u16le(order_count) && stream.u16le(instrument_count) && stream.u16le(sample_count)) {
        d.name_count = static_cast<uint8_t>(instrument_count & 0xFF);
        d.sample_count = static_cast<uint8_t>(sample_count & 0xFF);
    }
    alloc_offset_table(info.sample_name_offsets, d.sample_count);
    alloc_offset_table(info.name_offsets, d.name_count);

    uint16_t flags = 0;
    uint16_t special = 0;
    stream.seek(flags_offset);
    if (stream.u16le(flags)) stream.u16le(special);
    uint16_t length;
    uint32_t offset;
    stream.seek(message_offset);
    if ((special & has_message) != 0 && stream.u16le(length) && stream.u32le(offset) &&
        length > 0) {
        locator.length = length;
        locator.offset = offset;
    }

    uint8_t panning[channel_count_max];
    size_t got = stream.read_at(channel_panning_offset, panning, sizeof panning);
    d.channel_count = static_cast<uint8_t>(
        std::count_if(panning, panning + got, [](uint8_t p) { return p < channel_off; }));

    stream.seek(order_list_offset);
    d.song_length = count_orders(stream, order_count);

    // The sample pointers follow all the instrument pointers, also those
    // beyond the 255 that can be listed.
    uint64_t instrument_pointers = order_list_offset + order_count;
    stream.seek(instrument_pointers);
    read_name_pointers(stream, info.name_offsets, instrument_name_field);
    stream.seek(instrument_pointers + uint64_t(pointer_size) * instrument_count);
    read_name_pointers(stream, info.sample_name_offsets, sample_name_field);

    if ((flags & uses_instruments) == 0) {
        d.reader_selector = single_list_reader;
        d.first_name_offset = 0;
        d.name_count = d.sample_count;
        info.name_offsets = std::move(info.sample_name_offsets);
        info.sample_name_offsets.clear();
    }
}

} // namespace sondrix
