// The MED modules before MMD0, big-endian, four channels, no song name.
// MED 1.12 ("MED\x02"): 32 instrument records of 40 bytes (the first
// unused, each a 32-byte name), the volumes, loop starts and lengths,
// the pattern count, a 100-entry order list and the song length.
// MED 2.00 ("MED\x03"): 32 names, each ended by a zero byte (at most
// 40 bytes with it), then the volumes, loop starts and loop lengths,
// each a 32-bit mask of the instruments that have one and their values,
// the pattern count, the song length and the order list.
// MED 2.10 to 3.xx ("MED\x04"): a byte whose high bits say how many mask
// bytes follow, the mask of the instruments present (up to 64, highest
// bit first), each instrument's record (flags, a counted name, and the
// fields its flags do not leave out), the pattern count, the song
// length, the orders, the timing and track volumes, then the patterns,
// each with its channel count in its control block.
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

constexpr uint32_t med4_max_instruments = 64;
// The record fields present where a flag bit is clear: two 16-bit loop
// fields, two bytes, the volume (bits 4 and 5 both clear), a transpose.
struct Med4Field {
    uint8_t absent_when;
    uint8_t size;
};
constexpr Med4Field med4_fields[] = {{0x01, 2}, {0x02, 2}, {0x04, 1},
                                     {0x08, 1}, {0x30, 1}, {0x40, 1}};
constexpr uint64_t med4_timing_size = 2 + 4 + 20 + 16 + 1; // tempo .. master volume
constexpr uint16_t med4_max_patterns = 256;

NamePlan read_med4(Reader& stream, ModuleInfo& info, MessageLocator&) {
    FormatDescriptor& d = info.current_descriptor;
    NameList names;
    uint8_t mask_bytes = 0;
    stream.seek(4);
    if (!stream.u8(mask_bytes)) return names;
    uint64_t mask = 0;
    int mask_size = std::popcount(mask_bytes);
    for (int i = 0; i < mask_size; ++i) {
        uint8_t b;
        if (!stream.u8(b)) return names;
        mask = mask << 8 | b;
    }
    if (mask_size > 0) mask <<= 8 * (8 - mask_size);
    for (uint32_t i = 0; i < med4_max_instruments && mask != 0; ++i, mask <<= 1) {
        if ((mask >> 63) == 0) {
            names.push_back(std::nullopt);
            continue;
        }
        uint8_t flags, size;
        if (!stream.u8(flags) || !stream.u8(size)) return names;
        names.push_back(NamePlace{stream.tell(), std::min<uint32_t>(size, name_width)});
        uint64_t skip = size;
        for (const Med4Field& f : med4_fields)
            if ((flags & f.absent_when) == 0) skip += f.size;
        if (!stream.seek(stream.tell() + skip)) return names;
    }
    uint16_t patterns, length;
    if (!stream.u16be(patterns) || !stream.u16be(length)) return names;
    d.song_length = static_cast<int16_t>(std::min<uint16_t>(length, INT16_MAX));
    uint64_t at = stream.tell() + length + med4_timing_size;
    uint8_t channels_of_file = 0;
    for (uint16_t p = 0; p < std::min(patterns, med4_max_patterns); ++p) {
        uint8_t control[2];
        uint16_t packed;
        if (stream.read_at(at, control, 2) != 2 || !stream.seek(at + 3) || !stream.u16be(packed))
            break;
        channels_of_file = std::max(channels_of_file, control[1]);
        at += control[0] + uint64_t{packed} + 1; // the block, the data and its length's byte
    }
    d.channel_count = channels_of_file;
    return names;
}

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

bool detect_med4(const Probe& probe) {
    return probe.is(0, "MED\x04");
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

extern const Format med4_format = {
    .kind = Kind::med4,
    .id = "med4",
    .descriptor = {.type_name = "MED 2.10-3.xx",
                   .names = {.width = name_width},
                   .charset = TextCharset::iso_8859_1},
    .extensions = med_extensions,
    .detect = detect_med4,
    .read = read_med4,
    .decode_song = no_song_decoder,
};

} // namespace sondrix
