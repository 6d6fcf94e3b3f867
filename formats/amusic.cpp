// AMUSIC Adlib Tracker songs: the song name and the author in 24 bytes
// each, 26 instruments of a 23-byte name and 11 bytes of settings, the
// order list's length and the pattern count, the 128-entry order list,
// then the mark at offset 1062 and the tracks of nine channels.
#include "formats/format.h"
#include "formats/module_info.h"
#include "formats/reader.h"

namespace sondrix {

namespace {

constexpr uint64_t order_length_at = 932;
constexpr uint64_t mark_at = 1062;
constexpr uint64_t data_at = 1072; // behind the mark and the version byte

NamePlan read_amusic(Reader& stream, ModuleInfo& info, MessageLocator&) {
    FormatDescriptor& d = info.current_descriptor;
    uint8_t orders;
    stream.seek(order_length_at);
    if (stream.u8(orders)) d.song_length = orders;
    return d.names;
}

// The mark of AMUSIC, and of the Mad Tracker (MaDoKaN) that shares it.
bool detect_amusic(const Probe& probe) {
    return probe.size() >= data_at &&
           (probe.is(mark_at, "<o\xEFQU\xEERoR") || probe.is(mark_at, "MaDoKaN96"));
}

constexpr std::string_view amusic_extensions[] = {"amd"};

} // namespace

extern const Format amusic_format = {
    .kind = Kind::amusic,
    .id = "amusic",
    .descriptor = {.type_name = "AMUSIC Adlib Tracker",
                   .channel_count = 9,
                   .song_name_length = 24,
                   .names = {.first = 48, .stride = 34, .count = 26, .width = 23}},
    .extensions = amusic_extensions,
    .detect = detect_amusic,
    .read = read_amusic,
    .decode_song = no_song_decoder,
};

} // namespace sondrix
