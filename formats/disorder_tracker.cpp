// Disorder Tracker 2 modules ("PLM"). The descriptor row gives the song
// name; each 32-byte sample name lies 6 bytes into its sample header, which
// the sample pointer table behind the order list and the pattern pointers
// points to.
#include "formats/handlers.h"
#include "formats/module_info.h"
#include "formats/names.h"
#include "formats/reader.h"

namespace sondrix {

namespace {

constexpr uint64_t header_size_offset = 4;
constexpr uint64_t channel_count_offset = 54;
constexpr uint64_t counts_offset = 92; // samples, patterns (1 byte each), orders (2)
constexpr uint64_t order_entry_size = 4;
constexpr uint64_t pattern_pointer_size = 4;
constexpr uint32_t sample_name_in_header = 6;

} // namespace

void read_disorder_tracker(Reader& stream, ModuleInfo& info, MessageLocator&) {
    FormatDescriptor& d = info.current_descriptor;
    uint8_t header_size = 0;
    uint8_t channels;
    uint8_t samples;
    uint8_t patterns;
    uint16_t orders;

    stream.seek(header_size_offset);
    stream.u8(header_size);
    stream.seek(channel_count_offset);
    if (stream.u8(channels)) d.channel_count = channels;
    stream.seek(counts_offset);
    if (!stream.u8(samples)) return;
    d.name_count = samples;
    if (!stream.u8(patterns) || !stream.u16le(orders)) return;
    d.song_length = static_cast<int16_t>(orders);

    stream.seek(header_size + order_entry_size * orders + pattern_pointer_size * patterns);
    alloc_offset_table(info.name_offsets, samples);
    for (uint32_t i = 0; i < samples; ++i) {
        uint32_t pointer;
        if (!stream.u32le(pointer)) break;
        // A pointer of 0 means no sample; one so high that the name's
        // offset would wrap cannot point into any file either.
        if (pointer != 0 && pointer <= UINT32_MAX - sample_name_in_header)
            set_entry(info.name_offsets, i, pointer + sample_name_in_header);
    }
}

} // namespace sondrix
