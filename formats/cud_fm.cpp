// BoomTracker 4 songs ("<CUD-FM-File>\x1A\xDE\xE0"): a header of
// 32 bytes with the version, the size of the song data and whether it is
// packed; the song data hold 47 instruments of 12 bytes of settings and a
// 20-byte name, the pattern count, a second mark, the author and the song
// name in 20 bytes each and the 64-entry order list. Packed song data are
// not read: their type is all that is shown.
#include "formats/format.h"
#include "formats/message.h"
#include "formats/module_info.h"
#include "formats/reader.h"

namespace sondrix {

namespace {

constexpr uint64_t packed_at = 19;
constexpr uint64_t data_at = 32;
constexpr NameTable instrument_names{.first = data_at + 12, .stride = 32, .count = 47, .width = 20};
constexpr uint64_t inner_mark_at = data_at + 0x5E1;
constexpr uint64_t author_at = data_at + 0x600;
constexpr uint64_t song_name_at = data_at + 0x614;
constexpr uint32_t text_width = 20;
constexpr uint64_t orders_at = data_at + 0x628;
constexpr uint32_t order_entries = 64;
constexpr uint8_t end_of_orders = 0x80;
constexpr uint8_t channels = 9;

NamePlan read_cff(Reader& stream, ModuleInfo& info, MessageLocator& locator) {
    FormatDescriptor& d = info.current_descriptor;
    uint8_t packed = 1;
    char mark[31];
    stream.seek(packed_at);
    stream.u8(packed);
    stream.seek(inner_mark_at);
    if (packed != 0 || !stream.read_exact(mark, sizeof mark) ||
        std::string_view(mark, sizeof mark) != "CUD-FM-File - SEND A POSTCARD -")
        return NameList{};
    place_song_name(d, song_name_at, text_width);
    place_text_line(stream, locator, author_at, text_width);
    // The first entry always plays; an entry of 0x80 or more after it ends the list.
    stream.seek(orders_at);
    uint8_t entry;
    int16_t length = 0;
    while (length < static_cast<int16_t>(order_entries) && stream.u8(entry) &&
           (length == 0 || entry < end_of_orders))
        ++length;
    d.song_length = length;
    return instrument_names;
}

bool detect_cff(const Probe& probe) {
    return probe.is(0, "<CUD-FM-File>\x1A\xDE\xE0") && probe.size() > data_at;
}

constexpr std::string_view cff_extensions[] = {"cff"};

} // namespace

extern const Format cud_fm_format = {
    .kind = Kind::cud_fm,
    .id = "cud_fm",
    .descriptor = {.type_name = "BoomTracker 4", .channel_count = channels},
    .extensions = cff_extensions,
    .detect = detect_cff,
    .read = read_cff,
    .decode_song = no_song_decoder,
};

} // namespace sondrix
