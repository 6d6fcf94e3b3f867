// Promizer 1.0c and 1.8a: the replayer's code (its first 16 bytes fixed,
// then a byte that tells the version), then 31 sample records of 8 bytes
// and the position list's size in bytes, four a position. Promizer 0.1,
// 2.0 and 4.0 keep other tables, each below.
#include <algorithm>

#include "formats/amiga_packer.h"

namespace sondrix {

namespace {

constexpr uint8_t replayer_start[] = {0x60, 0x38, 0x60, 0x00, 0x00, 0xA0, 0x60, 0x00,
                                      0x01, 0x3E, 0x60, 0x00, 0x01, 0x0C, 0x48, 0xE7};
constexpr size_t version_at = 21;
constexpr size_t code_at = 36; // two bytes of the replayer that differ too
// Both tests look at the word at 4712, which 1.8a's position list size
// is; 1.0c's lies four bytes before, 1.8a keeping a size there.
constexpr size_t checked_word_at = 4712;

struct PromizerVersion {
    uint8_t version;
    uint8_t code[2];
    size_t positions_size_at;
};
constexpr PromizerVersion promizer_10c{0xCE, {0x10, 0xFC}, 4708};
constexpr PromizerVersion promizer_18a{0xD2, {0x11, 0x00}, 4712};

template <const PromizerVersion& v> bool detect_promizer(const Probe& probe) {
    // The replayer's bytes at the start first: they are in the head, and
    // only a file that has them is read as far as the checked word.
    PackedBytes b(probe);
    if (!b.is(0, std::string_view(reinterpret_cast<const char*>(replayer_start),
                                  sizeof replayer_start)) ||
        b.u8(version_at) != v.version || b.u8(code_at) != v.code[0] ||
        b.u8(code_at + 1) != v.code[1] || !b.need(checked_word_at + 2))
        return false;
    return (b.u16(checked_word_at) & 3) == 0;
}

template <const PromizerVersion& v>
NamePlan read_promizer(Reader& stream, ModuleInfo& info, MessageLocator&) {
    return report_packed(info, {.song_length = stream_u16(stream, v.positions_size_at) / 4});
}

// Promizer 0.1: 31 records of 8 bytes, the position list's size in bytes
// (four a position), 128 pattern offsets (multiples of 1024, the first 0),
// the patterns' size, then whole patterns.
constexpr size_t pm01_list_size_at = 248;
constexpr size_t pm01_offsets_at = 250;
constexpr size_t pm01_patterns_size_at = 762;
constexpr uint32_t pm01_pattern_bytes = 1024;
constexpr uint32_t pm01_highest_offset = 128 * pm01_pattern_bytes;
// The offsets past the list must be 0, a few of slack after its end.
constexpr size_t pm01_slack_offsets = 4;

bool detect_promizer_01(const Probe& probe) {
    PackedBytes b(probe);
    // The first offset is 0: one look ends the test for most files.
    if (b.u32(pm01_offsets_at) != 0 || !b.need(pm01_patterns_size_at + 4)) return false;
    uint16_t list_size = b.u16(pm01_list_size_at);
    size_t positions = list_size / 4;
    uint32_t patterns_size = b.u32(pm01_patterns_size_at);
    if ((list_size & 3) || positions == 0 || positions >= max_positions ||
        patterns_size < pm01_pattern_bytes || patterns_size > pm01_highest_offset)
        return false;
    for (size_t i = 0; i < amiga_samples; ++i)
        if (!sample_holds(sample_8(b, i * 8))) return false;
    uint32_t highest = 0;
    for (size_t i = 0; i < max_positions; ++i) {
        uint32_t offset = b.u32(pm01_offsets_at + i * 4);
        if ((offset % pm01_pattern_bytes) || offset > pm01_highest_offset ||
            (i >= positions + pm01_slack_offsets && offset != 0))
            return false;
        highest = std::max(highest, offset);
    }
    return patterns_size == highest + pm01_pattern_bytes;
}

NamePlan read_promizer_01(Reader& stream, ModuleInfo& info, MessageLocator&) {
    return report_packed(info, {.song_length = stream_u16(stream, pm01_list_size_at) / 4});
}

// Promizer 2.0: the replayer (its first words fixed), then from 5200 the
// position list's size in bytes (two a position), the positions as
// offsets, 31 records of 8 bytes, the sample data's offset.
constexpr uint32_t pm20_code_words[][2] = {{0, 0x60000016}, {4, 0x60000140}, {0x18, 0x48E77FFE}};
constexpr size_t pm20_return_at = 0x16;
constexpr uint16_t m68k_rts = 0x4E75;
// A byte of the replayer's period table, the same in every file.
constexpr size_t pm20_period_byte_at = 5094;
constexpr uint8_t pm20_period_byte = 0x03;
constexpr size_t pm20_list_size_at = 5200;
constexpr size_t pm20_records_at = 5458;
constexpr size_t pm20_notes_at = 5714;

bool detect_promizer_20(const Probe& probe) {
    // The replayer's first byte, from the head, before its words.
    if (!probe.has(1) || probe.at(0) != pm20_code_words[0][1] >> 24) return false;
    PackedBytes b(probe);
    for (const auto& [at, word] : pm20_code_words)
        if (b.u32(at) != word) return false;
    if (b.u16(pm20_return_at) != m68k_rts || !b.need(pm20_notes_at) ||
        b.u8(pm20_period_byte_at) != pm20_period_byte)
        return false;
    uint16_t list_size = b.u16(pm20_list_size_at);
    if (list_size == 0 || (list_size & 1) || list_size > 2 * max_positions) return false;
    for (size_t i = 0; i < amiga_samples; ++i)
        if (sample_8(b, pm20_records_at + i * 8).volume > max_volume) return false;
    return true;
}

NamePlan read_promizer_20(Reader& stream, ModuleInfo& info, MessageLocator&) {
    return report_packed(info, {.song_length = stream_u16(stream, pm20_list_size_at) / 2});
}

// Promizer 4.0: "PM40", the position count, 128 positions as offsets
// (even), 31 records of 8 bytes from 264, the sample data's offset at 512.
// The count is the low byte of a long.
constexpr size_t pm40_count_long_at = 4;
constexpr size_t pm40_positions_at = 7;
constexpr size_t pm40_list_at = 8;
constexpr size_t pm40_records_at = 264;
constexpr size_t pm40_sample_data_at = 512;
constexpr size_t pm40_notes_at = 520;
constexpr uint32_t pm40_highest_sample_data = 2500000;

bool detect_promizer_40(const Probe& probe) {
    PackedBytes b(probe);
    if (b.u8(0) != 'P' || !b.is(0, "PM40") || !b.need(pm40_notes_at) ||
        b.u32(pm40_count_long_at) >= max_positions)
        return false;
    for (size_t i = 0; i < max_positions; ++i)
        if (b.u16(pm40_list_at + i * 2) & 1) return false;
    for (size_t i = 0; i < amiga_samples; ++i) {
        PackedSample s = sample_8(b, pm40_records_at + i * 8);
        if (s.finetune > max_finetune || s.volume > max_volume) return false;
    }
    uint32_t sample_data = b.u32(pm40_sample_data_at);
    return sample_data > pm40_notes_at && sample_data <= pm40_highest_sample_data;
}

NamePlan read_promizer_40(Reader& stream, ModuleInfo& info, MessageLocator&) {
    return report_packed(info, {.song_length = stream_u8(stream, pm40_positions_at)});
}

constexpr std::string_view promizer_extensions[] = {"pm", "pmz"};
constexpr std::string_view promizer_01_extensions[] = {"pm01"};
constexpr std::string_view promizer_20_extensions[] = {"pm20"};
constexpr std::string_view promizer_40_extensions[] = {"pm40"};

} // namespace

extern const Format promizer_10c_format = {
    .kind = Kind::promizer_10c,
    .id = "promizer_10c",
    .descriptor = packed_descriptor("Promizer 1.0c"),
    .extensions = promizer_extensions,
    .detect = detect_promizer<promizer_10c>,
    .read = read_promizer<promizer_10c>,
    .decode_song = no_song_decoder,
};

extern const Format promizer_18a_format = {
    .kind = Kind::promizer_18a,
    .id = "promizer_18a",
    .descriptor = packed_descriptor("Promizer 1.8a"),
    .extensions = promizer_extensions,
    .detect = detect_promizer<promizer_18a>,
    .read = read_promizer<promizer_18a>,
    .decode_song = no_song_decoder,
};

extern const Format promizer_01_format = {
    .kind = Kind::promizer_01,
    .id = "promizer_01",
    .descriptor = packed_descriptor("Promizer 0.1"),
    .extensions = promizer_01_extensions,
    .detect = detect_promizer_01,
    .read = read_promizer_01,
    .decode_song = no_song_decoder,
};

extern const Format promizer_20_format = {
    .kind = Kind::promizer_20,
    .id = "promizer_20",
    .descriptor = packed_descriptor("Promizer 2.0"),
    .extensions = promizer_20_extensions,
    .detect = detect_promizer_20,
    .read = read_promizer_20,
    .decode_song = no_song_decoder,
};

extern const Format promizer_40_format = {
    .kind = Kind::promizer_40,
    .id = "promizer_40",
    .descriptor = packed_descriptor("Promizer 4.0"),
    .extensions = promizer_40_extensions,
    .detect = detect_promizer_40,
    .read = read_promizer_40,
    .decode_song = no_song_decoder,
};

} // namespace sondrix
