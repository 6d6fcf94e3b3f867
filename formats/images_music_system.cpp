// Images Music System modules: Protracker's header without a tag (the
// 20-byte song name, 31 sample records of 30 bytes, each beginning with
// its 20-byte name, the song length, a byte of 0 or 1, the 128-entry
// order list), four bytes whose last is 0x3C, then patterns of 64 rows
// of four 3-byte cells (note, instrument and effect, parameter). No mark:
// the sample records and the order list must hold together.
#include <algorithm>

#include "formats/format.h"
#include "formats/module_info.h"
#include "formats/reader.h"
#include "formats/song_decoders.h"

namespace sondrix {

namespace {

constexpr uint32_t song_name_size = 20;
constexpr uint64_t samples_at = 20;
constexpr uint32_t sample_record_size = 30;
constexpr uint32_t sample_count = 31;
constexpr uint32_t sample_name_size = 20;
constexpr uint64_t length_at = samples_at + sample_count * sample_record_size; // 950
constexpr uint64_t orders_at = length_at + 2;
constexpr uint32_t order_entries = 128;
constexpr uint64_t mark_at = orders_at + order_entries + 3; // the fourth byte behind them
constexpr uint8_t mark = 0x3C;
constexpr uint64_t patterns_at = mark_at + 1;
constexpr uint8_t channels = 4;
constexpr uint16_t rows = 64;
constexpr uint32_t cell_size = 3;
constexpr uint8_t max_length = 0x7F;
constexpr uint8_t max_volume = 0x40;
constexpr uint16_t max_sample_words = 0x8000;
constexpr uint32_t min_sample_bytes = 8;
constexpr uint8_t effect_break = 0xD;
constexpr uint32_t pattern_size = uint32_t{rows} * channels * cell_size;

NamePlan read_images_music_system(Reader& stream, ModuleInfo& info, MessageLocator&) {
    FormatDescriptor& d = info.current_descriptor;
    uint8_t length = 0;
    if (stream.read_at(length_at, &length, 1) == 1) d.song_length = length;
    return d.names;
}

// Names of printable ASCII (a backspace allowed, as in some Protracker
// files), volumes to 64, loops inside their samples, some sample data, a
// song length of 1 to 127, patterns below 128 and all of them in the
// file: without a mark, a cut file is too little to go by.
bool detect_images_music_system(const Probe& probe) {
    if (!probe.has(patterns_at)) return false;
    const uint8_t* h = probe.head();
    uint32_t sample_bytes = 0;
    for (uint32_t i = 0; i < sample_count; ++i) {
        const uint8_t* r = h + samples_at + i * sample_record_size;
        for (uint32_t c = 0; c < sample_name_size; ++c)
            if (r[c] > 0x7F || (r[c] > 0 && r[c] < 0x20 && r[c] != 0x08)) return false;
        uint16_t size = get_u16be(r + 22);
        uint16_t loop_start = get_u16be(r + 26);
        uint16_t loop_size = get_u16be(r + 28);
        if (r[25] > max_volume || size > max_sample_words || loop_start > size ||
            (size != 0 && loop_size > 2u * size))
            return false;
        sample_bytes += 2u * size;
    }
    uint8_t length = h[length_at];
    if (sample_bytes < min_sample_bytes || h[length_at + 1] > 1 || h[mark_at] != mark ||
        length == 0 || length > max_length)
        return false;
    uint8_t highest = *std::max_element(h + orders_at, h + orders_at + length);
    return highest < max_length &&
           probe.size() >= patterns_at + (highest + 1u) * uint64_t{pattern_size};
}

// Protracker's effects, the break row in hex.
std::optional<Song> decode_images_music_system_song(Reader& stream, const ModuleInfo&) {
    Song song;
    uint8_t length = 0;
    uint8_t orders[order_entries];
    if (stream.read_at(length_at, &length, 1) != 1 ||
        stream.read_at(orders_at, orders, sizeof orders) != sizeof orders) {
        song.cut = true;
        return song;
    }
    uint16_t patterns = 0;
    for (uint8_t i = 0; i < std::min<uint8_t>(length, order_entries); ++i) {
        song.orders.push_back({OrderType::play, orders[i]});
        patterns = std::max<uint16_t>(patterns, orders[i] + 1u);
    }
    std::vector<bool> played = played_patterns(song, patterns);
    song.patterns.resize(patterns);
    for (uint16_t n = 0; n < patterns; ++n) {
        if (!played[n]) continue;
        Pattern& p = song.patterns[n];
        PackedData data(stream, patterns_at + n * pattern_size, pattern_size);
        read_cell_rows(data, p, channels, cell_size, song,
                       [&](uint16_t row, size_t channel, const uint8_t* cell) {
                           uint8_t effect = cell[1] & 0x0F;
                           if (effect == effect_break)
                               p.add(row, channel, Timing::pattern_break, cell[2]);
                           else
                               add_protracker_effect(p, row, channel, effect, cell[2],
                                                     SpeedEffect::speed_or_tempo);
                       });
    }
    return song;
}

constexpr std::string_view images_music_system_extensions[] = {"ims"};

} // namespace

extern const Format images_music_system_format = {
    .kind = Kind::images_music_system,
    .id = "images_music_system",
    .descriptor = {.type_name = "Images Music System",
                   .channel_count = channels,
                   .song_name_length = song_name_size,
                   .names = {.first = samples_at,
                             .stride = sample_record_size,
                             .count = sample_count,
                             .width = sample_name_size},
                   .charset = TextCharset::iso_8859_1},
    .extensions = images_music_system_extensions,
    .detect = detect_images_music_system,
    .read = read_images_music_system,
    .decode_song = decode_images_music_system_song,
};

} // namespace sondrix
