// Digital-FM songs ("DFM\x1A"): a version, the song text of up to 32
// characters behind its length byte, the speed, 32 instrument names of up
// to 11 characters in records of 12 bytes, their settings, then the
// 128-entry order list that ends at an entry of 128.
#include "formats/format.h"
#include "formats/module_info.h"
#include "formats/order_list.h"
#include "formats/pascal_strings.h"
#include "formats/reader.h"

namespace sondrix {

namespace {

constexpr uint64_t major_version_at = 4;
constexpr uint8_t last_major_version = 1;
constexpr uint64_t song_text_at = 6;
constexpr uint8_t max_song_text = 32;
constexpr uint64_t names_at = 40;
constexpr uint32_t name_record_size = 12;
constexpr uint32_t instrument_count = 32;
constexpr uint8_t max_name_length = 11;
constexpr uint64_t orders_at = names_at + 32 * 12 + 32 * 11;
constexpr uint32_t order_entries = 128;
constexpr uint8_t end_of_orders = 128;

NamePlan read_digital_fm(Reader& stream, ModuleInfo& info, MessageLocator&) {
    FormatDescriptor& d = info.current_descriptor;
    uint8_t text_length;
    stream.seek(song_text_at);
    if (stream.u8(text_length))
        place_song_name(d, song_text_at + 1, std::min(text_length, max_song_text));
    d.song_length = count_entries_before(stream, orders_at, order_entries, end_of_orders);
    return counted_name_records(stream, names_at, name_record_size, instrument_count,
                                max_name_length);
}

bool detect_digital_fm(const Probe& probe) {
    return probe.is(0, "DFM\x1A") && probe.has(song_text_at + 1) &&
           probe.at(major_version_at) <= last_major_version &&
           probe.at(song_text_at) <= max_song_text;
}

constexpr std::string_view digital_fm_extensions[] = {"dfm"};

} // namespace

extern const Format digital_fm_format = {
    .kind = Kind::digital_fm,
    .id = "digital_fm",
    .descriptor = {.type_name = "Digital-FM", .channel_count = 9},
    .extensions = digital_fm_extensions,
    .detect = detect_digital_fm,
    .read = read_digital_fm,
    .decode_song = no_song_decoder,
};

} // namespace sondrix
