// Liquid Tracker modules, in their early "NO" form and as "Liquid Module:".
// The early form: the song name behind its length byte, the pattern and
// channel counts, the 256-entry order list that ends at 0xFF, then 63
// instrument records of 46 bytes, each beginning with its counted name.
// The later form: a header with the song name,
// the author and the tracker, the channel panning and volume tables and
// the order list; behind the header's length the patterns, each an "LP"
// record with its packed size, then the instruments, each an "LDSS" record
// (or "????" for an empty slot) with its name, its header's length and the
// sample bytes behind it.
#include <algorithm>
#include <cstring>

#include "formats/format.h"
#include "formats/module_facts.h"
#include "formats/module_info.h"
#include "formats/order_list.h"
#include "formats/pascal_strings.h"
#include "formats/reader.h"
#include "text/text.h"

namespace sondrix {

namespace {

constexpr uint64_t song_name_at = 14;
constexpr uint32_t song_name_size = 30;
constexpr uint64_t version_at = 85; // minor, then major
constexpr uint64_t channels_at = 95;
constexpr uint64_t counts_at = 101; // patterns, instruments, length, header size
constexpr uint32_t version_0_orders = 256;
constexpr uint64_t version_0_orders_at = 109 + 3 + 64 + 64;
constexpr uint8_t version_0_end_of_orders = 0xFF;
constexpr uint16_t max_count = 256;

constexpr uint64_t pattern_head_size = 44; // "LP\0\0", name, rows, packed size, reserved
constexpr uint64_t pattern_size_in_head = 36;
constexpr uint64_t instrument_name_in_record = 6;
constexpr uint32_t instrument_name_size = 30;
constexpr uint64_t sample_length_in_record = 77;
constexpr uint64_t record_header_size_in_record = 105;
constexpr uint64_t record_fields_size = 0x90; // what the header size counts from

struct LiquidHeader {
    bool version_0 = false;
    uint16_t channels = 0;
    uint16_t patterns = 0;
    uint16_t instruments = 0;
    uint16_t length = 0;
    uint16_t header_size = 0;
};

std::optional<LiquidHeader> read_header(Reader& stream) {
    LiquidHeader h;
    uint8_t version[2];
    if (stream.read_at(version_at, version, 2) != 2 || !stream.seek(channels_at) ||
        !stream.u16le(h.channels) || !stream.seek(counts_at) || !stream.u16le(h.patterns) ||
        !stream.u16le(h.instruments) || !stream.u16le(h.length) || !stream.u16le(h.header_size))
        return std::nullopt;
    h.version_0 = version[1] == 0;
    if (h.version_0) {
        // No song length: the header's length stands in its place.
        h.header_size = h.length;
        h.length = static_cast<uint16_t>(count_entries_before(
            stream, version_0_orders_at, version_0_orders, version_0_end_of_orders));
    }
    return h;
}

NamePlan read_liquid(Reader& stream, ModuleInfo& info, MessageLocator&) {
    FormatDescriptor& d = info.current_descriptor;
    std::optional<LiquidHeader> h = read_header(stream);
    if (!h) return NameList{};
    d.channel_count = static_cast<uint8_t>(std::min<uint16_t>(h->channels, 255));
    d.song_length = static_cast<int16_t>(h->length);

    uint64_t at = h->header_size;
    for (uint16_t p = 0; p < std::min(h->patterns, max_count); ++p) {
        uint32_t packed = 0;
        if (!stream.seek(at + pattern_size_in_head) || !stream.u32le(packed)) return NameList{};
        at += pattern_head_size + packed;
    }
    NameList names;
    for (uint16_t i = 0; i < std::min(h->instruments, max_count) && at < stream.size(); ++i) {
        char magic[4];
        if (stream.read_at(at, magic, sizeof magic) != sizeof magic) break;
        if (std::memcmp(magic, "LDSS", sizeof magic) != 0) {
            names.push_back(std::nullopt); // "????": an empty slot
            at += sizeof magic;
            continue;
        }
        names.push_back(NamePlace{at + instrument_name_in_record, instrument_name_size});
        uint32_t length = 0;
        uint16_t header_size = 0;
        stream.seek(at + sample_length_in_record);
        stream.u32le(length);
        stream.seek(at + record_header_size_in_record);
        stream.u16le(header_size);
        at += record_fields_size + std::max<uint64_t>(header_size, record_fields_size) -
              record_fields_size + length;
    }
    return names;
}

bool detect_liquid(const Probe& probe) {
    return probe.is(0, "Liquid Module:");
}

constexpr uint64_t no_name_length_at = 4;
constexpr uint8_t no_max_name_length = 29;
constexpr uint64_t no_patterns_at = 34;
constexpr uint64_t no_channels_at = 36;
constexpr uint8_t no_max_channels = 16;
constexpr uint64_t no_orders_at = 43;
constexpr uint32_t no_order_entries = 256;
constexpr uint8_t no_end_of_orders = 0xFF;
constexpr uint64_t no_instruments_at = no_orders_at + no_order_entries;
constexpr uint32_t no_instrument_size = 46;
constexpr uint32_t no_instrument_count = 63;
constexpr uint8_t no_max_instrument_name = 30;

NamePlan read_liquid_no(Reader& stream, ModuleInfo& info, MessageLocator&) {
    FormatDescriptor& d = info.current_descriptor;
    uint8_t name_length = 0;
    uint8_t channels = 0;
    stream.read_at(no_name_length_at, &name_length, 1);
    place_song_name(d, no_name_length_at + 1, std::min(name_length, no_max_name_length));
    if (stream.read_at(no_channels_at, &channels, 1) == 1) d.channel_count = channels;
    d.song_length = count_entries_before(stream, no_orders_at, no_order_entries, no_end_of_orders);
    return counted_name_records(stream, no_instruments_at, no_instrument_size, no_instrument_count,
                                no_max_instrument_name);
}

// The mark, a name without zero bytes, at least one pattern, 1 to 16
// channels.
bool detect_liquid_no(const Probe& probe) {
    if (!probe.is(0, std::string_view("NO\0\0", 4)) || !probe.has(no_channels_at + 1)) return false;
    uint8_t name_length = probe.at(no_name_length_at);
    if (name_length > no_max_name_length) return false;
    for (size_t i = 0; i < name_length; ++i)
        if (probe.at(no_name_length_at + 1 + i) == 0) return false;
    uint8_t channels = probe.at(no_channels_at);
    return probe.at(no_patterns_at) != 0 && channels != 0 && channels <= no_max_channels;
}

constexpr std::string_view liquid_extensions[] = {"liq"};

constexpr uint64_t tracker_at = 65;
constexpr size_t tracker_size = 20;
constexpr uint64_t speed_at = 87; // then the tempo

// The tracker's name and the format's version from the header; the
// early form names neither.
void read_liquid_facts(Reader& stream, const ModuleInfo& info, ModuleFacts& facts) {
    std::optional<LiquidHeader> h = read_header(stream);
    uint8_t tracker[tracker_size];
    uint8_t version[2];
    uint16_t speed;
    uint16_t tempo;
    if (!h || stream.read_at(tracker_at, tracker, sizeof tracker) != sizeof tracker ||
        stream.read_at(version_at, version, 2) != 2 || !stream.seek(speed_at) ||
        !stream.u16le(speed) || !stream.u16le(tempo))
        return;
    facts.tracker = field_text(tracker, sizeof tracker);
    facts.format_version = format_text("%u.%02u", version[1], version[0]);
    facts.patterns = h->patterns;
    facts.orders = h->length;
    facts.initial_speed = speed;
    facts.initial_tempo = tempo;
    count_used_slots(info.names, facts);
}

void read_liquid_no_facts(Reader& stream, const ModuleInfo& info, ModuleFacts& facts) {
    uint8_t patterns;
    if (stream.read_at(no_patterns_at, &patterns, 1) != 1) return;
    facts.tracker = "Liquid Tracker";
    facts.patterns = patterns;
    facts.orders = info.current_descriptor.song_length;
    count_used_slots(info.names, facts);
}

} // namespace

extern const Format liquid_tracker_format = {
    .kind = Kind::liquid_tracker,
    .id = "liquid_tracker",
    .descriptor = {.type_name = "Liquid Tracker",
                   .song_name_offset = song_name_at,
                   .song_name_length = song_name_size,
                   .names = {.width = instrument_name_size}},
    .extensions = liquid_extensions,
    .detect = detect_liquid,
    .read = read_liquid,
    .decode_song = no_song_decoder,
    .read_facts = read_liquid_facts,
};

extern const Format liquid_tracker_no_format = {
    .kind = Kind::liquid_tracker_no,
    .id = "liquid_tracker_no",
    .descriptor = {.type_name = "Liquid Tracker NO", .names = {.width = no_max_instrument_name}},
    .extensions = liquid_extensions,
    .detect = detect_liquid_no,
    .read = read_liquid_no,
    .decode_song = no_song_decoder,
    .read_facts = read_liquid_no_facts,
};

} // namespace sondrix
