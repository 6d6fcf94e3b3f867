// AMUSIC Adlib Tracker songs: the song name and the author (shown as the
// song message) in 24 bytes each, 26 instruments of a 23-byte name and 11 bytes of settings, the
// order list's length and the pattern count, the 128-entry order list,
// then the mark at offset 1062 and the tracks of nine channels: stored
// whole (version 1.0), or as numbered tracks that each pattern names, with
// runs of empty lines packed (version 1.1).
#include <array>

#include "formats/adlib_songs.h"
#include "formats/format.h"
#include "formats/message.h"
#include "formats/module_info.h"
#include "formats/reader.h"
#include "formats/song_decoders.h"

namespace sondrix {

namespace {

constexpr uint64_t author_at = 24;
constexpr uint32_t text_width = 24;
constexpr uint64_t order_length_at = 932; // then the last pattern's number
constexpr size_t order_entries = 128;
constexpr uint64_t mark_at = 1062;
constexpr uint64_t version_at = 1071;
constexpr uint8_t unpacked_version = 0x10;
constexpr uint64_t data_at = 1072; // behind the mark and the version byte
constexpr size_t channels = 9;
constexpr uint16_t lines = 64;
constexpr size_t cell_size = 3;
constexpr size_t max_patterns = 64;
constexpr size_t max_tracks = max_patterns * channels;
constexpr uint8_t empty_run = 0x80; // packed tracks: this many empty lines
constexpr uint8_t value_mask = 0x7F;

// The effects that change the timing; parameters are decimal, two digits.
constexpr uint8_t effect_jump = 5;
constexpr uint8_t effect_break = 6;
constexpr uint8_t effect_speed = 7; // up to 31 the speed, then the timer rate
constexpr uint8_t effect_extended = 9;
constexpr uint8_t extended_line_delay = 8;
constexpr uint8_t last_speed = 31;
constexpr double default_rate = 50;

NamePlan read_amusic(Reader& stream, ModuleInfo& info, MessageLocator& locator) {
    FormatDescriptor& d = info.current_descriptor;
    place_text_line(stream, locator, author_at, text_width);
    uint8_t orders;
    stream.seek(order_length_at);
    if (stream.u8(orders)) d.song_length = orders;
    return d.names;
}

// One cell: the parameter, the effect and instrument, the note.
void add_cell(Pattern& p, uint16_t line, size_t channel, const uint8_t* cell,
              const EntryPlaces& places) {
    uint8_t param = cell[0] & value_mask;
    uint8_t effect = cell[1] & 0x0F;
    if (add_jump_or_break(p, line, channel, effect, param, {effect_jump, effect_break}, places))
        return;
    switch (effect) {
    case effect_speed:
        if (param > last_speed)
            p.add(line, channel, Timing::set_tempo, param);
        else
            p.add(line, channel, Timing::set_speed, param);
        break;
    case effect_extended:
        if (param / 10 == extended_line_delay) p.add(line, channel, Timing::row_delay, param % 10);
        break;
    default:
        break;
    }
}

// A packed track: cells, or a byte with the high bit set for a run of
// empty lines.
Pattern read_packed_track(Reader& stream, const EntryPlaces& places, Song& song) {
    Pattern track;
    for (uint16_t line = 0; line < lines;) {
        std::array<uint8_t, cell_size> cell{};
        if (!stream.u8(cell[0])) {
            song.cut = true;
            break;
        }
        if ((cell[0] & empty_run) != 0) {
            line = static_cast<uint16_t>(line + (cell[0] & value_mask));
            continue;
        }
        if (!stream.read_exact(cell.data() + 1, cell_size - 1)) {
            song.cut = true;
            break;
        }
        add_cell(track, line, 0, cell.data(), places);
        ++line;
    }
    return track;
}

std::optional<Song> decode_amusic_song(Reader& stream, const ModuleInfo&) {
    Song song;
    uint8_t length = 0;
    uint8_t last_pattern = 0;
    uint8_t version = 0;
    std::array<uint8_t, order_entries> entries{};
    if (!stream.seek(order_length_at) || !stream.u8(length) || !stream.u8(last_pattern) ||
        !stream.read_exact(entries.data(), entries.size()) || !stream.seek(version_at) ||
        !stream.u8(version)) {
        song.cut = true;
        return song;
    }
    EntryPlaces places = follow_order_jumps(
        std::span<const uint8_t>(entries).first(std::min<size_t>(length, order_entries)), 0, song);
    song.tempo = tempo_of_rate(default_rate);
    song.tempo_of_value.resize(value_mask + 1);
    for (size_t v = 0; v < song.tempo_of_value.size(); ++v)
        song.tempo_of_value[v] = tempo_of_rate(static_cast<double>(v));
    size_t patterns = std::min<size_t>(last_pattern + size_t{1}, max_patterns);
    song.patterns.resize(patterns);
    if (version == unpacked_version) {
        std::array<uint8_t, lines * channels * cell_size> data{};
        for (Pattern& p : song.patterns) {
            if (!stream.read_exact(data.data(), data.size())) {
                song.cut = true;
                break;
            }
            for (uint16_t line = 0; line < lines; ++line)
                for (size_t c = 0; c < channels; ++c)
                    add_cell(p, line, c, &data[(line * channels + c) * cell_size], places);
        }
        return song;
    }
    std::vector<uint16_t> track_of(patterns * channels);
    for (uint16_t& t : track_of)
        if (!stream.u16le(t)) song.cut = true;
    uint16_t track_count = 0;
    if (!stream.u16le(track_count)) song.cut = true;
    std::vector<Pattern> tracks(max_tracks);
    for (uint16_t k = 0; k < track_count && !song.cut; ++k) {
        uint16_t number;
        if (!stream.u16le(number)) {
            song.cut = true;
            break;
        }
        tracks[std::min<size_t>(number, max_tracks - 1)] = read_packed_track(stream, places, song);
    }
    for (size_t n = 0; n < patterns; ++n) {
        for (size_t c = 0; c < channels; ++c)
            if (size_t t = track_of[n * channels + c]; t < max_tracks)
                add_track(song.patterns[n], tracks[t], c);
        sort_events_by_row(song.patterns[n]);
    }
    return song;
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
                   .channel_count = channels,
                   .song_name_length = text_width,
                   .names = {.first = 48, .stride = 34, .count = 26, .width = 23}},
    .extensions = amusic_extensions,
    .detect = detect_amusic,
    .read = read_amusic,
    .decode_song = decode_amusic_song,
};

} // namespace sondrix
