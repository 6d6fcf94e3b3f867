// Coconizer modules of the Acorn Archimedes: no mark. A byte of 0x84 or
// 0x88 (four or eight channels), the 20-byte song name ending in a
// carriage return, the counts of instruments, orders and patterns, the
// order and pattern offsets, then 32-byte instrument records: offset,
// length, volume, loop start and loop length as 32-bit words, then an
// 11-byte name that also ends in a carriage return.
#include <algorithm>

#include "formats/format.h"
#include "formats/module_info.h"
#include "formats/reader.h"

namespace sondrix {

namespace {

constexpr uint8_t channel_mask = 0x3F;
constexpr uint64_t song_name_at = 1;
constexpr uint32_t song_name_size = 20;
constexpr uint64_t counts_at = 21; // instruments, orders, patterns
constexpr uint64_t offsets_at = 24;
constexpr uint64_t records_at = 32;
constexpr uint32_t record_size = 32;
constexpr uint32_t name_in_record = 20;
constexpr uint32_t instrument_name_size = 11;
constexpr uint8_t max_instruments = 100;
constexpr uint8_t text_end = 0x0D;
constexpr uint32_t lowest_offset = 64;
constexpr uint32_t highest_value = 0x100000;

// A name up to its carriage return.
NamePlace name_up_to_return(Reader& stream, uint64_t at, uint32_t size) {
    uint8_t text[song_name_size];
    size_t got = stream.read_at(at, text, std::min<uint32_t>(size, sizeof text));
    auto end = std::find(text, text + got, text_end);
    return NamePlace{at, static_cast<uint32_t>(end - text)};
}

NamePlan read_coconizer(Reader& stream, ModuleInfo& info, MessageLocator&) {
    FormatDescriptor& d = info.current_descriptor;
    uint8_t first;
    uint8_t counts[2];
    if (stream.read_at(0, &first, 1) == 1) d.channel_count = first & channel_mask;
    NamePlace title = name_up_to_return(stream, song_name_at, song_name_size);
    place_song_name(d, title.offset, title.width);
    if (stream.read_at(counts_at, counts, 2) != 2) return NameList{};
    d.song_length = counts[1];
    NameList names;
    for (uint8_t i = 0; i < std::min(counts[0], max_instruments); ++i)
        names.push_back(name_up_to_return(
            stream, records_at + uint64_t{record_size} * i + name_in_record, instrument_name_size));
    return names;
}

bool in_range(uint32_t value, uint32_t low) {
    return value >= low && value <= highest_value;
}

// What libxmp checks: the channel byte, a carriage return in the song
// name, a sane instrument count, offsets past the header and instrument
// records whose lengths and loops hold together.
bool detect_coconizer(const Probe& probe) {
    if (!probe.has(records_at) || (probe.at(0) != 0x84 && probe.at(0) != 0x88)) return false;
    const uint8_t* title = probe.head() + song_name_at;
    if (std::find(title, title + song_name_size, text_end) == title + song_name_size) return false;
    uint8_t instruments = probe.at(counts_at);
    if (instruments == 0 || instruments > max_instruments) return false;
    if (!in_range(get_u32le(probe.head() + offsets_at), lowest_offset) ||
        !in_range(get_u32le(probe.head() + offsets_at + 4), lowest_offset))
        return false;
    for (uint32_t i = 0; i < instruments; ++i) {
        uint8_t record[record_size];
        if (!probe.bytes(records_at + uint64_t{record_size} * i, record, sizeof record))
            return false;
        uint32_t offset = get_u32le(record), length = get_u32le(record + 4);
        uint32_t volume = get_u32le(record + 8), loop_start = get_u32le(record + 12);
        uint32_t loop_length = get_u32le(record + 16);
        if (!in_range(offset, lowest_offset) || volume > 0xFF || length > highest_value ||
            loop_start > highest_value || loop_length > highest_value ||
            (loop_start > 0 && uint64_t{loop_start} + loop_length > uint64_t{length} + 1))
            return false;
    }
    return true;
}

constexpr std::string_view coconizer_extensions[] = {"coco"};

} // namespace

extern const Format coconizer_format = {
    .kind = Kind::coconizer,
    .id = "coconizer",
    .descriptor = {.type_name = "Coconizer",
                   .names = {.width = instrument_name_size},
                   .charset = TextCharset::iso_8859_1},
    .extensions = coconizer_extensions,
    .detect = detect_coconizer,
    .read = read_coconizer,
    .decode_song = no_song_decoder,
};

} // namespace sondrix
