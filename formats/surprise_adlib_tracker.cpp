// Surprise! Adlib Tracker 2 songs ("SAdT" and a version of 1 to 9): 31
// instruments of 11 bytes of settings (15 from version 4 on, with the
// arpeggio), 29 names of 16 characters behind a length byte, three spare
// bytes, the 128-entry order list (and from version 1 only, 127 unknown
// bytes), then the pattern count, the song length and the restart.
#include "formats/format.h"
#include "formats/module_info.h"
#include "formats/pascal_strings.h"
#include "formats/reader.h"

namespace sondrix {

namespace {

constexpr uint64_t version_at = 4;
constexpr uint8_t first_version = 1;
constexpr uint8_t last_version = 9;
constexpr uint8_t first_arpeggio_version = 4;
constexpr uint64_t instruments_at = 5;
constexpr uint64_t instrument_count = 31;
constexpr uint64_t settings_size = 11;
constexpr uint64_t arpeggio_size = 4;
constexpr uint32_t name_count = 29;
constexpr uint32_t name_record_size = 17;
constexpr uint8_t max_name_length = 16;
constexpr uint64_t spare_size = 3;
constexpr uint64_t order_entries = 128;
constexpr uint64_t version_1_unknown_size = 127;
constexpr uint64_t pattern_count_size = 2; // then the song length

NamePlan read_surprise(Reader& stream, ModuleInfo& info, MessageLocator&) {
    FormatDescriptor& d = info.current_descriptor;
    uint8_t version = 0;
    stream.seek(version_at);
    stream.u8(version);
    uint64_t instrument_size =
        settings_size + (version >= first_arpeggio_version ? arpeggio_size : 0);
    uint64_t names_at = instruments_at + instrument_count * instrument_size;
    uint64_t length_at = names_at + name_count * name_record_size + spare_size + order_entries +
                         (version == first_version ? version_1_unknown_size : 0) +
                         pattern_count_size;
    uint8_t length;
    stream.seek(length_at);
    if (stream.u8(length)) d.song_length = length;
    return counted_name_records(stream, names_at, name_record_size, name_count, max_name_length);
}

bool detect_surprise(const Probe& probe) {
    return probe.is(0, "SAdT") && probe.has(version_at + 1) &&
           probe.at(version_at) >= first_version && probe.at(version_at) <= last_version;
}

constexpr std::string_view surprise_extensions[] = {"sa2"};

} // namespace

extern const Format surprise_adlib_tracker_format = {
    .kind = Kind::surprise_adlib_tracker,
    .id = "surprise_adlib_tracker",
    .descriptor = {.type_name = "Surprise! Adlib Tracker", .channel_count = 9},
    .extensions = surprise_extensions,
    .detect = detect_surprise,
    .read = read_surprise,
    .decode_song = no_song_decoder,
};

} // namespace sondrix
