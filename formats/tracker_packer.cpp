// Tracker Packer 1, 2 and 3: a mark ("MEXX", "MEXX_TP2", "CPLX_TP3"), the
// song name, sample records of 8 bytes (finetune, volume, length, loop
// start, loop length, the lengths in words) and the position count.
#include "formats/amiga_packer.h"

namespace sondrix {

namespace {

constexpr size_t song_name_at = 8;
constexpr uint32_t song_name_size = 20;

// Finetune and volume lead the record here.
PackedSample tracker_packer_sample(const PackedBytes& b, size_t at) {
    // Doubling is done in 32 bits: a stored 0x8000 words is 65,536 bytes, more than 16 bits hold.
    return PackedSample{.length = uint32_t{b.u16(at + 2)} * 2,
                        .loop_start = uint32_t{b.u16(at + 4)} * 2,
                        .loop_length = uint32_t{b.u16(at + 6)} * 2,
                        .finetune = b.u8(at),
                        .volume = b.u8(at + 1)};
}

// Stops at the first record that fails, so total covers every sample only when this returns true;
// after a failure it is the sum of the records before the bad one.
bool samples_hold(const PackedBytes& b, size_t at, size_t count, uint32_t& total) {
    total = 0;
    for (size_t i = 0; i < count; ++i) {
        PackedSample s = tracker_packer_sample(b, at + i * 8);
        // Beyond the shared test, a loop that starts past 0 must have a length.
        if (!sample_holds(s) || (s.loop_start != 0 && s.loop_length == 0)) return false;
        total += s.length;
    }
    return true;
}

// Tracker Packer 1: the mark, the module's size, the song name, the
// sample data's offset, 31 records, then the last position's number.
constexpr size_t tp1_size_at = 4;
constexpr size_t tp1_sample_data_at = 28;
constexpr size_t tp1_records_at = 32;
constexpr size_t tp1_last_position_at = 280;

bool detect_tracker_packer_1(const Probe& probe) {
    PackedBytes b(probe);
    // The fixed offsets read below end by byte 282, well within the 1024 asked for.
    if (!b.is(0, "MEXX") || !b.need(1024)) return false;
    uint32_t size = b.u32(tp1_size_at), sample_data = b.u32(tp1_sample_data_at), total;
    // The last position counts from 0, so it has to stay below max_positions for the song length,
    // one more, to reach max_positions at most.
    return size >= 794 && size <= 2129178 && sample_data != 0 && sample_data <= size &&
           samples_hold(b, tp1_records_at, amiga_samples, total) &&
           b.u16(tp1_last_position_at) < max_positions;
}

NamePlan read_tracker_packer_1(Reader& stream, ModuleInfo& info, MessageLocator&) {
    return report_packed(info, {.song_length = stream_u16(stream, tp1_last_position_at) + 1,
                                .song_name = {song_name_at, song_name_size}});
}

// Tracker Packer 2 and 3: the mark, the song name, the records' size in
// bytes, the records, a byte, then the position count.
constexpr size_t tp23_records_size_at = 28;
constexpr size_t tp23_records_at = 30;

// Detector and reader both divide here and so agree on where the records end: 248 bytes are 31
// records. A remainder would be lost, hence the detector's refusal of sizes that are no multiple
// of 8.
size_t tp23_samples(uint16_t records_size) {
    return records_size / 8;
}

// The mark is a reference parameter, so the argument must be a named object with static storage,
// as tp2_mark is, and not a literal.
template <const std::string_view& mark> bool detect_tracker_packer_23(const Probe& probe) {
    PackedBytes b(probe);
    if (!b.is(0, mark) || !b.need(1024)) return false;
    uint16_t records_size = b.u16(tp23_records_size_at);
    size_t samples = tp23_samples(records_size);
    uint32_t total;
    // The sample count is bounded before samples_hold walks that many records. Their lengths must
    // add up to more than 4 bytes: a lone sample of 2 words is refused, one of 3 words passes.
    if (records_size == 0 || (records_size & 7) || samples > amiga_samples ||
        !samples_hold(b, tp23_records_at, samples, total) || total <= 4)
        return false;
    // With 31 records the count stands at 30 + 248 + 1 = 279.
    uint8_t positions = b.u8(tp23_records_at + samples * 8 + 1);
    return positions != 0 && positions <= max_positions;
}

NamePlan read_tracker_packer_23(Reader& stream, ModuleInfo& info, MessageLocator&) {
    size_t samples = tp23_samples(stream_u16(stream, tp23_records_size_at));
    return report_packed(info, {.song_length = stream_u8(stream, tp23_records_at + samples * 8 + 1),
                                .samples = samples,
                                .song_name = {song_name_at, song_name_size}});
}

constexpr std::string_view tp2_mark = "MEXX_TP2";
constexpr std::string_view tp3_mark = "CPLX_TP3";
constexpr std::string_view tracker_packer_1_extensions[] = {"tp1"};
constexpr std::string_view tracker_packer_2_extensions[] = {"tp2"};
constexpr std::string_view tracker_packer_3_extensions[] = {"tp3"};

} // namespace

// A const object at namespace scope has internal linkage unless declared extern, which lets other
// source files refer to it.
extern const Format tracker_packer_1_format = {
    .kind = Kind::tracker_packer_1,
    .id = "tracker_packer_1",
    .descriptor = packed_descriptor("Tracker Packer 1"),
    .extensions = tracker_packer_1_extensions,
    .detect = detect_tracker_packer_1,
    .read = read_tracker_packer_1,
    .decode_song = no_song_decoder,
};

extern const Format tracker_packer_2_format = {
    .kind = Kind::tracker_packer_2,
    .id = "tracker_packer_2",
    .descriptor = packed_descriptor("Tracker Packer 2"),
    .extensions = tracker_packer_2_extensions,
    .detect = detect_tracker_packer_23<tp2_mark>,
    .read = read_tracker_packer_23,
    .decode_song = no_song_decoder,
};

extern const Format tracker_packer_3_format = {
    .kind = Kind::tracker_packer_3,
    .id = "tracker_packer_3",
    .descriptor = packed_descriptor("Tracker Packer 3"),
    .extensions = tracker_packer_3_extensions,
    .detect = detect_tracker_packer_23<tp3_mark>,
    .read = read_tracker_packer_23,
    .decode_song = no_song_decoder,
};

} // namespace sondrix
