// General Digital Music (.gdm), the format BWSB's 2GDM converts MOD, S3M,
// 669, FAR, ULT, STM and MED modules into. A fixed header of 157 bytes
// places the order list, the patterns, the sample headers and the song
// message; the pan map says which channels are used.
#include <algorithm>
#include <optional>
#include <vector>

#include "formats/format.h"
#include "formats/header_tables.h"
#include "formats/module_info.h"
#include "formats/order_list.h"
#include "formats/song_decoders.h"

namespace sondrix {

namespace {

constexpr uint64_t second_signature_offset = 71; // "GMFS"
constexpr uint64_t pan_map_offset = 81;
constexpr size_t pan_map_size = 32;
constexpr uint8_t channel_unused = 255;
constexpr ChannelSettings channel_pans{pan_map_offset, pan_map_size,
                                       [](uint8_t pan) { return pan != channel_unused; },
                                       ChannelSettings::Count::leading_used};
constexpr uint64_t speed_offset = 114; // then the tempo
constexpr uint64_t tables_offset = 118;
constexpr uint32_t sample_header_size = 62;
constexpr uint32_t sample_name_width = 32;

// The offsets and counts from offset 118 on; each count is stored less one.
struct GdmTables {
    uint32_t order_offset = 0;
    uint8_t last_order = 0;
    uint32_t pattern_offset = 0;
    uint8_t last_pattern = 0;
    uint32_t sample_header_offset = 0;
    uint32_t sample_data_offset = 0;
    uint8_t last_sample = 0;
    uint32_t message_offset = 0;
    uint32_t message_length = 0;
};

std::optional<GdmTables> read_tables(Reader& stream) {
    GdmTables t;
    stream.seek(tables_offset);
    if (stream.u32le(t.order_offset) && stream.u8(t.last_order) && stream.u32le(t.pattern_offset) &&
        stream.u8(t.last_pattern) && stream.u32le(t.sample_header_offset) &&
        stream.u32le(t.sample_data_offset) && stream.u8(t.last_sample) &&
        stream.u32le(t.message_offset) && stream.u32le(t.message_length))
        return t;
    return std::nullopt;
}

// A row entry's first byte: the channel, and what follows it.
constexpr uint8_t channel_bits = 0x1F;
constexpr uint8_t has_note = 0x20;   // note and sample
constexpr uint8_t has_effect = 0x40; // effects, each with a byte that says if another follows
constexpr uint8_t effect_bits = 0x1F;
constexpr uint8_t another_effect = 0x20;
constexpr uint16_t pattern_rows = 64;

// GDM keeps the Protracker numbers, with the tempo as 1F and the speed
// alone in F.
constexpr TimingCommand gdm_timing[] = {
    {0x0B, TimingRole::position_jump},
    {0x0D, TimingRole::pattern_break},
    {0x0E, TimingRole::protracker_extended},
    {0x0F, TimingRole::speed},
    {0x1F, TimingRole::tempo},
};

Pattern read_pattern(PackedData& data, Song& song) {
    Pattern p;
    p.rows = pattern_rows;
    read_packed_rows(data, p, song, [&](uint8_t what, uint16_t row) {
        size_t channel = what & channel_bits;
        if ((what & has_note) != 0 && !data.skip(2)) return false;
        if ((what & has_effect) == 0) return true;
        uint8_t effect;
        uint8_t param;
        do {
            if (!data.next(effect) || !data.next(param)) return false;
            add_timing_command(p, row, channel, gdm_timing, effect & effect_bits, param);
        } while ((effect & another_effect) != 0);
        return true;
    });
    return p;
}

bool detect_general_digital_music(const Probe& probe) {
    return probe.is(0, "GDM\xFE") && probe.is(second_signature_offset, "GMFS");
}

NamePlan read_general_digital_music(Reader& stream, ModuleInfo& info, MessageLocator& locator) {
    FormatDescriptor& d = info.current_descriptor;
    d.channel_count = count_channels(stream, channel_pans);
    std::optional<GdmTables> t = read_tables(stream);
    if (!t) return NameList{};
    stream.seek(t->order_offset);
    d.song_length = count_orders(stream, t->last_order + 1u);
    if (t->message_length > 0) {
        locator.offset = t->message_offset;
        locator.length = std::min(t->message_length, max_message_length);
    }
    return NameTable{t->sample_header_offset, sample_header_size, t->last_sample + 1u,
                     sample_name_width};
}

// The patterns lie one after the other, each behind its length, which
// counts the two bytes of the length too.
std::optional<Song> decode_general_digital_music_song(Reader& stream, const ModuleInfo&) {
    Song song;
    std::optional<GdmTables> t = read_tables(stream);
    if (!t || !read_speed_and_tempo(stream, speed_offset, song)) {
        song.cut = true;
        return song;
    }
    stream.seek(t->order_offset);
    read_marked_orders(stream, t->last_order + 1u, song);

    const size_t patterns = t->last_pattern + 1u;
    std::vector<bool> played = played_patterns(song, patterns);
    song.patterns.resize(patterns);
    uint64_t at = t->pattern_offset;
    for (size_t n = 0; n < patterns; ++n) {
        uint16_t length = 0;
        stream.seek(at);
        if (!stream.u16le(length)) {
            song.cut = true;
            break;
        }
        constexpr uint16_t length_field = 2;
        if (length <= length_field) {
            at += length_field;
            continue;
        }
        if (played[n]) {
            PackedData data(stream, at + length_field, length - length_field);
            song.patterns[n] = read_pattern(data, song);
        }
        at += length;
    }
    return song;
}

constexpr std::string_view general_digital_music_extensions[] = {"gdm"};

} // namespace

extern const Format general_digital_music_format = {
    .kind = Kind::general_digital_music,
    .id = "general_digital_music",
    .descriptor = {.type_name = "General Digital Music",
                   .song_name_offset = 4,
                   .song_name_length = 32,
                   .names = {.width = sample_name_width}},
    .extensions = general_digital_music_extensions,
    .detect = detect_general_digital_music,
    .read = read_general_digital_music,
    .decode_song = decode_general_digital_music_song,
};

} // namespace sondrix
