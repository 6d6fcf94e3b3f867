// Ultra Tracker modules ("MAS_UTrack_V00x"). The song text of 32-character
// lines sits between the header and the sample records, so the descriptor's
// first name offset moves by its length; version 4 sample records are two
// bytes longer than those before.
#include "formats/format.h"
#include "formats/module_info.h"
#include "formats/reader.h"
#include "formats/ultra_tracker_layout.h"

namespace sondrix {

namespace {

using namespace ultra_tracker_layout;

// Orders up to the first end mark, in a list of at most order_list_size.
int16_t count_orders(Reader& stream) {
    int16_t count = 0;
    uint8_t order;
    for (size_t i = 0; i < order_list_size && stream.u8(order) && order != end_of_orders; ++i)
        ++count;
    return count;
}

} // namespace

NamePlan read_ultra_tracker(Reader& stream, ModuleInfo& info, MessageLocator& locator) {
    FormatDescriptor& d = info.current_descriptor;
    NameTable names = d.names;
    uint8_t version;
    stream.seek(version_digit_offset);
    if (stream.u8(version) && version == wide_records_version) names.stride = wide_record_size;

    uint8_t lines;
    stream.seek(text_line_count_offset);
    if (!stream.u8(lines)) return names;
    uint32_t text_length = uint32_t{text_line_width} * lines;
    if (lines > 0) {
        locator.length = text_length;
        locator.offset = song_text_offset;
        locator.line_width = text_line_width;
        locator.line_end = -1; // fixed-width lines, no line-end code
        names.first += text_length;
    }

    // The sample count byte stands where the names would start without it.
    uint8_t samples;
    uint64_t sample_count_offset = song_text_offset + uint64_t{text_length};
    stream.seek(sample_count_offset);
    if (!stream.u8(samples)) return names;
    names.count = samples;
    uint64_t orders_offset = stream.tell() + uint64_t{names.stride} * samples;

    stream.seek(orders_offset);
    d.song_length = count_orders(stream);

    // The file keeps the channel count less one.
    uint8_t last_channel;
    stream.seek(orders_offset + order_list_size);
    if (stream.u8(last_channel)) d.channel_count = static_cast<uint8_t>(last_channel + 1);
    return names;
}

// The pattern decoders, in the song file beside this one.
std::optional<Song> decode_ultra_tracker_song(Reader& stream, const ModuleInfo& info);

constexpr std::string_view ultra_tracker_extensions[] = {"ult"};

bool detect_ultra_tracker(const Probe& probe) {
    return probe.is(0, "MAS_UTrack_");
}

// Who made it, in formats/header_facts.cpp.
void read_ultra_tracker_facts(Reader& stream, const ModuleInfo& info, ModuleFacts& facts);

extern const Format ultra_tracker_format = {
    .kind = Kind::ultra_tracker,
    .id = "ultra_tracker",
    .descriptor = {.type_name = "Ultra Tracker",
                   .song_name_offset = 15,
                   .song_name_length = 32,
                   .names = {.first = 49, .stride = 64, .width = 32}},
    .extensions = ultra_tracker_extensions,
    .detect = detect_ultra_tracker,
    .read = read_ultra_tracker,
    .decode_song = decode_ultra_tracker_song,
    .read_facts = read_ultra_tracker_facts,
};

} // namespace sondrix
