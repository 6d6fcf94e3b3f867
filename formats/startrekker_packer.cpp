// StarTrekker Packer: the song name, 31 sample records of 8 bytes, the
// position list's size in bytes (four a position), 128 pattern offsets
// and the sample data's offset. No mark: the records, the offsets and the
// packed notes must hold.
#include "formats/amiga_packer.h"

namespace sondrix {

namespace {

// Recognises a packed module by testing its header tables and stepping through its packed notes,
// then reports only the song length and the place of the song name, since no song decoder is set.
constexpr size_t song_name_size = 20;
constexpr size_t records_at = 20;
constexpr size_t positions_size_at = 268;
constexpr size_t pattern_offsets_at = 272;
constexpr size_t sample_data_offset_at = 784;
constexpr size_t notes_at = 788;
constexpr uint8_t empty_note = 0x80;

bool detect_startrekker_packer(const Probe& probe) {
    PackedBytes b(probe);
    if (!b.need(notes_at)) return false;
    uint16_t positions_size = b.u16(positions_size_at);
    size_t positions = positions_size / 4;
    // The size must divide into whole positions: 508 gives 127, while 0, 510 and 512 are refused.
    if ((positions_size & 3) || positions == 0 || positions > 127 ||
        b.u8(sample_data_offset_at) != 0)
        return false;
    for (size_t i = 0; i < amiga_samples; ++i)
        if (!sample_holds(sample_8(b, records_at + i * 8))) return false;
    uint32_t sample_data = b.u32(sample_data_offset_at);
    if (sample_data < notes_at) return false;
    for (size_t i = 0; i < max_positions; ++i) {
        uint32_t offset = b.u32(pattern_offsets_at + i * 4);
        // With 3 positions, entries 0 to 2 may reach the sample data at most, and entries 3 to 127
        // must be zero.
        if (i < positions ? offset > sample_data : offset != 0) return false;
    }
    // The walk below starts its last cell at sample_data + 3 at the latest and reads four bytes
    // there, so these eight bytes cover it.
    if (!b.need(sample_data + 8)) return false;
    for (size_t at = notes_at; at < sample_data + 4;) {
        uint8_t first = b.u8(at);
        // An empty cell takes one byte and other cells four, so 0x80 and a full cell move on by
        // five.
        if (first == empty_note) {
            ++at;
            continue;
        }
        if (first > empty_note || b.u32(at) == 0) return false;
        at += 4;
    }
    return true;
}

NamePlan read_startrekker_packer(Reader& stream, ModuleInfo& info, MessageLocator&) {
    return report_packed(info, {.song_length = stream_u16(stream, positions_size_at) / 4,
                                .song_name = {0, song_name_size}});
}

constexpr std::string_view startrekker_packer_extensions[] = {"stp"};

} // namespace

extern const Format startrekker_packer_format = {
    .kind = Kind::startrekker_packer,
    .id = "startrekker_packer",
    .descriptor = packed_descriptor("StarTrekker Packer"),
    .extensions = startrekker_packer_extensions,
    .detect = detect_startrekker_packer,
    .read = read_startrekker_packer,
    .decode_song = no_song_decoder,
};

} // namespace sondrix
