// EdLib D00 songs with the header of the later versions ("JCH\x26\x02\x66"):
// the type, the version, the timer speed, the subsong count, the sound
// card, the song name and the author in 32 bytes each, 32 spare bytes and
// the pointers to the tracks, sequences, instruments, the description and
// the effects. A version with its top bit set is an old song given this
// header, with the old one at offset 0x6B. Each of the nine channels plays
// a sequence of its own, so the song has no pattern list to count.
// Instruments carry no names.
#include "formats/edlib_d00_layout.h"
#include "formats/format.h"
#include "formats/message.h"
#include "formats/module_info.h"
#include "formats/reader.h"

namespace sondrix {

namespace {

using namespace edlib_d00_layout;

constexpr uint64_t old_header_at = 0x6B;
constexpr uint8_t last_old_version = 1;

NamePlan read_d00(Reader& stream, ModuleInfo& info, MessageLocator& locator) {
    place_text_line(stream, locator, author_at, text_width);
    return info.current_descriptor.names;
}

// The new header, with its type and sound card 0 and a subsong; or an old
// song behind it, whose own header says version 0 or 1 and a subsong.
bool detect_d00(const Probe& probe) {
    if (!probe.is(0, "JCH\x26\x02\x66") || !probe.has(header_size) || probe.at(type_at) != 0 ||
        probe.at(sound_card_at) != 0)
        return false;
    uint8_t version = probe.at(version_at);
    if ((version & reheadered_flag) != 0) {
        uint8_t old[3];
        return probe.bytes(old_header_at, old, sizeof old) && old[0] <= last_old_version &&
               old[2] != 0;
    }
    return version >= first_version && version <= last_version && probe.at(subsongs_at) != 0;
}

constexpr std::string_view d00_extensions[] = {"d00"};

} // namespace

extern const Format edlib_d00_format = {
    .kind = Kind::edlib_d00,
    .id = "edlib_d00",
    .descriptor = {.type_name = "EdLib D00",
                   .channel_count = channels,
                   .song_name_offset = song_name_at,
                   .song_name_length = text_width},
    .extensions = d00_extensions,
    .detect = detect_d00,
    .read = read_d00,
    .decode_song = decode_edlib_d00_song,
};

} // namespace sondrix
