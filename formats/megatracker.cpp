// Megatracker modules of the Atari Falcon ("MGT", a version, "\xBDMCS"),
// big-endian: the channel count and the counts of songs, orders,
// patterns, tracks and instruments, then pointers to the song (its
// 32-byte name, the sequence pointer and the song length), the sequence,
// the instruments (records of 80 bytes, each beginning with a 32-byte
// name), the patterns and the tracks.
#include <algorithm>
#include <bit>

#include "formats/format.h"
#include "formats/module_facts.h"
#include "formats/module_info.h"
#include "formats/reader.h"
#include "formats/song_decoders.h"
#include "text/text.h"

namespace sondrix {

namespace {

constexpr uint64_t channels_at = 8;
constexpr uint64_t instrument_count_at = 18;
constexpr uint64_t song_pointer_at = 26;
constexpr uint64_t instruments_pointer_at = 34;
constexpr uint32_t name_size = 32;
constexpr uint64_t song_length_in_song = name_size + 4; // behind the sequence pointer
constexpr uint32_t instrument_record_size = 80;
constexpr uint16_t max_instruments = 64;
constexpr uint64_t pattern_count_at = 14;        // then the track count
constexpr uint64_t patterns_pointer_at = 38;     // then the tracks' pointer table's
constexpr uint64_t sequence_in_song = name_size; // pointer, length, restart, tempo, speed
constexpr uint16_t max_patterns = 256;
constexpr uint16_t max_rows = 256;
constexpr uint16_t max_song_length = 256;
constexpr uint16_t max_tracks = 4096;

// A track's rows: a byte per row whose low two bits skip rows and whose
// other bits name the fields that follow (note, instrument, volume,
// effect, parameter, a second parameter). The effects below 0x10 are
// Protracker's; 0x1E x is the row delay.
constexpr uint8_t rows_skipped = 0x03;
constexpr uint8_t has_note = 0x04;
constexpr uint8_t has_instrument = 0x08;
constexpr uint8_t has_volume = 0x10;
constexpr uint8_t has_effect = 0x20;
constexpr uint8_t has_param = 0x40;
constexpr uint8_t has_param_2 = 0x80;
constexpr uint8_t first_own_effect = 0x10;
constexpr uint8_t row_delay_effect = 0x1E;

void read_track(Reader& stream, uint64_t at, Pattern& p, size_t channel, Song& song) {
    uint16_t rows = 0;
    stream.seek(at);
    if (!stream.u16be(rows)) {
        song.cut = true;
        return;
    }
    for (uint32_t row = 0; row < std::min(rows, p.rows); ++row) {
        uint8_t b;
        if (!stream.u8(b)) {
            song.cut = true;
            return;
        }
        row += b & rows_skipped;
        int skipped = std::popcount(unsigned(b & (has_note | has_instrument | has_volume)));
        uint8_t effect = 0;
        uint8_t param = 0;
        uint8_t param_2;
        if (!stream.seek(stream.tell() + skipped) ||
            ((b & has_effect) != 0 && !stream.u8(effect)) ||
            ((b & has_param) != 0 && !stream.u8(param)) ||
            ((b & has_param_2) != 0 && !stream.u8(param_2))) {
            song.cut = true;
            return;
        }
        if (row >= p.rows) return;
        auto r = static_cast<uint16_t>(row);
        if (effect < first_own_effect)
            add_protracker_effect(p, r, channel, effect, param, SpeedEffect::speed_or_tempo);
        else if (effect == row_delay_effect)
            p.add(r, channel, Timing::row_delay, param & 0x0F);
    }
}

// Each pattern names its rows and, per channel, a track (numbered from 1;
// track 0 is an empty one); the tracks' pointers follow one another.
std::optional<Song> decode_megatracker_song(Reader& stream, const ModuleInfo&) {
    Song song;
    uint16_t channels, patterns, tracks, length, restart;
    uint32_t song_at, patterns_at, tracks_at, sequence_at;
    uint8_t timing[2];
    if (!stream.seek(channels_at) || !stream.u16be(channels) || !stream.seek(pattern_count_at) ||
        !stream.u16be(patterns) || !stream.u16be(tracks) || !stream.seek(song_pointer_at) ||
        !stream.u32be(song_at) || !stream.seek(patterns_pointer_at) || !stream.u32be(patterns_at) ||
        !stream.u32be(tracks_at) || !stream.seek(uint64_t{song_at} + sequence_in_song) ||
        !stream.u32be(sequence_at) || !stream.u16be(length) || !stream.u16be(restart) ||
        !stream.read_exact(timing, 2)) {
        song.cut = true;
        return song;
    }
    if (timing[0] != 0) song.tempo = timing[0];
    if (timing[1] != 0) song.speed = timing[1];
    patterns = std::min(patterns, max_patterns);
    tracks = std::min(tracks, max_tracks);
    channels = std::min<uint16_t>(channels, max_channels);
    stream.seek(sequence_at);
    for (uint16_t i = 0; i < std::min(length, max_song_length); ++i) {
        uint16_t pattern;
        if (!stream.u16be(pattern)) {
            song.cut = true;
            break;
        }
        song.orders.push_back({pattern < patterns ? OrderType::play : OrderType::skip, pattern});
    }
    if (restart != 0 && restart < song.orders.size()) song.restart = restart;

    std::vector<bool> played = played_patterns(song, patterns);
    song.patterns.resize(patterns);
    const uint64_t pattern_record = 2 + 2 * uint64_t{channels};
    for (uint16_t n = 0; n < patterns; ++n) {
        if (!played[n]) continue;
        Pattern& p = song.patterns[n];
        uint64_t record = patterns_at + n * pattern_record;
        uint16_t rows;
        stream.seek(record);
        if (!stream.u16be(rows)) {
            song.cut = true;
            break;
        }
        p.rows = std::min(rows, max_rows);
        for (uint16_t c = 0; c < channels; ++c) {
            uint16_t track;
            uint32_t track_at;
            stream.seek(record + 2 + 2 * c);
            if (!stream.u16be(track)) {
                song.cut = true;
                break;
            }
            if (track < 2 || track - 1u >= tracks) continue; // the empty track
            stream.seek(tracks_at + (track - 1u) * 4);
            if (stream.u32be(track_at))
                read_track(stream, track_at, p, c, song);
            else
                song.cut = true;
        }
        sort_events_by_row(p);
    }
    return song;
}

NamePlan read_megatracker(Reader& stream, ModuleInfo& info, MessageLocator&) {
    FormatDescriptor& d = info.current_descriptor;
    uint16_t channels;
    uint16_t instruments;
    uint32_t song_at;
    uint32_t instruments_at;
    if (!stream.seek(channels_at) || !stream.u16be(channels) || !stream.seek(instrument_count_at) ||
        !stream.u16be(instruments) || !stream.seek(song_pointer_at) || !stream.u32be(song_at) ||
        !stream.seek(instruments_pointer_at) || !stream.u32be(instruments_at))
        return NameList{};
    d.channel_count = static_cast<uint8_t>(std::min<uint16_t>(channels, 255));
    place_song_name(d, song_at, name_size);
    uint16_t length;
    if (stream.seek(uint64_t{song_at} + song_length_in_song) && stream.u16be(length))
        d.song_length = static_cast<int16_t>(std::min<uint16_t>(length, INT16_MAX));
    return NameTable{.first = instruments_at,
                     .stride = instrument_record_size,
                     .count = std::min(instruments, max_instruments),
                     .width = name_size};
}

bool detect_megatracker(const Probe& probe) {
    return probe.is(0, "MGT") && probe.is(4, "\xBDMCS");
}

constexpr std::string_view megatracker_extensions[] = {"mgt"};

constexpr uint64_t version_at = 3;
constexpr uint64_t tempo_in_song = song_length_in_song + 4; // behind the restart, then the speed

// The version byte in its two nibbles, the stored patterns, and the song
// record's length, tempo and speed.
void read_megatracker_facts(Reader& stream, const ModuleInfo& info, ModuleFacts& facts) {
    uint8_t version;
    uint16_t patterns;
    uint32_t song_at;
    uint8_t timing[2];
    if (stream.read_at(version_at, &version, 1) != 1 || !stream.seek(pattern_count_at) ||
        !stream.u16be(patterns) || !stream.seek(song_pointer_at) || !stream.u32be(song_at) ||
        stream.read_at(uint64_t{song_at} + tempo_in_song, timing, 2) != 2)
        return;
    facts.format_version = format_text("%u.%u", version >> 4, version & 0x0F);
    facts.tracker = "Megatracker " + facts.format_version;
    facts.patterns = patterns;
    facts.orders = info.current_descriptor.song_length;
    facts.initial_tempo = timing[0];
    facts.initial_speed = timing[1];
    count_used_slots(info.names, facts);
}

} // namespace

extern const Format megatracker_format = {
    .kind = Kind::megatracker,
    .id = "megatracker",
    .descriptor = {.type_name = "Megatracker",
                   .names = {.width = name_size},
                   .charset = TextCharset::atari_st},
    .extensions = megatracker_extensions,
    .detect = detect_megatracker,
    .read = read_megatracker,
    .decode_song = decode_megatracker_song,
    .read_facts = read_megatracker_facts,
};

} // namespace sondrix
