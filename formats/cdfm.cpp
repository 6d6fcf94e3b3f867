// CDFM Composer modules (C67): no signature, a fixed header of speed,
// restart, 32 sample names and records, 32 FM instrument names and
// patches and the order list, then a table of 128 pattern offsets and
// lengths. Detection checks that header as the tracker writes it.
#include <algorithm>
#include <array>
#include <string_view>

#include "formats/format.h"
#include "formats/module_facts.h"
#include "formats/module_info.h"
#include "formats/song_decoders.h"

namespace sondrix {

namespace {

constexpr uint64_t speed_offset = 0;
constexpr uint64_t sample_names_offset = 2;
constexpr uint32_t name_width = 13;
constexpr size_t instrument_count = 32;
constexpr uint64_t sample_records_offset = sample_names_offset + instrument_count * name_width;
constexpr uint32_t sample_record_size = 16;
constexpr uint64_t fm_names_offset = sample_records_offset + instrument_count * sample_record_size;
constexpr uint64_t fm_patches_offset = fm_names_offset + instrument_count * name_width;
constexpr uint32_t fm_patch_size = 11;
constexpr uint64_t order_list_offset = fm_patches_offset + instrument_count * fm_patch_size;
constexpr size_t order_entries = 256;
constexpr uint64_t header_size = order_list_offset + order_entries; // 1954
constexpr size_t pattern_count = 128;
constexpr uint64_t pattern_table_size = pattern_count * 8;
constexpr uint64_t patterns_offset = header_size + pattern_table_size; // 2978

constexpr uint8_t end_of_orders = 0xFF;
constexpr uint8_t max_speed = 15;
constexpr uint32_t max_sample_length = 0xFFFFF;
constexpr uint32_t max_pattern_offset = 0xFFFFFF;
constexpr uint32_t min_pattern_length = 3; // a delay and the end
constexpr uint32_t max_pattern_length = 0x1000;
constexpr uint8_t channels = 4 + 9; // four of samples, nine of FM

bool header_is_plausible(const uint8_t* h) {
    if (h[speed_offset] < 1 || h[speed_offset] > max_speed) return false;
    for (size_t i = 0; i < order_entries; ++i) {
        uint8_t o = h[order_list_offset + i];
        if (o >= pattern_count && o != end_of_orders) return false;
    }
    bool any_instrument = false;
    for (size_t i = 0; i < instrument_count; ++i) {
        const uint8_t* record = h + sample_records_offset + i * sample_record_size;
        const uint8_t* patch = h + fm_patches_offset + i * fm_patch_size;
        uint32_t length = get_u32le(record + 4);
        uint32_t loop_start = get_u32le(record + 8);
        uint32_t loop_end = get_u32le(record + 12);
        // Names end in a zero; the patches are of the two-operator chip.
        if (h[sample_names_offset + i * name_width + name_width - 1] != 0 ||
            get_u32le(record) != 0 || length > max_sample_length ||
            h[fm_names_offset + i * name_width + name_width - 1] != 0 || (patch[0] & 0xF0) != 0 ||
            (patch[5] & 0xFC) != 0 || (patch[10] & 0xFC) != 0)
            return false;
        if (length != 0 && loop_end < max_sample_length &&
            (loop_end > length || loop_start > loop_end))
            return false;
        any_instrument =
            any_instrument || length != 0 ||
            std::any_of(patch, patch + fm_patch_size, [](uint8_t b) { return b != 0; });
    }
    return any_instrument;
}

bool detect_cdfm(const Probe& probe) {
    static_assert(header_size <= Probe::head_size);
    if (!probe.has(header_size) || !header_is_plausible(probe.head())) return false;
    uint8_t table[pattern_table_size];
    if (!probe.bytes(header_size, table, sizeof table)) return false;
    for (size_t p = 0; p < pattern_count; ++p) {
        uint32_t offset = get_u32le(table + p * 4);
        uint32_t length = get_u32le(table + pattern_count * 4 + p * 4);
        if (offset > max_pattern_offset || length < min_pattern_length ||
            length > max_pattern_length || probe.size() < patterns_offset + offset + length)
            return false;
    }
    return true;
}

NamePlan read_cdfm(Reader& stream, ModuleInfo& info, MessageLocator&) {
    FormatDescriptor& d = info.current_descriptor;
    uint8_t orders[order_entries] = {};
    stream.seek(order_list_offset);
    size_t got = stream.read(orders, sizeof orders);
    d.song_length = static_cast<int16_t>(std::find(orders, orders + got, end_of_orders) - orders);
    // The sample names, then the FM instrument names.
    NameList names;
    for (size_t i = 0; i < instrument_count; ++i)
        names.push_back(NamePlace{sample_names_offset + i * name_width, name_width});
    for (size_t i = 0; i < instrument_count; ++i)
        names.push_back(NamePlace{fm_names_offset + i * name_width, name_width});
    return names;
}

// The song: 143 BPM and the header's speed; 64-row patterns of commands:
// a note (0x00 to 0x0C, the channel, two bytes), a volume (0x20 to 0x2C,
// one byte), 0x40 and a count of rows to go on by, 0x60 the pattern's end.
constexpr double cdfm_tempo = 143;
constexpr uint8_t last_note_command = 0x0C;
constexpr uint8_t first_volume_command = 0x20;
constexpr uint8_t last_volume_command = 0x2C;
constexpr uint8_t delay_command = 0x40;
constexpr uint8_t end_command = 0x60;

Pattern read_pattern(Reader& stream, uint64_t at, uint32_t length, Song& song) {
    Pattern p;
    PackedData data(stream, at, length);
    uint32_t row = 0;
    uint8_t command = 0;
    while (row < default_pattern_rows && data.next(command)) {
        if (command <= last_note_command) {
            if (!data.skip(2)) break;
        } else if (command >= first_volume_command && command <= last_volume_command) {
            if (!data.skip(1)) break;
        } else if (command == delay_command) {
            uint8_t rows = 0;
            if (!data.next(rows)) break;
            row += rows;
        } else if (command == end_command) {
            // The pattern ends after the row before.
            if (row > 0) p.rows = static_cast<uint16_t>(std::min<uint32_t>(row, p.rows));
            return p;
        } else {
            break; // not a command of the format
        }
    }
    finish_pattern(p, static_cast<uint16_t>(std::min<uint32_t>(row, p.rows)), data, song);
    return p;
}

std::optional<Song> decode_cdfm_song(Reader& stream, const ModuleInfo&) {
    Song song;
    song.tempo = cdfm_tempo;
    uint8_t speed = 0;
    uint8_t orders[order_entries] = {};
    uint8_t table[pattern_table_size] = {};
    if (!stream.seek(speed_offset) || !stream.u8(speed) || !stream.seek(order_list_offset) ||
        !stream.read_exact(orders, sizeof orders) || !stream.read_exact(table, sizeof table)) {
        song.cut = true;
        return song;
    }
    if (speed != 0) song.speed = speed;
    for (uint8_t o : orders) {
        if (o == end_of_orders) break;
        song.orders.push_back({OrderType::play, o});
    }
    std::vector<bool> played = played_patterns(song, pattern_count);
    song.patterns.resize(pattern_count);
    for (size_t n = 0; n < pattern_count; ++n)
        if (played[n])
            song.patterns[n] = read_pattern(stream, patterns_offset + get_u32le(table + n * 4),
                                            get_u32le(table + pattern_count * 4 + n * 4), song);
    return song;
}

// CDFM's composer, which converts its 670 files back to these.
void read_cdfm_facts(Reader&, const ModuleInfo&, ModuleFacts& facts) {
    facts.tracker = "Composer 670";
}

constexpr std::array<std::string_view, 1> extensions = {"c67"};

} // namespace

extern const Format cdfm_format = {
    .kind = Kind::cdfm,
    .id = "c67",
    .descriptor = {.type_name = "CDFM Composer",
                   .channel_count = channels,
                   .names = {.width = name_width}},
    .extensions = extensions,
    .detect = detect_cdfm,
    .read = read_cdfm,
    .decode_song = decode_cdfm_song,
    .read_facts = read_cdfm_facts,
};

} // namespace sondrix
