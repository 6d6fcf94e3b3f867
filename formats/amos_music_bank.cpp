// AMOS Music Banks ("AmBk" of type 3, "Music   "), big-endian: behind the
// bank head three section offsets (instruments, songs, patterns), each
// counted from the offsets' start. The instruments: a count and 32-byte
// records, each ending with its 16-byte name. The songs: a count, then
// the first song's offset, which leads to four channel playlists, the
// tempo and the 16-byte song name. The patterns: a count and, per
// pattern, the offsets of its four channels' command lists. Four
// channels; the song length is the first channel's playlist, which ends
// at 0xFFFF or 0xFFFE.
#include <algorithm>

#include "formats/format.h"
#include "formats/module_info.h"
#include "formats/reader.h"

namespace sondrix {

namespace {

constexpr uint64_t type_at = 4;
constexpr uint16_t music_type = 3;
constexpr uint64_t music_at = 12;
constexpr uint64_t sections_at = 0x14;                // what the section offsets count from
constexpr uint64_t song_name_in_song = 4 * 2 + 2 + 2; // behind the playlists and the tempo
constexpr uint32_t name_size = 16;
constexpr uint32_t instrument_record_size = 32;
constexpr uint32_t name_in_record = 16;
constexpr uint16_t max_instruments = 255;
constexpr uint8_t channels = 4;
constexpr uint16_t max_song_length = 256;
constexpr uint16_t end_of_playlist = 0xFFFE; // and 0xFFFF

struct Sections {
    uint64_t instruments = 0;
    uint64_t songs = 0;
    uint64_t patterns = 0;
};

std::optional<Sections> read_sections(Reader& stream) {
    uint32_t offsets[3];
    stream.seek(sections_at);
    for (uint32_t& o : offsets)
        if (!stream.u32be(o)) return std::nullopt;
    return Sections{sections_at + offsets[0], sections_at + offsets[1], sections_at + offsets[2]};
}

NamePlan read_amos_music_bank(Reader& stream, ModuleInfo& info, MessageLocator&) {
    FormatDescriptor& d = info.current_descriptor;
    std::optional<Sections> s = read_sections(stream);
    if (!s) return NameList{};
    uint32_t song_offset;
    uint16_t playlist;
    if (stream.seek(s->songs + 2) && stream.u32be(song_offset) &&
        stream.seek(s->songs + song_offset) && stream.u16be(playlist)) {
        uint64_t song_at = s->songs + song_offset;
        place_song_name(d, song_at + song_name_in_song, name_size);
        stream.seek(song_at + playlist);
        int16_t length = 0;
        uint16_t entry;
        while (length < max_song_length && stream.u16be(entry) && entry < end_of_playlist) ++length;
        d.song_length = length;
    }
    uint16_t instruments = 0;
    stream.seek(s->instruments);
    if (!stream.u16be(instruments)) return NameList{};
    return NameTable{.first = s->instruments + 2 + name_in_record,
                     .stride = instrument_record_size,
                     .count = std::min(instruments, max_instruments),
                     .width = name_size};
}

bool detect_amos_music_bank(const Probe& probe) {
    return probe.is(0, "AmBk") && probe.has(type_at + 2) &&
           get_u16be(probe.head() + type_at) == music_type && probe.is(music_at, "Music   ");
}

constexpr std::string_view amos_music_bank_extensions[] = {"abk"};

} // namespace

extern const Format amos_music_bank_format = {
    .kind = Kind::amos_music_bank,
    .id = "amos_music_bank",
    .descriptor = {.type_name = "AMOS Music Bank",
                   .channel_count = channels,
                   .names = {.width = name_size},
                   .charset = TextCharset::iso_8859_1},
    .extensions = amos_music_bank_extensions,
    .detect = detect_amos_music_bank,
    .read = read_amos_music_bank,
    .decode_song = no_song_decoder,
};

} // namespace sondrix
