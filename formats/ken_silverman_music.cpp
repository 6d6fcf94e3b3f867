// Ken Silverman's KSM songs: for each of 16 tracks its instrument (a
// number into the bank insts.dat, which lies beside the song), its
// quantization, its channel count, a spare byte and its volume; then the
// note count and the notes, 32 bits each: the pitch in the low 6 bits,
// whether it starts, ends or accents a note in the next 2, the track in
// the next 4 and the time in 240ths of a second above. A song with
// channels on track 11 plays the AdLib's drums on tracks 11 to 15. The
// file holds no song name and no names.
//
// The player ticks 240 times a second and plays each note on the tick its
// time rounds to in steps of 240 / the quantization of its track (the
// first note at its time as it stands); the song ends on the tick of its
// last note, or later where a note before it was rounded further.
#include <algorithm>
#include <vector>

#include "formats/adlib_songs.h"
#include "formats/format.h"
#include "formats/module_info.h"
#include "formats/reader.h"

namespace sondrix {

namespace {

constexpr size_t tracks = 16;
constexpr uint64_t quantization_at = tracks;
constexpr uint64_t channels_at = 2 * tracks;
constexpr uint64_t volumes_at = 4 * tracks;
constexpr uint64_t note_count_at = 5 * tracks;
constexpr uint64_t notes_at = note_count_at + 2;
constexpr uint64_t note_size = 4;
constexpr uint8_t finest_quantization = 240; // the player divides 240 by it
constexpr uint8_t loudest = 63;
constexpr uint8_t most_track_channels = 9;
constexpr uint32_t pitch_bits = 0x3F;
constexpr uint32_t highest_pitch = 62; // the player's table has 63 entries
constexpr unsigned time_shift = 12;
constexpr unsigned track_shift = 8;
constexpr uint32_t track_bits = 0x0F;
constexpr uint32_t ticks_per_second = 240;
constexpr uint8_t channels = 9;

std::optional<Song> decode_ksm(Reader& stream, const ModuleInfo&) {
    std::array<uint8_t, tracks> quantization{};
    uint16_t count = 0;
    stream.seek(quantization_at);
    if (!stream.read_exact(quantization.data(), quantization.size())) return std::nullopt;
    stream.seek(note_count_at);
    if (!stream.u16le(count) || count == 0) return std::nullopt;
    std::vector<uint8_t> notes(note_size * count);
    const size_t got = stream.read_at(notes_at, notes.data(), notes.size());
    TickedSong song;
    if (got >= note_size) {
        const uint32_t first = get_u32le(notes.data()) >> time_shift;
        uint32_t last_tick = first;
        for (size_t at = note_size; at + note_size <= got; at += note_size) {
            const uint32_t note = get_u32le(notes.data() + at);
            const uint8_t q = quantization[note >> track_shift & track_bits];
            if (q == 0 || q > finest_quantization) return std::nullopt;
            const uint32_t step = finest_quantization / q;
            last_tick = std::max(last_tick, ((note >> time_shift) + step / 2) / step * step);
        }
        song.wait(last_tick - first, ticks_per_second);
    }
    Song timed = song.finish();
    timed.cut = got < notes.size();
    return timed;
}

NamePlan read_ksm(Reader&, ModuleInfo&, MessageLocator&) {
    return NameList{};
}

// No mark: the size the note count gives, each track's settings in their
// ranges, and the notes of the head in their ranges and in time order.
bool detect_ksm(const Probe& probe) {
    if (!probe.has(notes_at + note_size)) return false;
    const uint16_t notes = get_u16le(probe.head() + note_count_at);
    if (notes == 0 || probe.size() != notes_at + note_size * notes) return false;
    for (size_t t = 0; t < tracks; ++t) {
        uint8_t quantization = probe.at(quantization_at + t);
        if (quantization == 0 || quantization > finest_quantization ||
            probe.at(channels_at + t) > most_track_channels || probe.at(volumes_at + t) > loudest)
            return false;
    }
    uint32_t time = 0;
    for (uint64_t at = notes_at; at + note_size <= probe.got(); at += note_size) {
        uint32_t note = get_u32le(probe.head() + at);
        if ((note & pitch_bits) > highest_pitch || note >> time_shift < time) return false;
        time = note >> time_shift;
    }
    return true;
}

constexpr std::string_view ksm_extensions[] = {"ksm"};

} // namespace

extern const Format ken_silverman_music_format = {
    .kind = Kind::ken_silverman_music,
    .id = "ken_silverman_music",
    .descriptor = {.type_name = "Ken Silverman's Music", .channel_count = channels},
    .extensions = ksm_extensions,
    .detect = detect_ksm,
    .read = read_ksm,
    .decode_song = decode_ksm,
};

} // namespace sondrix
