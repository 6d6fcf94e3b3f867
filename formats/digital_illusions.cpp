// Digital Illusions: the sample count (a word), the offsets of the
// position list, the patterns and the sample data, then 8-byte sample
// records; the position list ends in 0xFF. No mark: the records and the
// offsets must hold.
#include "formats/amiga_packer.h"

namespace sondrix {

namespace {

// One 16-bit count and three 32-bit offsets, so the sample records begin at 2 + 3 * 4 = 14.
constexpr size_t samples_at = 0;
constexpr size_t positions_offset_at = 2;
constexpr size_t patterns_offset_at = 6;
constexpr size_t sample_data_offset_at = 10;
constexpr size_t records_at = 14;
constexpr uint8_t positions_end = 0xFF;
constexpr uint8_t highest_position = 0x80;

bool detect_digital_illusions(const Probe& probe) {
    PackedBytes b(probe);
    if (!b.need(records_at)) return false;
    uint16_t samples = b.u16(samples_at);
    // The record table's size depends on the count, so the count is checked first and the table's
    // extent before any record is read.
    if (samples > amiga_samples || !b.need(records_at + samples * 8u)) return false;
    uint32_t total = 0;
    for (size_t i = 0; i < samples; ++i) {
        PackedSample s = sample_8(b, records_at + i * 8);
        // A loop may end exactly at the sample's end but not beyond it.
        if (s.loop_start + s.loop_length > s.length || !sample_holds(s)) return false;
        total += s.length;
    }
    uint32_t positions = b.u32(positions_offset_at), patterns = b.u32(patterns_offset_at);
    uint32_t sample_data = b.u32(sample_data_offset_at);
    // Requires the three offsets to rise strictly. This also leaves at least one byte in the
    // position list, so patterns - 1 below still lies inside it.
    if (total <= 2 || positions < samples * 8u + 2 || patterns <= positions ||
        sample_data <= patterns || patterns - positions > max_positions || sample_data > 0xFFFF)
        return false;
    if (!b.need(patterns)) return false;
    // Stops before the list's last byte, which must be the end mark: with offsets 100 and 104,
    // bytes 100 to 102 are positions and 103 is 0xFF.
    for (size_t i = positions; i + 1 < patterns; ++i)
        if (b.u8(i) > highest_position) return false;
    return b.u8(patterns - 1) == positions_end;
}

NamePlan read_digital_illusions(Reader& stream, ModuleInfo& info, MessageLocator&) {
    uint8_t header[records_at] = {};
    stream.read_at(0, header, sizeof header);
    // The end mark is not counted, so offsets 100 and 104 give 3 positions. Signed 64-bit
    // arithmetic lets reversed offsets, or a header left zero by a failed read, go negative and
    // clamp to 0 instead of wrapping.
    int64_t positions = int64_t{get_u32be(header + patterns_offset_at)} -
                        get_u32be(header + positions_offset_at) - 1;
    return report_packed(info,
                         {.song_length = static_cast<int>(std::clamp<int64_t>(positions, 0, 255)),
                          .samples = get_u16be(header + samples_at)});
}

constexpr std::string_view digital_illusions_extensions[] = {"di"};

} // namespace

extern const Format digital_illusions_format = {
    .kind = Kind::digital_illusions,
    .id = "digital_illusions",
    .descriptor = packed_descriptor("Digital Illusions"),
    .extensions = digital_illusions_extensions,
    .detect = detect_digital_illusions,
    .read = read_digital_illusions,
    .decode_song = no_song_decoder,
};

} // namespace sondrix
