// Impulse Tracker (.it). The header gives the counts, the channels and the
// song message; the names lie in the instrument and sample headers, found
// through the pointer tables after the order list. A module that plays its
// samples without instruments shows its sample names as one plain list.
#include <cstdint>
#include <utility>

#include "formats/format.h"
#include "formats/header_tables.h"
#include "formats/module_info.h"
#include "formats/order_list.h"
#include "formats/reader.h"

namespace sondrix {

namespace {

constexpr uint64_t counts_offset = 32; // order, instrument and sample counts
constexpr uint64_t flags_offset = 44;  // flags, special
constexpr uint16_t uses_instruments = 1 << 2;
constexpr uint16_t has_message = 1 << 0;
constexpr uint64_t message_offset = 54; // length (2), offset (4)
constexpr uint8_t channel_off = 128;    // panning values from here on
constexpr ChannelSettings channel_panning{64, 64, [](uint8_t p) { return p < channel_off; }};
constexpr uint64_t order_list_offset = 192;
constexpr uint32_t pointer_size = 4;
constexpr uint32_t instrument_name_field = 32;
constexpr uint32_t sample_name_field = 20;

} // namespace

NamePlan read_impulse_tracker(Reader& stream, ModuleInfo& info, MessageLocator& locator) {
    FormatDescriptor& d = info.current_descriptor;
    uint16_t order_count = 0;
    uint16_t instrument_count = 0;
    uint16_t sample_count = 0;
    uint8_t instruments = 0;
    uint8_t samples = 0;
    stream.seek(counts_offset);
    if (stream.u16le(order_count) && stream.u16le(instrument_count) && stream.u16le(sample_count)) {
        instruments = static_cast<uint8_t>(instrument_count & 0xFF);
        samples = static_cast<uint8_t>(sample_count & 0xFF);
    }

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

    d.channel_count = count_channels(stream, channel_panning);

    stream.seek(order_list_offset);
    d.song_length = count_orders(stream, order_count);

    // The sample pointers follow all the instrument pointers, also those
    // beyond the 255 that can be listed.
    const uint32_t width = d.names.width;
    uint64_t instrument_pointers = order_list_offset + order_count;
    stream.seek(instrument_pointers);
    SideBySide lists;
    lists.instruments = read_name_pointers(
        stream, {PointerTable::Width::u32, 1, instrument_name_field, width}, instruments);
    stream.seek(instrument_pointers + uint64_t(pointer_size) * instrument_count);
    lists.samples = read_name_pointers(
        stream, {PointerTable::Width::u32, 1, sample_name_field, width}, samples);

    if ((flags & uses_instruments) == 0) return std::move(lists.samples);
    return lists;
}

// The pattern decoders, in the song file beside this one.
std::optional<Song> decode_impulse_tracker_song(Reader& stream, const ModuleInfo& info);
// Who made it and how it is built, in the facts file beside this one.
void read_impulse_tracker_facts(Reader& stream, const ModuleInfo& info, ModuleFacts& facts);

constexpr std::string_view impulse_tracker_extensions[] = {"it"};

bool detect_impulse_tracker(const Probe& probe) {
    return probe.is(0, "IMPM");
}

extern const Format impulse_tracker_format = {
    .kind = Kind::impulse_tracker,
    .id = "impulse_tracker",
    .descriptor = {.type_name = "Impulse Tracker",
                   .song_name_offset = 4,
                   .song_name_length = 26,
                   .names = {.width = 26}},
    .extensions = impulse_tracker_extensions,
    .detect = detect_impulse_tracker,
    .read = read_impulse_tracker,
    .decode_song = decode_impulse_tracker_song,
    .read_facts = read_impulse_tracker_facts,
};

} // namespace sondrix
