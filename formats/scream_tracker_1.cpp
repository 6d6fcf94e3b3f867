// Scream Tracker 1.10 (.sts): the header of Scream Tracker 2 up to its
// version, then a sub-header of its own that counts the instruments and
// orders and may ask for bytes to be skipped before the 32-byte instrument
// records (a 13-byte file name first), which the order list follows.
#include <algorithm>
#include <cstdint>

#include "formats/format.h"
#include "formats/module_info.h"
#include "formats/reader.h"

namespace sondrix {

namespace {

constexpr size_t tag_offset = 20, tag_size = 8;
constexpr size_t end_of_text_offset = 28, file_type_offset = 29;
constexpr size_t major_offset = 30, minor_offset = 31;
constexpr uint8_t end_of_text = 0x1A, old_end_of_text = 0x02;
constexpr uint8_t last_file_type = 2; // 1 a song with samples apart, 2 a module
constexpr uint8_t major_version = 1, minor_version = 10;

// The sub-header, from 32.
constexpr size_t instrument_count_offset = 32, order_count_offset = 34;
constexpr size_t pattern_count_offset = 36, channels_offset = 41;
constexpr size_t rows_offset = 42, skip_offset = 46;
constexpr uint64_t sub_header_end = 48;
constexpr uint16_t max_instruments = 32, max_orders = 256, max_patterns = 256;
constexpr uint8_t channels = 4;
constexpr uint16_t rows = 64;
constexpr uint32_t instrument_size = 32;

constexpr size_t scrm_offset = 60;   // Scream Tracker 3's mark, as STMIK keeps it
constexpr uint8_t last_pattern = 98; // anything higher ends the song

// The tracker's tag is plain text: printable ASCII, zeros, and the
// backspace and 0x0E that some trackers' texts hold.
bool is_tag_text(uint8_t c) {
    return c == 0 || c == 0x08 || c == 0x0E || (c >= 0x20 && c <= 0x7F);
}

} // namespace

NamePlan read_scream_tracker_1(Reader& stream, ModuleInfo& info, MessageLocator&) {
    FormatDescriptor& d = info.current_descriptor;
    HeaderBytes<sub_header_end> h(stream, 0);
    NameTable names = d.names;
    names.first = sub_header_end + h.u16le(skip_offset);
    names.count = std::min(h.u16le(instrument_count_offset), max_instruments);

    uint8_t orders[max_orders];
    uint16_t order_count = std::min(h.u16le(order_count_offset), max_orders);
    size_t got =
        stream.read_at(names.first + uint64_t{names.count} * instrument_size, orders, order_count);
    int16_t length = 0;
    while (static_cast<size_t>(length) < got && orders[length] <= last_pattern) ++length;
    d.song_length = length;
    return names;
}

constexpr std::string_view scream_tracker_1_extensions[] = {"sts"};

// libxmp's rules: a text tag, the end-of-text byte, a known file type,
// version 1.10, and the sub-header's counts within their bounds with four
// channels of 64-row patterns; an STMIK file is not one.
bool detect_scream_tracker_1(const Probe& probe) {
    if (!probe.has(sub_header_end) || probe.at(major_offset) != major_version ||
        probe.at(minor_offset) != minor_version)
        return false;
    uint8_t eot = probe.at(end_of_text_offset);
    if ((eot != end_of_text && eot != old_end_of_text) ||
        probe.at(file_type_offset) > last_file_type)
        return false;
    for (size_t i = tag_offset; i < tag_offset + tag_size; ++i)
        if (!is_tag_text(probe.at(i))) return false;
    auto u16 = [&](size_t at) { return get_u16le(probe.head() + at); };
    if (u16(instrument_count_offset) > max_instruments || u16(order_count_offset) > max_orders ||
        u16(pattern_count_offset) > max_patterns || probe.at(channels_offset) != channels ||
        u16(rows_offset) != rows)
        return false;
    return !probe.is(scrm_offset, "SCRM");
}

// Who made it, in formats/header_facts.cpp.
void read_scream_tracker_1_facts(Reader& stream, const ModuleInfo& info, ModuleFacts& facts);

extern const Format scream_tracker_1_format = {
    .kind = Kind::scream_tracker_1,
    .id = "scream_tracker_1",
    .descriptor = {.type_name = "Scream Tracker 1.10",
                   .channel_count = channels,
                   .song_name_length = 20,
                   .names = {.stride = instrument_size, .width = 12}},
    .extensions = scream_tracker_1_extensions,
    .detect = detect_scream_tracker_1,
    .read = read_scream_tracker_1,
    .decode_song = no_song_decoder,
    .read_facts = read_scream_tracker_1_facts,
};

} // namespace sondrix
