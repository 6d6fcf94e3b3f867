// Impulse Tracker (.it). The header gives the counts, the channels and the
// song message; the names lie in the instrument and sample headers, found
// through the pointer tables after the order list. A module that plays its
// samples without instruments shows its sample names as one plain list.
#include <cstdint>
#include <utility>

#include "formats/format.h"
#include "formats/header_tables.h"
#include "formats/impulse_tracker_layout.h"
#include "formats/module_info.h"
#include "formats/order_list.h"
#include "formats/reader.h"

namespace sondrix {

namespace {

using namespace impulse_tracker_layout;

constexpr uint16_t uses_instruments = 1 << 2;
constexpr uint16_t has_message = 1 << 0;
constexpr uint8_t channel_off = 128; // panning values from here on
constexpr ChannelSettings channel_panning{64, 64, [](uint8_t p) { return p < channel_off; }};
constexpr uint32_t instrument_name_field = 32;
constexpr uint32_t sample_name_field = 20;

} // namespace

NamePlan read_impulse_tracker(Reader& stream, ModuleInfo& info, MessageLocator& locator) {
    FormatDescriptor& d = info.current_descriptor;
    const Header h = read_header(stream);
    // Names are listed only when all three counts are there.
    uint8_t instruments = 0;
    uint8_t samples = 0;
    if (h.has(Header::samples_end)) {
        instruments = static_cast<uint8_t>(h.instruments & 0xFF);
        samples = static_cast<uint8_t>(h.samples & 0xFF);
    }
    if ((h.special & has_message) != 0 && h.has(Header::message_end) && h.message_length > 0) {
        locator.length = h.message_length;
        locator.offset = h.message_offset;
    }

    d.channel_count = count_channels(stream, channel_panning);

    stream.seek(order_list_offset);
    d.song_length = count_orders(stream, h.orders);

    // The sample pointers follow all the instrument pointers, also those
    // beyond the 255 that can be listed.
    const uint32_t width = d.names.width;
    uint64_t instrument_pointers = order_list_offset + h.orders;
    stream.seek(instrument_pointers);
    SideBySide lists;
    lists.instruments = read_name_pointers(
        stream, {PointerTable::Width::u32, 1, instrument_name_field, width}, instruments);
    stream.seek(instrument_pointers + uint64_t(pointer_size) * h.instruments);
    lists.samples = read_name_pointers(
        stream, {PointerTable::Width::u32, 1, sample_name_field, width}, samples);

    if ((h.flags & uses_instruments) == 0) return std::move(lists.samples);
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
