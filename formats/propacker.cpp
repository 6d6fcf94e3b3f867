// ProPacker 1.0: 31 sample records of 8 bytes, the position count, the
// Noisetracker byte and four track lists of 128 entries, then the tracks.
// No mark: the records, the count and the tracks' notes must hold.
#include "formats/amiga_packer.h"

namespace sondrix {

namespace {

constexpr size_t pp10_positions_at = 248;
constexpr size_t pp10_restart_at = 249;
constexpr size_t pp10_track_lists_at = 250;
constexpr size_t pp10_track_list_entries = 512;
constexpr size_t pp10_tracks_at = 762;
constexpr size_t track_size = 256; // 64 rows of 4 bytes
constexpr uint8_t highest_note_byte = 0x13;

bool detect_propacker_10(const Probe& probe) {
    PackedBytes b(probe);
    if (!b.need(1024) || b.u8(pp10_restart_at) > 0x7F) return false;
    uint32_t total = 0;
    for (size_t i = 0; i < amiga_samples; ++i) {
        PackedSample s = sample_8(b, i * 8);
        total += s.length;
        if (s.loop_length == 0 || (s.loop_start != 0 && s.loop_length <= 2) || !sample_holds(s) ||
            s.loop_start > s.length || s.length > max_sample_bytes)
            return false;
    }
    uint8_t positions = b.u8(pp10_positions_at);
    if (total <= 2 || positions == 0 || positions > 0x7F) return false;
    size_t tracks = 0;
    for (size_t i = 0; i < pp10_track_list_entries; ++i)
        tracks = std::max<size_t>(tracks, b.u8(pp10_track_lists_at + i));
    ++tracks;
    if (!b.need(pp10_tracks_at + tracks * track_size)) return false;
    for (size_t i = 0; i < tracks * 64; ++i)
        if (b.u8(pp10_tracks_at + i * 4) > highest_note_byte) return false;
    return true;
}

NamePlan read_propacker_10(Reader& stream, ModuleInfo& info, MessageLocator&) {
    return report_packed(info, {.song_length = stream_u8(stream, pp10_positions_at)});
}

constexpr std::string_view propacker_10_extensions[] = {"pp10"};

} // namespace

extern const Format propacker_10_format = {
    .kind = Kind::propacker_10,
    .id = "propacker_10",
    .descriptor = packed_descriptor("ProPacker 1.0"),
    .extensions = propacker_10_extensions,
    .detect = detect_propacker_10,
    .read = read_propacker_10,
    .decode_song = no_song_decoder,
};

} // namespace sondrix
