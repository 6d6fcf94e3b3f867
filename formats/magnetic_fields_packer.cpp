// Magnetic Fields Packer modules, big-endian, whose samples lie in a
// second file: 31 sample records of 8 bytes (length, finetune, volume,
// loop start and size), the pattern count (which is also the song
// length), a restart byte of 0x7F, the 128-entry order list, the pattern
// table's size twice, then per pattern the offsets of its four channels'
// tracks. A track packs its 64 rows in three levels of indexes: four
// blocks of four groups of four rows, each row an index of a Protracker
// cell. No names; four channels.
#include <algorithm>

#include "formats/format.h"
#include "formats/module_info.h"
#include "formats/reader.h"
#include "formats/song_decoders.h"

namespace sondrix {

namespace {

constexpr uint32_t sample_count = 31;
constexpr uint32_t sample_record_size = 8;
constexpr uint64_t length_at = sample_count * sample_record_size; // 248
constexpr uint64_t restart_at = length_at + 1;
constexpr uint8_t restart_mark = 0x7F;
constexpr uint64_t orders_at = restart_at + 1;
constexpr uint32_t order_entries = 128;
constexpr uint64_t table_size_at = orders_at + order_entries; // 378, then again
constexpr uint64_t table_at = table_size_at + 4;
constexpr uint8_t channels = 4;
constexpr uint32_t track_size = 1024;
constexpr uint8_t indexes = 4; // per level
constexpr uint16_t max_sample_words = 0x7FFF;
constexpr uint8_t max_volume = 0x40;

NamePlan read_magnetic_fields_packer(Reader& stream, ModuleInfo& info, MessageLocator&) {
    FormatDescriptor& d = info.current_descriptor;
    uint8_t length = 0;
    if (stream.read_at(length_at, &length, 1) == 1) d.song_length = length;
    return NameList{};
}

// Sample records in range (lengths, finetunes, volumes, loops inside
// their samples, a loop wherever there is a sample), the restart mark,
// and a pattern count that the table's two sizes repeat.
bool detect_magnetic_fields_packer(const Probe& probe) {
    if (!probe.has(table_at)) return false;
    const uint8_t* h = probe.head();
    for (uint32_t i = 0; i < sample_count; ++i) {
        const uint8_t* r = h + i * sample_record_size;
        uint16_t length = get_u16be(r);
        uint16_t loop_start = get_u16be(r + 4);
        uint16_t loop_size = get_u16be(r + 6);
        if (length > max_sample_words || (r[2] & 0xF0) != 0 || r[3] > max_volume ||
            loop_start > length || loop_start + loop_size > length + 1u ||
            (length > 0 && loop_size == 0))
            return false;
    }
    return h[restart_at] == restart_mark && h[length_at] == get_u16be(h + table_size_at) &&
           get_u16be(h + table_size_at) == get_u16be(h + table_size_at + 2);
}

// The cell of each row of a track, through its three levels of indexes;
// false where an index points past the track's data.
bool read_track(const std::vector<uint8_t>& track, Pattern& p, size_t channel) {
    uint16_t row = 0;
    auto at = [&](size_t i, size_t& value) {
        if (i >= track.size()) return false;
        value = track[i];
        return true;
    };
    for (uint8_t k = 0; k < indexes; ++k)
        for (uint8_t x = 0; x < indexes; ++x)
            for (uint8_t y = 0; y < indexes; ++y, ++row) {
                size_t block, group, cell;
                if (!at(k, block) || !at(block + x, group) || !at(group + y, cell) ||
                    cell * 2 + 4 > track.size())
                    return false;
                add_protracker_effect(p, row, channel, track[cell * 2 + 2] & 0x0F,
                                      track[cell * 2 + 3], SpeedEffect::speed_or_tempo);
            }
    return true;
}

std::optional<Song> decode_magnetic_fields_packer_song(Reader& stream, const ModuleInfo&) {
    Song song;
    uint8_t patterns = 0;
    uint8_t orders[order_entries];
    uint16_t table_size = 0;
    if (stream.read_at(length_at, &patterns, 1) != 1 ||
        stream.read_at(orders_at, orders, sizeof orders) != sizeof orders ||
        !stream.seek(table_size_at) || !stream.u16be(table_size)) {
        song.cut = true;
        return song;
    }
    for (uint8_t i = 0; i < patterns && i < order_entries; ++i)
        song.orders.push_back({OrderType::play, orders[i]});
    const uint64_t tracks_at = table_at + uint64_t{table_size} * channels * 2;
    std::vector<bool> played = played_patterns(song, patterns);
    song.patterns.resize(patterns);
    for (uint8_t n = 0; n < patterns; ++n) {
        if (!played[n]) continue;
        Pattern& p = song.patterns[n];
        for (uint8_t c = 0; c < channels; ++c) {
            uint16_t offset;
            stream.seek(table_at + (uint64_t{n} * channels + c) * 2);
            if (n >= table_size || !stream.u16be(offset)) {
                song.cut = true;
                break;
            }
            PackedData track(stream, tracks_at + offset, track_size);
            if (!read_track(track.bytes(), p, c)) song.cut = true;
        }
        sort_events_by_row(p);
    }
    return song;
}

constexpr std::string_view magnetic_fields_packer_extensions[] = {"mfp"};

} // namespace

extern const Format magnetic_fields_packer_format = {
    .kind = Kind::magnetic_fields_packer,
    .id = "magnetic_fields_packer",
    .descriptor = {.type_name = "Magnetic Fields Packer",
                   .channel_count = channels,
                   .charset = TextCharset::iso_8859_1},
    .extensions = magnetic_fields_packer_extensions,
    .detect = detect_magnetic_fields_packer,
    .read = read_magnetic_fields_packer,
    .decode_song = decode_magnetic_fields_packer_song,
};

} // namespace sondrix
