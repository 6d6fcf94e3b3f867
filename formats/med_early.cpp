// The MED modules before MMD0, big-endian, four channels, no song name.
// MED 1.12 ("MED\x02"): 32 instrument records of 40 bytes (the first
// unused, each a 32-byte name), the volumes, loop starts and lengths,
// the pattern count, a 100-entry order list and the song length.
// MED 2.00 ("MED\x03"): 32 names, each ended by a zero byte (at most
// 40 bytes with it), then the volumes, loop starts and loop lengths,
// each a 32-bit mask of the instruments that have one and their values,
// the pattern count, the song length and the order list.
#include <algorithm>
#include <bit>

#include "formats/format.h"
#include "formats/module_info.h"
#include "formats/reader.h"

namespace sondrix {

namespace {

constexpr uint8_t channels = 4;
constexpr uint32_t name_width = 32;

constexpr uint64_t med2_names_at = 4 + 40; // behind the unused first record
constexpr uint32_t med2_record_size = 40;
constexpr uint32_t med2_names = 31;
constexpr uint64_t med2_song_length_at = med2_names_at + 31 * 40 + 32 + 64 + 64 + 2 + 100;

constexpr uint64_t med3_names_at = 4;
constexpr uint32_t med3_names = 32;
constexpr uint32_t med3_record_limit = 40;
// The masked tables behind the names: volumes of a byte, loop starts and
// lengths of two.
constexpr uint32_t med3_table_widths[] = {1, 2, 2};

NamePlan read_med2(Reader& stream, ModuleInfo& info, MessageLocator&) {
    FormatDescriptor& d = info.current_descriptor;
    uint16_t length = 0;
    if (stream.seek(med2_song_length_at) && stream.u16be(length))
        d.song_length = static_cast<int16_t>(std::min<uint16_t>(length, INT16_MAX));
    return d.names;
}

NamePlan read_med3(Reader& stream, ModuleInfo& info, MessageLocator&) {
    FormatDescriptor& d = info.current_descriptor;
    NameList names;
    uint64_t at = med3_names_at;
    for (uint32_t i = 0; i < med3_names; ++i) {
        uint8_t record[med3_record_limit];
        size_t got = stream.read_at(at, record, sizeof record);
        const uint8_t* end = std::find(record, record + got, uint8_t{0});
        auto length = static_cast<uint32_t>(end - record);
        names.push_back(NamePlace{at, std::min(length, name_width)});
        if (end == record + got && got < sizeof record) return names; // the file ends
        at += std::min<uint64_t>(length + 1, med3_record_limit);
    }
    for (uint32_t width : med3_table_widths) {
        uint32_t mask = 0;
        stream.seek(at);
        if (!stream.u32be(mask)) return names;
        at += 4 + uint64_t{width} * static_cast<uint32_t>(std::popcount(mask));
    }
    uint16_t length = 0;
    if (stream.seek(at + 2) && stream.u16be(length))
        d.song_length = static_cast<int16_t>(std::min<uint16_t>(length, INT16_MAX));
    return names;
}

bool detect_med2(const Probe& probe) {
    return probe.is(0, "MED\x02");
}

bool detect_med3(const Probe& probe) {
    return probe.is(0, "MED\x03");
}

constexpr std::string_view med_extensions[] = {"med"};

} // namespace

extern const Format med2_format = {
    .kind = Kind::med2,
    .id = "med2",
    .descriptor = {.type_name = "MED 1.12",
                   .channel_count = channels,
                   .names = {.first = med2_names_at,
                             .stride = med2_record_size,
                             .count = med2_names,
                             .width = name_width},
                   .charset = TextCharset::iso_8859_1},
    .extensions = med_extensions,
    .detect = detect_med2,
    .read = read_med2,
    .decode_song = no_song_decoder,
};

extern const Format med3_format = {
    .kind = Kind::med3,
    .id = "med3",
    .descriptor = {.type_name = "MED 2.00",
                   .channel_count = channels,
                   .names = {.width = name_width},
                   .charset = TextCharset::iso_8859_1},
    .extensions = med_extensions,
    .detect = detect_med3,
    .read = read_med3,
    .decode_song = no_song_decoder,
};

} // namespace sondrix
