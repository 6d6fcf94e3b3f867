/*
 * Fills a ModuleInfo's tables for names grouped by instrument. The constructor sizes them; samples
 * then go into one flat list shared by the instruments, with sample_count as both running total
 * and next free index. Add samples instrument by instrument, in ascending order, or the
 * per-instrument counts no longer match the list.
 */
#include "formats/grouped_lists.h"

#include "formats/module_info.h"
#include "formats/names.h"

namespace sondrix {

GroupedLists::GroupedLists(ModuleInfo& info, uint32_t instrument_count, bool names_have_lengths)
    : info_(info), lengths_(names_have_lengths) {
    FormatDescriptor& d = info.current_descriptor;
    // Keeps the low byte only: 300 instruments give 44, and 256 give 0, which also leaves no room
    // for samples.
    d.name_count = static_cast<uint8_t>(instrument_count & 0xFF);
    d.sample_count = 0;
    alloc_offset_table(info.name_offsets, d.name_count);
    alloc_byte_table(info.samples_per_instrument, d.name_count);
    // Room for every sample sample_count can number, so no instrument's
    // share of the tables limits another's.
    uint32_t sample_room = d.name_count == 0 ? 0 : max_recorded_samples;
    alloc_offset_table(info.sample_name_offsets, sample_room);
    if (lengths_) {
        alloc_byte_table(info.instrument_name_lengths, d.name_count);
        alloc_byte_table(info.name_lengths, sample_room);
    }
}

void GroupedLists::instrument(size_t i, uint32_t name_offset, uint8_t name_length) {
    set_entry(info_.name_offsets, i, name_offset);
    if (lengths_) set_entry(info_.instrument_name_lengths, i, name_length);
}

bool GroupedLists::sample(size_t i, uint32_t name_offset, uint8_t name_length) {
    uint8_t& count = info_.current_descriptor.sample_count;
    // Checked before anything is written, so a refused sample changes neither count; at 255
    // another increment would wrap the 8-bit total to 0.
    if (i >= info_.samples_per_instrument.size() || count >= max_recorded_samples ||
        count >= info_.sample_name_offsets.size())
        return false;
    info_.sample_name_offsets[count] = name_offset;
    if (lengths_) set_entry(info_.name_lengths, count, name_length);
    ++count;
    ++info_.samples_per_instrument[i];
    return true;
}

} // namespace sondrix
