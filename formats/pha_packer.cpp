// Pha Packer: 31 sample records of 14 bytes (length, volume, loop, the
// sample's offset, finetune), 14 bytes more, then the offsets of the 128
// positions' patterns. No mark but a fixed word: the records and the
// offsets, which lie behind the sample data, must hold.
#include <algorithm>

#include "formats/amiga_packer.h"

namespace sondrix {

namespace {

constexpr size_t record_size = 14;
constexpr size_t fixed_word_at = 10; // the first record's sample offset
constexpr size_t pattern_offsets_at = 448;
constexpr uint32_t header_size = 0x3C0;

bool detect_pha_packer(const Probe& probe) {
    PackedBytes b(probe);
    if (!b.need(pattern_offsets_at + max_positions * 4 + 3)) return false;
    if (b.u16(fixed_word_at) != header_size) return false;
    uint32_t total = 0;
    for (size_t i = 0; i < amiga_samples; ++i) {
        size_t at = i * record_size;
        total += uint32_t{b.u16(at)} * 2;
        if (b.u8(at + 3) > max_volume || uint32_t{b.u16(at + 4)} * 2 > total ||
            b.u32(at + 8) < header_size)
            return false;
    }
    if (total <= 2 || total > amiga_samples * 0xFFFF) return false;
    for (size_t i = 0; i < max_positions; ++i)
        if (b.u32(pattern_offsets_at + i * 4) + 2 < total + header_size) return false;
    return true;
}

// The positions run to the last one whose pattern is not the first one
// stored (the lowest offset); those behind are padding.
NamePlan read_pha_packer(Reader& stream, ModuleInfo& info, MessageLocator&) {
    uint8_t table[max_positions * 4] = {};
    stream.read_at(pattern_offsets_at, table, sizeof table);
    uint32_t offsets[max_positions];
    for (size_t i = 0; i < max_positions; ++i) offsets[i] = get_u32be(table + i * 4);
    uint32_t lowest = *std::min_element(offsets, offsets + max_positions);
    int positions = 0;
    for (size_t i = 0; i < max_positions; ++i)
        if (offsets[i] != lowest) positions = static_cast<int>(i) + 1;
    return report_packed(info, {.song_length = positions});
}

constexpr std::string_view pha_packer_extensions[] = {"pha"};

} // namespace

extern const Format pha_packer_format = {
    .kind = Kind::pha_packer,
    .id = "pha_packer",
    .descriptor = packed_descriptor("Pha Packer"),
    .extensions = pha_packer_extensions,
    .detect = detect_pha_packer,
    .read = read_pha_packer,
    .decode_song = no_song_decoder,
};

} // namespace sondrix
