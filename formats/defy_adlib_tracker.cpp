// DeFy Adlib Tracker songs ("DeFy DTM " and version 1.0): the song name and
// the author in 20 bytes each, the pattern count, the instrument count less
// one, 16 lines of description behind a length byte each, the instruments
// (a name of up to 12 characters behind its length, then 12 bytes of
// settings), then the 100-entry order list that ends at an entry of 0x80 or
// more.
#include "formats/format.h"
#include "formats/message.h"
#include "formats/module_info.h"
#include "formats/pascal_strings.h"
#include "formats/reader.h"

namespace sondrix {

namespace {

constexpr uint64_t version_at = 12;
constexpr uint8_t version_1_0 = 0x10;
constexpr uint64_t song_name_at = 13;
constexpr uint64_t author_at = 33;
constexpr uint32_t text_width = 20;
constexpr uint64_t counts_at = 53; // patterns, then instruments less one
constexpr uint64_t description_at = 55;
constexpr uint32_t description_lines = 16;
constexpr uint8_t max_name_length = 12;
constexpr uint64_t settings_size = 12;
constexpr uint32_t order_entries = 100;
constexpr uint8_t end_of_orders = 0x80; // and above: the restart
constexpr uint8_t channels = 9;

NamePlan read_dtm(Reader& stream, ModuleInfo& info, MessageLocator& locator) {
    FormatDescriptor& d = info.current_descriptor;
    place_text_line(stream, locator, author_at, text_width);
    uint8_t last_instrument = 0;
    stream.seek(counts_at + 1);
    if (!stream.u8(last_instrument)) return NameList{};
    stream.seek(description_at);
    skip_pascal_strings(stream, LengthPrefix::byte, description_lines);
    NameList names;
    for (uint32_t i = 0; i <= last_instrument && !stream.at_end(); ++i) {
        PascalString name = next_pascal_string(stream, LengthPrefix::byte);
        names.push_back(NamePlace{name.offset, std::min<uint32_t>(name.length, max_name_length)});
        stream.skip(settings_size);
    }
    uint8_t entry;
    int16_t length = 0;
    while (length < static_cast<int16_t>(order_entries) && stream.u8(entry) &&
           entry < end_of_orders)
        ++length;
    d.song_length = length;
    return names;
}

bool detect_dtm(const Probe& probe) {
    return probe.is(0, "DeFy DTM ") && probe.has(description_at) &&
           probe.at(version_at) == version_1_0 && probe.at(counts_at) != 0;
}

constexpr std::string_view dtm_extensions[] = {"dtm"};

} // namespace

extern const Format defy_adlib_tracker_format = {
    .kind = Kind::defy_adlib_tracker,
    .id = "defy_adlib_tracker",
    .descriptor = {.type_name = "DeFy Adlib Tracker",
                   .channel_count = channels,
                   .song_name_offset = song_name_at,
                   .song_name_length = text_width},
    .extensions = dtm_extensions,
    .detect = detect_dtm,
    .read = read_dtm,
    .decode_song = no_song_decoder,
};

} // namespace sondrix
