// IMPlay songs (IMS), AdLib Visual Composer's MIDI-like song format as
// IMPlay keeps it: the version (1.0), a tune id of 0, the song name in 30
// bytes (Korean songs keep it in their own code page), ticks per beat,
// beats per measure, the total ticks, the size of the event data, the
// event count, the sound mode (melodic or with drums), the pitch bend
// range and the basic tempo, then the events and, behind them, 0x7777, the
// timbre count and the timbres' names of 9 bytes, whose settings lie in a
// bank beside the song. The player plays nine AdLib voices.
#include "formats/format.h"
#include "formats/module_info.h"
#include "formats/reader.h"

namespace sondrix {

namespace {

constexpr uint64_t song_name_at = 6;
constexpr uint32_t song_name_width = 30;
constexpr uint64_t ticks_per_beat_at = 36;
constexpr uint64_t beats_per_measure_at = 37;
constexpr uint64_t total_ticks_at = 38;
constexpr uint64_t data_size_at = 42;
constexpr uint64_t events_at = 46;
constexpr uint64_t sound_mode_at = 58;
constexpr uint64_t pitch_bend_range_at = 59;
constexpr uint64_t header_size = 70;
constexpr uint16_t timbre_mark = 0x7777;
constexpr uint64_t timbre_list_head = 4; // the mark and the count
constexpr uint32_t timbre_name_width = 9;
constexpr uint8_t most_sound_mode = 1;
constexpr uint8_t most_pitch_bend_range = 12;
constexpr uint8_t channels = 9;

struct TimbreList {
    uint64_t names_at = 0;
    uint16_t count = 0;
};

// The timbre list behind the events, when the mark is there and the names
// end the file.
std::optional<TimbreList> timbre_list(Reader& file, uint32_t data_size) {
    const uint64_t at = header_size + uint64_t{data_size};
    uint16_t mark = 0;
    uint16_t count = 0;
    file.seek(at);
    if (!file.u16le(mark) || mark != timbre_mark || !file.u16le(count) ||
        file.size() != at + timbre_list_head + uint64_t{timbre_name_width} * count)
        return std::nullopt;
    return TimbreList{at + timbre_list_head, count};
}

NamePlan read_ims(Reader& stream, ModuleInfo&, MessageLocator&) {
    uint32_t data_size = 0;
    stream.seek(data_size_at);
    std::optional<TimbreList> timbres;
    if (!stream.u32le(data_size) || !(timbres = timbre_list(stream, data_size))) return NameList{};
    return NameTable{.first = timbres->names_at,
                     .stride = timbre_name_width,
                     .count = timbres->count,
                     .width = timbre_name_width};
}

// Version 1.0 and a tune id of 0, the counts of the header not zero, its
// modes in their ranges, and the timbre list where the data size puts it,
// ending the file.
bool detect_ims(const Probe& probe) {
    if (!probe.is(0, std::string_view("\x01\x00\x00\x00\x00\x00", 6)) || !probe.has(header_size))
        return false;
    const uint8_t* h = probe.head();
    const uint8_t pitch_bend_range = h[pitch_bend_range_at];
    if (h[ticks_per_beat_at] == 0 || h[beats_per_measure_at] == 0 ||
        get_u32le(h + total_ticks_at) == 0 || get_u32le(h + data_size_at) == 0 ||
        get_u32le(h + events_at) == 0 || h[sound_mode_at] > most_sound_mode ||
        pitch_bend_range == 0 || pitch_bend_range > most_pitch_bend_range)
        return false;
    return timbre_list(probe.file(), get_u32le(h + data_size_at)).has_value();
}

constexpr std::string_view ims_extensions[] = {"ims"};

} // namespace

extern const Format implay_song_format = {
    .kind = Kind::implay_song,
    .id = "implay_song",
    .descriptor = {.type_name = "IMPlay Song",
                   .channel_count = channels,
                   .song_name_offset = song_name_at,
                   .song_name_length = song_name_width},
    .extensions = ims_extensions,
    .detect = detect_ims,
    .read = read_ims,
    .decode_song = no_song_decoder,
};

} // namespace sondrix
