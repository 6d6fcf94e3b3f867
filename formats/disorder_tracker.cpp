// Disorder Tracker 2 modules ("PLM"). The descriptor row gives the song
// name; each 32-byte sample name lies 6 bytes into its sample header, which
// the sample pointer table behind the order list and the pattern pointers
// points to.
#include "formats/format.h"
#include "formats/header_tables.h"
#include "formats/module_info.h"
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

NamePlan read_disorder_tracker(Reader& stream, ModuleInfo& info, MessageLocator&) {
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
    if (!stream.u8(samples)) return NameList{};
    // Without the table's place the samples are listed without names.
    if (!stream.u8(patterns) || !stream.u16le(orders)) return NameList(samples);
    d.song_length = static_cast<int16_t>(orders);

    stream.seek(header_size + order_entry_size * orders + pattern_pointer_size * patterns);
    const PointerTable pointers{PointerTable::Width::u32, 1, sample_name_in_header, d.names.width};
    return read_name_pointers(stream, pointers, samples);
}

constexpr std::string_view disorder_tracker_2_extensions[] = {"plm"};

bool detect_disorder_tracker_2(const Probe& probe) {
    return probe.is(0, "PLM");
}

extern const Format disorder_tracker_2_format = {
    .kind = Kind::disorder_tracker_2,
    .id = "disorder_tracker_2",
    .descriptor = {.type_name = "Disorder Tracker 2",
                   .song_name_offset = 6,
                   .song_name_length = 40,
                   .names = {.width = 32}},
    .extensions = disorder_tracker_2_extensions,
    .detect = detect_disorder_tracker_2,
    .read = read_disorder_tracker,
    .decode_song = no_song_decoder,
};

} // namespace sondrix
