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
#include <array>

#include "formats/format.h"
#include "formats/module_info.h"
#include "formats/reader.h"
#include "formats/song_decoders.h"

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

// The song as libxmp reads it: the first channel's playlist is the order
// list, each pattern four tracks of 64 rows, played from speed 6 at 125
// BPM (the song's own tempo field aside). A track is a list of words:
// with the top bit a command (bits 8-14) and its parameter (bits 0-6),
// else a note, which with bit 14 set carries in its low byte the rows to
// wait after it and is followed by its period. A track that ends before
// its 64th row breaks to the next pattern from its last row.
constexpr uint16_t pattern_rows = 64;
constexpr uint16_t max_patterns = 256;
constexpr uint16_t end_of_track = 0x8000;
constexpr uint16_t jump_to_start = 0x9100; // ends the track
constexpr uint16_t command_bit = 0x8000;
constexpr uint16_t old_note_bit = 0x4000;

// The commands: those that hold a row's one effect and those that change
// the timing, as libxmp takes them.
enum Command : uint8_t {
    portamento_up = 0x01,
    portamento_down = 0x02,
    set_volume = 0x03,
    stop_effect = 0x04,
    repeat = 0x05, // 0 marks no start; n loops n times
    filter_off = 0x06,
    filter_on = 0x07,
    set_tempo = 0x08, // 100 / parameter as a Protracker F
    set_instrument = 0x09,
    arpeggio = 0x0A,
    tone_portamento = 0x0B,
    vibrato = 0x0C,
    volume_slide = 0x0D,
    portamento_up_too = 0x0E,
    portamento_down_too = 0x0F,
    delay = 0x10,         // the rows to the next command, filled by a running effect
    position_jump = 0x11, // ends the track
};

// The effect a track's row holds: each row has one, and a later command
// on the row takes the place of an earlier one.
struct RowEffect {
    enum class What : uint8_t { none, other, speed, loop, jump };
    What what = What::none;
    uint8_t value = 0;
};

struct Track {
    std::array<RowEffect, pattern_rows> rows{};
    std::optional<uint16_t> break_after; // the last row, when the track ends early
    bool refused = false;                // a command libxmp does not know
    bool cut = false;                    // the file ends inside it
};

Track read_track(Reader& stream, uint64_t at) {
    Track t;
    stream.seek(at);
    uint16_t position = 0;
    bool effect_runs = false; // arpeggio, tone portamento, vibrato or volume slide
    auto set = [&](RowEffect::What what, uint8_t value = 0) {
        if (position < pattern_rows) t.rows[position] = {what, value};
    };
    uint16_t word;
    bool ended = false;
    while (!ended && position < pattern_rows) {
        if (!stream.u16be(word)) {
            t.cut = true;
            break;
        }
        if (word == end_of_track || word == jump_to_start) break;
        if ((word & command_bit) == 0) {
            uint16_t period;
            if ((word & old_note_bit) == 0) continue;
            auto wait = static_cast<uint8_t>(word & 0xFF);
            if (!stream.u16be(period)) {
                t.cut = true;
                break;
            }
            if (period == 0 && wait == 0) break;
            position = static_cast<uint16_t>(position + wait);
            continue;
        }
        auto command = static_cast<uint8_t>((word >> 8) & 0x7F);
        auto param = static_cast<uint8_t>(word & 0x7F);
        if (command < delay && command != set_volume && command != set_instrument &&
            command != tone_portamento && command != vibrato && command != volume_slide)
            effect_runs = false;
        switch (command) {
        case portamento_up:
        case portamento_down:
        case portamento_up_too:
        case portamento_down_too:
        case set_volume:
        case filter_off:
        case filter_on:
            set(RowEffect::What::other);
            break;
        case repeat:
            set(param == 0 ? RowEffect::What::other : RowEffect::What::loop, param & 0x0F);
            break;
        case set_tempo:
            if (param != 0) set(RowEffect::What::speed, static_cast<uint8_t>(100 / param));
            break;
        case stop_effect:
        case set_instrument:
            break;
        case arpeggio:
        case tone_portamento:
        case vibrato:
            effect_runs = true;
            break;
        case volume_slide:
            effect_runs = param != 0;
            break;
        case delay:
            for (uint8_t i = 0; i < param && effect_runs && position < pattern_rows; ++i)
                set(RowEffect::What::other), ++position;
            if (!effect_runs) position = static_cast<uint16_t>(position + param);
            break;
        case position_jump:
            set(RowEffect::What::jump, param);
            ended = true;
            break;
        default:
            t.refused = true;
            return t;
        }
    }
    if (position >= 1 && position < pattern_rows)
        t.break_after = static_cast<uint16_t>(position - 1);
    return t;
}

