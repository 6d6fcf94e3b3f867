// Packers that keep the Protracker header, song name and named sample
// records, song length and position list, under a tag of their own at
// offset 1080 (or none) and pack only the patterns: Hornet Packer
// ("HRT!"), Wanton Packer ("WN"), ProRunner 1 ("SNT."), Power Music
// ("!PM!"), Polka Packer ("PWR." or "PSUX"), Unic Tracker (its tag zero,
// any other, or "M.K." where the file is plainly not a Protracker
// module), Unic Tracker 2 and Laxity Tracker, which keep Unic's records
// from the start, and Chiptracker, whose header is shifted and marked
// "KRIS".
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

// Every record's finetune and volume in range.
bool records_in_range(const PackedBytes& b) {
    for (size_t i = 0; i < amiga_samples; ++i) {
        size_t at = records_at + i * record_size;
        if (b.u8(at + finetune_in_record) > max_finetune ||
            b.u8(at + volume_in_record) > max_volume)
            return false;
    }
    return true;
}

bool detect_hornet_packer(const Probe& probe) {
    PackedBytes b(probe);
    return b.is(tag_offset, "HRT!") && b.need(tag_offset + 4) && records_in_range(b);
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

constexpr size_t positions_at = layout_31.song_length;
constexpr size_t list_at = positions_at + 2;
constexpr size_t patterns_at = tag_offset + 4;
constexpr size_t pattern_bytes = 1024;
// Where a list names more, the file is not of these packers.
constexpr size_t max_patterns = 64;

// Power Music: the Protracker header, the restart byte always 0xFF.
constexpr uint8_t power_music_restart = 0xFF;

bool detect_power_music(const Probe& probe) {
    PackedBytes b(probe);
    if (b.u8(tag_offset) != '!' || !b.is(tag_offset, "!PM!") || !b.need(patterns_at) ||
        b.u8(positions_at + 1) != power_music_restart || b.u8(positions_at) == 0 ||
        b.u8(positions_at) > 0x7F)
        return false;
    return records_in_range(b);
}

// Polka Packer: the Protracker header with 18-byte sample names, each
// followed by the sample's address; "PWR." keeps the loop starts in
// bytes, "PSUX" in words.
constexpr size_t polka_name_width = 18;
constexpr size_t address_in_record = 18;
constexpr uint16_t max_sample_words = 0x8000;
constexpr uint8_t max_sample_number = 0x1F;

bool detect_polka_packer(const Probe& probe) {
    PackedBytes b(probe);
    if (b.u8(tag_offset) != 'P') return false;
    bool loops_in_bytes = b.is(tag_offset, "PWR.");
    if ((!loops_in_bytes && !b.is(tag_offset, "PSUX")) || !b.need(patterns_at + pattern_bytes))
        return false;
    for (size_t i = 0; i < pattern_bytes; i += 4)
        if (b.u8(patterns_at + i + 1) > max_sample_number) return false;
    uint32_t sample_bytes = 0;
    for (size_t i = 0; i < amiga_samples; ++i) {
        size_t at = records_at + i * record_size;
        uint16_t length = b.u16(at + 22);
        uint32_t loop_start = b.u16(at + 26) / (loops_in_bytes ? 2u : 1u);
        if (b.u32(at + address_in_record) == 0 || length > max_sample_words ||
            b.u8(at + finetune_in_record) > max_finetune ||
            b.u8(at + volume_in_record) > max_volume ||
            (length != 0 && loop_start + b.u16(at + 28) > length))
            return false;
        sample_bytes += length * 2u;
    }
    uint8_t positions = b.u8(positions_at);
    if (positions == 0 || positions > 0x7F) return false;
    size_t patterns = highest_listed(b, list_at, positions) + 1;
    return patterns <= max_patterns &&
           ends_within(probe, patterns_at + patterns * pattern_bytes + sample_bytes);
}

constexpr FormatDescriptor polka_packer_descriptor() {
    FormatDescriptor d = tagged_protracker_descriptor("Polka Packer");
    d.song_name_length = 0;
    d.names.width = polka_name_width;
    return d;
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
size_t unic_notes(const PackedBytes& b, size_t count_at, size_t zeros_after) {
    uint8_t positions = b.u8(count_at);
    if (positions == 0 || positions > 0x7F) return 0;
    std::optional<size_t> highest = highest_pattern(b, count_at + 2, positions + zeros_after);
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

// The patterns follow a tag of zeros or Protracker's, else the position
// list.
bool unic_tables(const Probe& probe, bool protracker_tag) {
    PackedBytes b(probe);
    if (!b.need(tag_offset + 4)) return false;
    int samples = unic_samples(b, records_at, Unic::one);
    size_t notes = unic_notes(b, layout_31.song_length, 0);
    if (samples < 0 || notes == 0) return false;
    bool no_tag = !protracker_tag && b.u32(tag_offset) != 0;
    size_t notes_at = no_tag ? tag_offset : patterns_at;
    if (!b.need(notes_at + notes * 3 + 2) || !unic_pattern(b, notes_at, notes, samples, Unic::one))
        return false;
    // Without a tag, the song name must read as text.
    if (no_tag)
        for (size_t i = 0; i < 20; ++i)
            if ((b.u8(i) != 0 && b.u8(i) < 32) || b.u8(i) > 180) return false;
    return true;
}

} // namespace

bool unic_tracker_behind_protracker_tag(const Probe& probe) {
    return unic_tables(probe, true);
}

namespace {

bool detect_unic_tracker(const Probe& probe) {
    if (probe.has(patterns_at) && probe.at(tag_offset) == 'M' && probe.is(tag_offset, "M.K."))
        return plainly_not_protracker(probe) && unic_tables(probe, true);
    return unic_tables(probe, false);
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

// Unic Tracker 2's records, also Laxity Tracker's.
constexpr FormatDescriptor unic_tracker_2_descriptor(std::string_view type_name) {
    FormatDescriptor d = packed_descriptor(type_name);
    d.names = {.first = 0, .stride = record_size, .count = 31, .width = 20};
    return d;
}

// Laxity Tracker: Unic Tracker 2's layout, checked as its own ripper
// does: its sample records whole, the restart byte Noisetracker's or a
// pattern, notes of three bytes that do not read as Protracker's.
constexpr uint8_t laxity_highest_first_positions = 0x3F;
constexpr uint8_t laxity_highest_note = 0x66;
constexpr size_t unic2_pattern_bytes = 768;

// Every note of four bytes that holds one holds an Amiga period, and one
// does.
bool reads_as_protracker_notes(const PackedBytes& b, size_t at, size_t notes) {
    bool any = false;
    for (size_t i = 0; i < notes; ++i) {
        uint32_t note = b.u32(at + i * 4);
        if (note == 0) continue;
        any = true;
        uint16_t period = static_cast<uint16_t>(note >> 16) & 0x0FFF;
        if (period != 0 && (period < lowest_period || period > highest_period)) return false;
    }
    return any;
}

bool detect_laxity_tracker(const Probe& probe) {
    PackedBytes b(probe);
    uint8_t positions = b.u8(unic2_positions_at), restart = b.u8(unic2_positions_at + 1);
    if (positions == 0 || positions > 0x7F ||
        (restart > laxity_highest_first_positions && restart != noisetracker_restart) ||
        b.u8(unic2_positions_at + 2) > laxity_highest_first_positions ||
        b.u8(unic2_positions_at + 3) > laxity_highest_first_positions || !b.need(tag_offset + 4) ||
        b.is(tag_offset, "M.K."))
        return false;
    uint32_t sample_bytes = 0;
    for (size_t i = 0; i < amiga_samples; ++i) {
        size_t at = i * record_size;
        uint16_t length = b.u16(at + 22), loop_start = b.u16(at + 26), loop_length = b.u16(at + 28);
        if (length >= max_sample_words || b.u8(at + 24) != 0 || b.u8(at + 25) > max_volume ||
            (length == 0 ? loop_length != 1 : loop_start + loop_length > length))
            return false;
        sample_bytes += length * 2u;
    }
    size_t patterns = highest_listed(b, unic2_positions_at + 2, positions) + 1;
    if (patterns > max_patterns ||
        !ends_within(probe, unic2_patterns_at + patterns * unic2_pattern_bytes + sample_bytes) ||
        !b.need(unic2_patterns_at + patterns * unic2_pattern_bytes) ||
        reads_as_protracker_notes(b, unic2_patterns_at, patterns * 128))
        return false;
    for (size_t i = 0; i < patterns * 256; ++i)
        if (b.u8(unic2_patterns_at + i * 3) > laxity_highest_note) return false;
    return true;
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
constexpr std::string_view power_music_extensions[] = {"pm"};
constexpr std::string_view polka_packer_extensions[] = {"pwr"};
constexpr std::string_view laxity_tracker_extensions[] = {"lax"};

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
    .descriptor = unic_tracker_2_descriptor("Unic Tracker 2"),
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

extern const Format power_music_format = {
    .kind = Kind::power_music,
    .id = "power_music",
    .descriptor = tagged_protracker_descriptor("Power Music"),
    .extensions = power_music_extensions,
    .detect = detect_power_music,
    .read = read_protracker,
    .decode_song = no_song_decoder,
};

extern const Format polka_packer_format = {
    .kind = Kind::polka_packer,
    .id = "polka_packer",
    .descriptor = polka_packer_descriptor(),
    .extensions = polka_packer_extensions,
    .detect = detect_polka_packer,
    .read = read_protracker,
    .decode_song = no_song_decoder,
};

extern const Format laxity_tracker_format = {
    .kind = Kind::laxity_tracker,
    .id = "laxity_tracker",
    .descriptor = unic_tracker_2_descriptor("Laxity Tracker"),
    .extensions = laxity_tracker_extensions,
    .detect = detect_laxity_tracker,
    .read = read_unic_tracker_2,
    .decode_song = no_song_decoder,
};

} // namespace sondrix
