// Packers that keep the Protracker header, song name and named sample
// records, song length and position list, under a tag of their own at
// offset 1080 (or none) and pack only the patterns: Hornet Packer
// ("HRT!"), Wanton Packer ("WN"), ProRunner 1 ("SNT."), Unic Tracker
// (its tag zero or any but "M.K."), and Chiptracker, whose header is
// shifted and marked "KRIS".
#include "formats/amiga_packer.h"
#include "formats/protracker_layout.h"

namespace sondrix {

NamePlan read_protracker(Reader& stream, ModuleInfo& info, MessageLocator& locator);

namespace {

using protracker_layout::layout_31;
using protracker_layout::tag_offset;

constexpr size_t records_at = 20;
constexpr size_t record_size = 30;
constexpr size_t finetune_in_record = 24;
constexpr size_t volume_in_record = 25;
constexpr uint8_t noisetracker_restart = 0x7F;

bool detect_hornet_packer(const Probe& probe) {
    PackedBytes b(probe);
    if (!b.is(tag_offset, "HRT!") || !b.need(tag_offset + 4)) return false;
    for (size_t i = 0; i < amiga_samples; ++i) {
        size_t at = records_at + i * record_size;
        if (b.u8(at + finetune_in_record) > max_finetune ||
            b.u8(at + volume_in_record) > max_volume)
            return false;
    }
    return true;
}

// The song length a position count, the restart byte Noisetracker's.
bool noisetracker_lengths(const PackedBytes& b) {
    return b.u8(layout_31.song_length + 1) == noisetracker_restart &&
           b.u8(layout_31.song_length) <= 0x7F;
}

bool detect_wanton_packer(const Probe& probe) {
    PackedBytes b(probe);
    return b.is(tag_offset, "WN") && b.need(tag_offset + 2) && noisetracker_lengths(b);
}

bool detect_prorunner_1(const Probe& probe) {
    PackedBytes b(probe);
    return b.is(tag_offset, "SNT.") && b.need(tag_offset + 4) && noisetracker_lengths(b);
}

// Unic Tracker: the samples' finetunes are words, the patterns three
// bytes a note, right behind the tag (or the position list, where the
// tag is left out). Unic Tracker 2 keeps the records from the start,
// without the song name and with 20-byte sample names, and checks them
// less.
enum class Unic { one, two };

int unic_samples(const PackedBytes& b, size_t first, Unic version) {
    uint32_t total = 0;
    int highest = 0;
    for (size_t i = 0; i < amiga_samples; ++i) {
        size_t at = first + i * record_size;
        uint32_t length = uint32_t{b.u16(at + 22)} * 2, loop_start = uint32_t{b.u16(at + 26)} * 2;
        uint32_t loop_length = uint32_t{b.u16(at + 28)} * 2;
        uint16_t finetune = b.u16(at + 20);
        uint8_t volume = b.u8(at + volume_in_record);
        bool loop_past = length + 2 < loop_start + loop_length;
        if (volume > max_volume || (finetune != 0 && length == 0) || (volume != 0 && length == 0))
            return -1;
        if (version == Unic::two
                ? loop_past
                : (loop_length != 0 && loop_past) || (finetune > 8 && finetune < 247) ||
                      (loop_start != 0 && loop_length <= 2))
            return -1;
        total += length;
        if (length != 0) highest = static_cast<int>(i) + 1;
    }
    return total <= 2 ? -1 : highest;
}

// The patterns the position list names, in rows of 64 notes of 4
// channels; 0 where the list does not hold.
size_t unic_notes(const PackedBytes& b, size_t positions_at, size_t zeros_after) {
    uint8_t positions = b.u8(positions_at);
    if (positions == 0 || positions > 0x7F) return 0;
    std::optional<size_t> highest = highest_pattern(b, positions_at + 2, positions + zeros_after);
    if (!highest) return 0;
    return (*highest + 1) * 256;
}

// Three bytes a note; the sample number's low bits are in the second
// byte, in Unic Tracker 2 in the third.
bool unic_pattern(const PackedBytes& b, size_t at, size_t notes, int samples, Unic version) {
    for (size_t i = 0; i < notes; ++i) {
        uint8_t d0 = b.u8(at + i * 3), d1 = b.u8(at + i * 3 + 1), d2 = b.u8(at + i * 3 + 2);
        uint8_t effect = d1 & 0x0F;
        uint8_t low = version == Unic::two ? d2 : d1;
        if (d0 > 0x74 || (d0 & 0x3F) > 0x24 || ((effect == 0x0C || effect == 0x0D) && d2 > 0x40) ||
            (effect == 0x0B && d2 > 0x7F) || (((d0 >> 2) & 0x30) | (low >> 4)) > samples)
            return false;
    }
    return true;
}

bool detect_unic_tracker(const Probe& probe) {
    PackedBytes b(probe);
    if (!b.need(tag_offset + 4) || b.is(tag_offset, "M.K.")) return false;
    int samples = unic_samples(b, records_at, Unic::one);
    size_t notes = unic_notes(b, layout_31.song_length, 0);
    if (samples < 0 || notes == 0) return false;
    bool no_tag = b.u32(tag_offset) != 0;
    size_t patterns_at = no_tag ? tag_offset : tag_offset + 4;
    if (!b.need(patterns_at + notes * 3 + 2) ||
        !unic_pattern(b, patterns_at, notes, samples, Unic::one))
        return false;
    // Without a tag, the song name must read as text.
    if (no_tag)
        for (size_t i = 0; i < 20; ++i)
            if ((b.u8(i) != 0 && b.u8(i) < 32) || b.u8(i) > 180) return false;
    return true;
}

// Unic Tracker 2: 31 records of 30 bytes from the start, the position
// count at 930, the positions, the patterns at 1060.
constexpr size_t unic2_positions_at = 930;
constexpr size_t unic2_patterns_at = 1060;

bool detect_unic_tracker_2(const Probe& probe) {
    PackedBytes b(probe);
    if (!b.need(tag_offset + 4) || b.u32(tag_offset) == 0) return false;
    int samples = unic_samples(b, 0, Unic::two);
    size_t notes = unic_notes(b, unic2_positions_at, 2);
    return samples >= 0 && notes != 0 && b.need(unic2_patterns_at + notes * 3 + 2) &&
           unic_pattern(b, unic2_patterns_at, notes, samples, Unic::two);
}

NamePlan read_unic_tracker_2(Reader& stream, ModuleInfo& info, MessageLocator&) {
    info.current_descriptor.song_length = stream_u8(stream, unic2_positions_at);
    return info.current_descriptor.names;
}

constexpr FormatDescriptor unic_tracker_2_descriptor() {
    FormatDescriptor d = packed_descriptor("Unic Tracker 2");
    d.names = {.first = 0, .stride = record_size, .count = 31, .width = 20};
    return d;
}

// Chiptracker: the song name, two bytes, 31 named records of 30 bytes,
// "KRIS", then the position count.
constexpr size_t chiptracker_mark_at = 952;
constexpr size_t chiptracker_positions_at = 956;

bool detect_chiptracker(const Probe& probe) {
    return probe.is(chiptracker_mark_at, "KRIS");
}

NamePlan read_chiptracker(Reader& stream, ModuleInfo& info, MessageLocator&) {
    info.current_descriptor.song_length = stream_u8(stream, chiptracker_positions_at);
    return info.current_descriptor.names;
}

constexpr FormatDescriptor chiptracker_descriptor() {
    FormatDescriptor d = tagged_protracker_descriptor("Chiptracker");
    d.names.first = 22;
    return d;
}

constexpr std::string_view hornet_packer_extensions[] = {"hrt"};
constexpr std::string_view unic_tracker_extensions[] = {"unic"};
constexpr std::string_view unic_tracker_2_extensions[] = {"unic2"};
constexpr std::string_view chiptracker_extensions[] = {"kris"};
constexpr std::string_view wanton_packer_extensions[] = {"wn"};
constexpr std::string_view prorunner_1_extensions[] = {"pru1"};

} // namespace

extern const Format hornet_packer_format = {
    .kind = Kind::hornet_packer,
    .id = "hornet_packer",
    .descriptor = tagged_protracker_descriptor("Hornet Packer"),
    .extensions = hornet_packer_extensions,
    .detect = detect_hornet_packer,
    .read = read_protracker,
    .decode_song = no_song_decoder,
};

extern const Format wanton_packer_format = {
    .kind = Kind::wanton_packer,
    .id = "wanton_packer",
    .descriptor = tagged_protracker_descriptor("Wanton Packer"),
    .extensions = wanton_packer_extensions,
    .detect = detect_wanton_packer,
    .read = read_protracker,
    .decode_song = no_song_decoder,
};

extern const Format prorunner_1_format = {
    .kind = Kind::prorunner_1,
    .id = "prorunner_1",
    .descriptor = tagged_protracker_descriptor("ProRunner 1"),
    .extensions = prorunner_1_extensions,
    .detect = detect_prorunner_1,
    .read = read_protracker,
    .decode_song = no_song_decoder,
};

extern const Format unic_tracker_format = {
    .kind = Kind::unic_tracker,
    .id = "unic_tracker",
    .descriptor = tagged_protracker_descriptor("Unic Tracker"),
    .extensions = unic_tracker_extensions,
    .detect = detect_unic_tracker,
    .read = read_protracker,
    .decode_song = no_song_decoder,
};

extern const Format unic_tracker_2_format = {
    .kind = Kind::unic_tracker_2,
    .id = "unic_tracker_2",
    .descriptor = unic_tracker_2_descriptor(),
    .extensions = unic_tracker_2_extensions,
    .detect = detect_unic_tracker_2,
    .read = read_unic_tracker_2,
    .decode_song = no_song_decoder,
};

extern const Format chiptracker_format = {
    .kind = Kind::chiptracker,
    .id = "chiptracker",
    .descriptor = chiptracker_descriptor(),
    .extensions = chiptracker_extensions,
    .detect = detect_chiptracker,
    .read = read_chiptracker,
    .decode_song = no_song_decoder,
};

} // namespace sondrix
