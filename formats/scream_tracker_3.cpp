// Scream Tracker 3 (.s3m). The header gives the counts and the channel
// settings; the instrument names lie inside the instrument headers, which
// the file places through a table of 16-byte paragraph pointers.
#include <cstdint>

#include "formats/format.h"
#include "formats/header_tables.h"
#include "formats/module_info.h"
#include "formats/order_list.h"
#include "formats/reader.h"
#include "formats/scream_tracker_3_layout.h"

namespace sondrix {

namespace {

using namespace scream_tracker_3_layout;

constexpr uint8_t no_channel = 255;
constexpr ChannelSettings channel_settings{64, 32, [](uint8_t s) { return s != no_channel; }};
constexpr uint32_t instrument_name_field = 48;

} // namespace

NamePlan read_scream_tracker_3(Reader& stream, ModuleInfo& info, MessageLocator&) {
    FormatDescriptor& d = info.current_descriptor;
    const HeaderCounts counts = read_header_counts(stream);
    const uint16_t order_count = counts.orders;
    uint8_t instruments = 0;
    if (counts.has_instruments()) instruments = static_cast<uint8_t>(counts.instruments & 0xFF);

    d.channel_count = count_channels(stream, channel_settings);

    stream.seek(order_list_offset);
    d.song_length = count_orders(stream, order_count);

    stream.seek(order_list_offset + order_count);
    const PointerTable pointers{PointerTable::Width::u16, paragraph, instrument_name_field,
                                d.names.width};
    return read_name_pointers(stream, pointers, instruments);
}

// The pattern decoders, in the song file beside this one.
std::optional<Song> decode_scream_tracker_3_song(Reader& stream, const ModuleInfo& info);
// Who made it and how it is built, in the facts file beside this one.
void read_scream_tracker_3_facts(Reader& stream, const ModuleInfo& info, ModuleFacts& facts);

constexpr std::string_view scream_tracker_3_extensions[] = {"s3m"};

// "SCRM" at offset 44 and the file type 16 at offset 29.
bool detect_scream_tracker_3(const Probe& probe) {
    return probe.is(44, "SCRM") && probe.has(30) && probe.at(29) == 16;
}

extern const Format scream_tracker_3_format = {
    .kind = Kind::scream_tracker_3,
    .id = "scream_tracker_3",
    .descriptor = {.type_name = "Screamtracker 3", .song_name_length = 28, .names = {.width = 28}},
    .extensions = scream_tracker_3_extensions,
    .detect = detect_scream_tracker_3,
    .read = read_scream_tracker_3,
    .decode_song = decode_scream_tracker_3_song,
    .read_facts = read_scream_tracker_3_facts,
};

} // namespace sondrix
