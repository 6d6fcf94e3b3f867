// ProPacker 1.0, 2.1 and 3.0: 31 sample records of 8 bytes, the position
// count, the Noisetracker byte and four track lists of 128 entries, then
// the tracks: 1.0 keeps them whole, 2.1 and 3.0 as words that point into
// a table of notes. No mark: the records, the count and the tracks must
// hold.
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

// The records, the position count and the number of tracks the lists
// name; 1.0's loops are checked harder.
bool propacker_header(const PackedBytes& b, bool whole_tracks, size_t& tracks) {
    uint32_t total = 0;
    for (size_t i = 0; i < amiga_samples; ++i) {
        PackedSample s = sample_8(b, i * 8);
        total += s.length;
        if (s.finetune > max_finetune || s.volume > max_volume || s.loop_start > s.length)
            return false;
        if (whole_tracks &&
            (s.loop_length == 0 || (s.loop_start != 0 && s.loop_length <= 2) || !sample_holds(s)))
            return false;
    }
    uint8_t positions = b.u8(pp10_positions_at);
    if (total <= 2 || positions == 0 || positions > 0x7F) return false;
    tracks = 0;
    for (size_t i = 0; i < pp10_track_list_entries; ++i)
        tracks = std::max<size_t>(tracks, b.u8(pp10_track_lists_at + i));
    ++tracks;
    return true;
}

bool detect_propacker_10(const Probe& probe) {
    PackedBytes b(probe);
    size_t tracks;
    if (!b.need(1024) || b.u8(pp10_restart_at) > 0x7F || !propacker_header(b, true, tracks))
        return false;
    if (!b.need(pp10_tracks_at + tracks * track_size)) return false;
    for (size_t i = 0; i < tracks * 64; ++i)
        if (b.u8(pp10_tracks_at + i * 4) > highest_note_byte) return false;
    return true;
}

// 2.1 and 3.0: a word a row of each track, then the size of the note
// table, which the highest word must fill; 3.0 keeps the words as byte
// offsets (multiples of four) and its notes are checked too.
enum class Version { pp21, pp30 };
constexpr uint16_t pp21_highest_reference = 0x4000;

bool reference_notes(const PackedBytes& b, size_t at, size_t count) {
    for (size_t i = 0; i < count; ++i) {
        size_t note = at + i * 4;
        uint8_t effect = b.u8(note + 2) & 0x0F, argument = b.u8(note + 3);
        if ((effect == 0x0C && argument > 0x41) ||
            (effect == 0x0D && (argument > 0x64 || (argument & 0x0F) > 9)) ||
            (effect == 0x0B && argument > 0x7F) || (b.u8(note) & 0xF0) > 0x10)
            return false;
    }
    return true;
}

template <Version version> bool detect_propacker_2(const Probe& probe) {
    PackedBytes b(probe);
    size_t tracks;
    if (!b.need(pp10_tracks_at) || !propacker_header(b, false, tracks)) return false;
    size_t rows = tracks * 64;
    if (!b.need(pp10_tracks_at + rows * 2 + 4)) return false;
    uint32_t highest = 0;
    for (size_t i = 0; i < rows; ++i) {
        uint16_t reference = b.u16(pp10_tracks_at + i * 2);
        if (version == Version::pp21 ? reference > pp21_highest_reference : (reference & 3) != 0)
            return false;
        highest = std::max<uint32_t>(highest, reference);
    }
    if (version == Version::pp30) highest >>= 2;
    uint32_t table_size = b.u32(pp10_tracks_at + rows * 2);
    if (table_size != (highest + 1) * 4) return false;
    if (version == Version::pp21) return true;
    size_t notes_at = pp10_tracks_at + rows * 2 + 4;
    return table_size <= 0xFFFF && b.need(notes_at + table_size) &&
           reference_notes(b, notes_at, table_size / 4);
}

constexpr std::string_view propacker_10_extensions[] = {"pp10"};
constexpr std::string_view propacker_21_extensions[] = {"pp21"};
constexpr std::string_view propacker_30_extensions[] = {"pp30"};

} // namespace

extern const Format propacker_10_format = {
    .kind = Kind::propacker_10,
    .id = "propacker_10",
    .descriptor = packed_descriptor("ProPacker 1.0"),
    .extensions = propacker_10_extensions,
    .detect = detect_propacker_10,
    .read = read_propacker_header,
    .decode_song = no_song_decoder,
};

extern const Format propacker_21_format = {
    .kind = Kind::propacker_21,
    .id = "propacker_21",
    .descriptor = packed_descriptor("ProPacker 2.1"),
    .extensions = propacker_21_extensions,
    .detect = detect_propacker_2<Version::pp21>,
    .read = read_propacker_header,
    .decode_song = no_song_decoder,
};

extern const Format propacker_30_format = {
    .kind = Kind::propacker_30,
    .id = "propacker_30",
    .descriptor = packed_descriptor("ProPacker 3.0"),
    .extensions = propacker_30_extensions,
    .detect = detect_propacker_2<Version::pp30>,
    .read = read_propacker_header,
    .decode_song = no_song_decoder,
};

} // namespace sondrix