void add_row_effect(Pattern& p, uint16_t row, size_t channel, const RowEffect& e) {
    constexpr uint8_t first_tempo = 0x20;
    switch (e.what) {
    case RowEffect::What::speed:
        if (e.value != 0)
            p.add(row, channel, e.value < first_tempo ? Timing::set_speed : Timing::set_tempo,
                  e.value);
        break;
    case RowEffect::What::loop:
        p.add(row, channel, Timing::loop_repeat, e.value);
        break;
    case RowEffect::What::jump:
        p.add(row, channel, Timing::position_jump, e.value);
        break;
    case RowEffect::What::none:
    case RowEffect::What::other:
        break;
    }
}

std::optional<Song> decode_amos_music_bank_song(Reader& stream, const ModuleInfo&) {
    Song song;
    // libxmp's rules: loops carry on from pattern to pattern, a break is
    // taken over a loop's jump back, and a jump after a break goes to the
    // first row.
    song.flow = {.memory = FlowRules::Memory::song,
                 .meeting = FlowRules::Meeting::break_wins,
                 .jump_clears_break_row = true};
    std::optional<Sections> s = read_sections(stream);
    uint32_t song_offset = 0;
    uint16_t playlist = 0;
    uint16_t patterns = 0;
    if (!s || !stream.seek(s->songs + 2) || !stream.u32be(song_offset) ||
        !stream.seek(s->songs + song_offset) || !stream.u16be(playlist) ||
        !stream.seek(s->patterns) || !stream.u16be(patterns)) {
        song.cut = true;
        return song;
    }
    patterns = std::min(patterns, max_patterns);
    stream.seek(s->songs + song_offset + playlist);
    uint16_t entry = 0;
    while (song.orders.size() < max_song_length && stream.u16be(entry) && entry < end_of_playlist)
        song.orders.push_back({entry < patterns ? OrderType::play : OrderType::skip, entry});
    if (song.orders.size() < max_song_length && entry < end_of_playlist) song.cut = true;
    std::vector<bool> played = played_patterns(song, patterns);
    song.patterns.resize(patterns);
    for (uint16_t n = 0; n < patterns; ++n) {
        if (!played[n]) continue;
        std::array<Track, channels> tracks;
        for (uint8_t c = 0; c < channels; ++c) {
            uint16_t offset = 0;
            if (!stream.seek(s->patterns + 2 + (uint64_t{n} * channels + c) * 2) ||
                !stream.u16be(offset)) {
                song.cut = true;
                return song;
            }
            tracks[c] = read_track(stream, s->patterns + offset);
            if (tracks[c].refused || tracks[c].cut) song.cut = true;
        }
        Pattern& p = song.patterns[n];
        for (uint16_t row = 0; row < pattern_rows; ++row)
            for (uint8_t c = 0; c < channels; ++c) {
                add_row_effect(p, row, c, tracks[c].rows[row]);
                if (tracks[c].break_after == row) p.add(row, c, Timing::pattern_break, 0);
            }
    }
    return song;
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
    .decode_song = decode_amos_music_bank_song,
};

} // namespace sondrix
