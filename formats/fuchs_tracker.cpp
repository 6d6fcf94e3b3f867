// Fuchs Tracker modules, big-endian: a 10-byte song name, the size of all
// sample data, per sample (16) its length, then all volumes, then all
// loop starts, the song length and a 40-entry order list of 16-bit
// entries, "SONG" with the size of the pattern data, the patterns (64
// rows of four Protracker cells), then "INST" and the sample data. No
// sample names; four channels.
#include <algorithm>

#include "formats/format.h"
#include "formats/module_info.h"
#include "formats/reader.h"
#include "formats/song_decoders.h"

namespace sondrix {

namespace {

constexpr uint32_t song_name_size = 10;
constexpr uint64_t sample_data_size_at = 10;
constexpr uint64_t lengths_at = 14;
constexpr uint64_t volumes_at = lengths_at + 32;
constexpr uint64_t loop_starts_at = volumes_at + 32;
constexpr uint32_t samples = 16;
constexpr uint64_t song_length_at = loop_starts_at + 32; // 110
constexpr uint64_t orders_at = song_length_at + 2;
constexpr uint32_t order_entries = 40;
constexpr uint64_t song_mark_at = orders_at + 2 * order_entries; // 192
constexpr uint64_t patterns_at = song_mark_at + 8;               // behind the data size
constexpr uint8_t channels = 4;
constexpr uint32_t cell_size = 4;
constexpr uint32_t pattern_size = uint32_t{default_pattern_rows} * channels * cell_size;
constexpr uint8_t max_volume = 0x40;
constexpr uint8_t max_pattern = 40;
constexpr uint32_t max_sample_data = 65535 * 16;

NamePlan read_fuchs_tracker(Reader& stream, ModuleInfo& info, MessageLocator&) {
    FormatDescriptor& d = info.current_descriptor;
    uint16_t length = 0;
    if (stream.seek(song_length_at) && stream.u16be(length))
        d.song_length = static_cast<int16_t>(std::min<uint16_t>(length, order_entries));
    return NameList{};
}

// "SONG" at 192, a sample data size the samples' lengths add up to at
// most, volumes to 64 (their first byte, as libxmp tests them), loops
// inside their samples and orders to 40.
bool detect_fuchs_tracker(const Probe& probe) {
    if (!probe.is(song_mark_at, "SONG")) return false;
    const uint8_t* h = probe.head();
    uint32_t declared = get_u32be(h + sample_data_size_at);
    if (declared <= 2 || declared >= max_sample_data) return false;
    uint32_t total = 0;
    for (uint32_t i = 0; i < samples; ++i) {
        uint16_t length = get_u16be(h + lengths_at + 2 * i);
        if (h[volumes_at + 2 * i] > max_volume || length < get_u16be(h + loop_starts_at + 2 * i))
            return false;
        total += length;
    }
    if (total <= 2 || total > declared) return false;
    for (uint32_t i = 0; i < order_entries; ++i)
        if (h[orders_at + 2 * i + 1] > max_pattern) return false;
    return true;
}

// Protracker's effects; the patterns follow one another.
std::optional<Song> decode_fuchs_tracker_song(Reader& stream, const ModuleInfo&) {
    Song song;
    uint16_t length = 0;
    stream.seek(song_length_at);
    if (!stream.u16be(length)) {
        song.cut = true;
        return song;
    }
    uint16_t patterns = 0;
    for (uint16_t i = 0; i < std::min<uint16_t>(length, order_entries); ++i) {
        uint16_t order;
        if (!stream.u16be(order)) {
            song.cut = true;
            break;
        }
        order &= 0xFF; // as the order list of a Protracker module keeps it
        song.orders.push_back({OrderType::play, order});
        patterns = std::max<uint16_t>(patterns, order + 1u);
    }
    std::vector<bool> played = played_patterns(song, patterns);
    song.patterns.resize(patterns);
    for (uint16_t n = 0; n < patterns; ++n) {
        if (!played[n]) continue;
        Pattern& p = song.patterns[n];
        PackedData data(stream, patterns_at + uint64_t{n} * pattern_size, pattern_size);
        read_cell_rows(data, p, channels, cell_size, song,
                       [&](uint16_t row, size_t channel, const uint8_t* cell) {
                           add_protracker_effect(p, row, channel, cell[2] & 0x0F, cell[3],
                                                 SpeedEffect::speed_or_tempo);
                       });
    }
    return song;
}

constexpr std::string_view fuchs_tracker_extensions[] = {"fuchs"};

} // namespace

extern const Format fuchs_tracker_format = {
    .kind = Kind::fuchs_tracker,
    .id = "fuchs_tracker",
    .descriptor = {.type_name = "Fuchs Tracker",
                   .channel_count = channels,
                   .song_name_length = song_name_size,
                   .charset = TextCharset::iso_8859_1},
    .extensions = fuchs_tracker_extensions,
    .detect = detect_fuchs_tracker,
    .read = read_fuchs_tracker,
    .decode_song = decode_fuchs_tracker_song,
};

} // namespace sondrix
