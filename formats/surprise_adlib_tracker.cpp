// Surprise! Adlib Tracker 2 songs ("SAdT" and a version of 1 to 9): 31
// instruments of 11 bytes of settings (15 from version 4 on, with the
// arpeggio), 29 names of 16 characters behind a length byte, three spare
// bytes, the 128-entry order list (and from version 1 only, 127 unknown
// bytes), the pattern count, the song length, the restart and the tempo
// (in ticks a second before version 7), from version 5 on the arpeggio
// tables, from version 8 on the track of each pattern's channels and from
// version 9 the channels switched on; then the cells of 64 lines: of all
// nine channels a line, five bytes each before version 7, three in
// version 7, and from version 8 on track by track.
#include <array>

#include "formats/adlib_songs.h"
#include "formats/format.h"
#include "formats/module_info.h"
#include "formats/pascal_strings.h"
#include "formats/reader.h"
#include "formats/song_decoders.h"

namespace sondrix {

namespace {

constexpr uint64_t version_at = 4;
constexpr uint8_t first_version = 1;
constexpr uint8_t last_version = 9;
constexpr uint8_t first_arpeggio_version = 4;
constexpr uint8_t first_arpeggio_list_version = 5;
constexpr uint8_t first_bpm_version = 7;
constexpr uint8_t short_cell_version = 7;
constexpr uint8_t first_track_version = 8;
constexpr uint8_t channel_switch_version = 9;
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
constexpr uint64_t arpeggio_tables_size = 2 * 256;
constexpr size_t channels = 9;
constexpr uint16_t lines = 64;
constexpr size_t max_patterns = 64;
constexpr size_t max_tracks = max_patterns * channels;
constexpr size_t long_cell_size = 5;
constexpr size_t short_cell_size = 3;

constexpr uint8_t effect_jump = 0xB;
constexpr uint8_t effect_break = 0xD;
constexpr uint8_t effect_speed = 0xF; // up to 0x1F the speed, from 0x32 the tempo
constexpr uint8_t last_speed = 0x1F;
constexpr uint8_t first_tempo = 0x32;
constexpr double ticks_to_bpm = 125.0 / 50.0;

// Where the parts of a version's header lie.
struct SurpriseLayout {
    uint8_t version = 0;
    uint64_t names_at = 0;
    uint64_t orders_at = 0;
    uint64_t pattern_count_at = 0; // then the song length, the restart, the tempo
};

SurpriseLayout layout_of(Reader& stream) {
    SurpriseLayout l;
    stream.seek(version_at);
    stream.u8(l.version);
    uint64_t instrument_size =
        settings_size + (l.version >= first_arpeggio_version ? arpeggio_size : 0);
    l.names_at = instruments_at + instrument_count * instrument_size;
    l.orders_at = l.names_at + name_count * name_record_size + spare_size;
    l.pattern_count_at =
        l.orders_at + order_entries + (l.version == first_version ? version_1_unknown_size : 0);
    return l;
}

NamePlan read_surprise(Reader& stream, ModuleInfo& info, MessageLocator&) {
    FormatDescriptor& d = info.current_descriptor;
    SurpriseLayout l = layout_of(stream);
    uint8_t length;
    stream.seek(l.pattern_count_at + 2);
    if (stream.u8(length)) d.song_length = length;
    return counted_name_records(stream, l.names_at, name_record_size, name_count, max_name_length);
}

void add_effect(Pattern& p, uint16_t line, size_t channel, uint8_t effect, uint8_t param,
                const EntryPlaces& places) {
    effect &= 0x0F;
    if (add_jump_or_break(p, line, channel, effect, param, {effect_jump, effect_break}, places))
        return;
    if (effect != effect_speed) return;
    if (param == 0)
        p.add(line, channel, Timing::song_stop, 0);
    else if (param <= last_speed)
        p.add(line, channel, Timing::set_speed, param);
    else if (param >= first_tempo)
        p.add(line, channel, Timing::set_tempo, param);
}

// A cell of three bytes: note and instrument, instrument and effect, the
// parameter's two digits.
void add_short_cell(Pattern& p, uint16_t line, size_t channel, const uint8_t* cell,
                    const EntryPlaces& places) {
    add_effect(p, line, channel, cell[1], cell[2], places);
}

// A cell of five bytes: note, instrument, effect and the parameter's
// digits a byte each.
void add_long_cell(Pattern& p, uint16_t line, size_t channel, const uint8_t* cell,
                   const EntryPlaces& places) {
    add_effect(p, line, channel, cell[2], static_cast<uint8_t>(cell[3] << 4) + cell[4], places);
}

std::optional<Song> decode_surprise_song(Reader& stream, const ModuleInfo&) {
    Song song;
    SurpriseLayout l = layout_of(stream);
    std::array<uint8_t, order_entries> entries{};
    uint16_t pattern_count = 0;
    uint8_t length = 0;
    uint8_t restart = 0;
    uint16_t tempo = 0;
    if (!stream.seek(l.orders_at) || !stream.read_exact(entries.data(), entries.size()) ||
        !stream.seek(l.pattern_count_at) || !stream.u16le(pattern_count) || !stream.u8(length) ||
        !stream.u8(restart) || !stream.u16le(tempo)) {
        song.cut = true;
        return song;
    }
    EntryPlaces places = follow_order_jumps(
        std::span<const uint8_t>(entries).first(std::min<size_t>(length, order_entries)), restart,
        song);
    song.tempo = l.version < first_bpm_version ? tempo * ticks_to_bpm : tempo;
    if (l.version >= first_arpeggio_list_version) stream.skip(arpeggio_tables_size);
    std::array<uint8_t, max_tracks> track_of{};
    if (l.version >= first_track_version && !stream.read_exact(track_of.data(), track_of.size()))
        song.cut = true;
    uint16_t switched_on = 0xFFFF; // channel 0 in the top bit
    if (l.version >= channel_switch_version && !stream.u16le(switched_on)) song.cut = true;
    auto on = [switched_on](size_t c) { return ((switched_on >> (15 - c)) & 1) != 0; };

    size_t patterns = std::min<size_t>(pattern_count, max_patterns);
    song.patterns.resize(patterns);
    if (l.version < first_track_version) {
        const bool short_cells = l.version == short_cell_version;
        const size_t cell_size = short_cells ? short_cell_size : long_cell_size;
        std::vector<uint8_t> data(lines * channels * cell_size);
        for (Pattern& p : song.patterns) {
            if (song.cut || !stream.read_exact(data.data(), data.size())) {
                song.cut = true;
                break;
            }
            for (uint16_t line = 0; line < lines; ++line)
                for (size_t c = 0; c < channels; ++c) {
                    const uint8_t* cell = &data[(line * channels + c) * cell_size];
                    if (!on(c)) continue;
                    if (short_cells)
                        add_short_cell(p, line, c, cell, places);
                    else
                        add_long_cell(p, line, c, cell, places);
                }
        }
        return song;
    }
    // Tracks are numbered from 1; 0 is a channel without one.
    std::vector<Pattern> tracks;
    std::array<uint8_t, lines * short_cell_size> data{};
    while (tracks.size() < max_tracks && stream.read_exact(data.data(), data.size())) {
        Pattern& track = tracks.emplace_back();
        for (uint16_t line = 0; line < lines; ++line)
            add_short_cell(track, line, 0, &data[line * short_cell_size], places);
    }
    for (size_t n = 0; n < patterns; ++n) {
        for (size_t c = 0; c < channels; ++c) {
            size_t t = track_of[n * channels + c];
            if (on(c) && t != 0 && t <= tracks.size())
                add_track(song.patterns[n], tracks[t - 1], c);
        }
        sort_events_by_row(song.patterns[n]);
    }
    return song;
}

bool detect_surprise(const Probe& probe) {
    return probe.is(0, "SAdT") && probe.has(version_at + 1) &&
           probe.at(version_at) >= first_version && probe.at(version_at) <= last_version;
}

constexpr std::string_view surprise_extensions[] = {"sa2", "sat"};

} // namespace

extern const Format surprise_adlib_tracker_format = {
    .kind = Kind::surprise_adlib_tracker,
    .id = "surprise_adlib_tracker",
    .descriptor = {.type_name = "Surprise! Adlib Tracker", .channel_count = channels},
    .extensions = surprise_extensions,
    .detect = detect_surprise,
    .read = read_surprise,
    .decode_song = decode_surprise_song,
};

} // namespace sondrix
