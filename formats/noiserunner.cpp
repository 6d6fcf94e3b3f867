// NoiseRunner: Protracker's tag "M.K.", the position count and list at
// Protracker's places, but 31 records of 16 bytes from the start (the
// samples' addresses, lengths, volumes, loops and finetunes) and notes of
// its own. The tag makes such a file look like a Protracker module: it is
// taken, as a Unic Tracker file so tagged is, only where its Protracker
// sample table cannot hold.
#include <algorithm>

#include "formats/amiga_packer.h"
#include "formats/protracker_layout.h"

namespace sondrix {

namespace {

using protracker_layout::layout_31;
using protracker_layout::tag_offset;

constexpr size_t patterns_at = tag_offset + 4;
constexpr size_t list_at = layout_31.song_length + 2;
constexpr size_t pattern_bytes = 1024;
constexpr size_t unic_pattern_bytes = 768;

// What libxmp's Protracker test holds a tagged file to: finetunes of 0 to
// 15 (or 0x20, which one known file has), volumes to 64, and a size other
// than that of Unic Tracker's patterns of 768 bytes and the samples (a
// Protracker file cut short stays one).
constexpr size_t pt_records_at = 20;
constexpr size_t pt_record_size = 30;
constexpr size_t pt_length_field = 22; // in words, big-endian
constexpr size_t pt_finetune_field = 24;
constexpr size_t pt_volume_field = 25;
constexpr uint8_t odd_finetune = 0x20;

} // namespace

bool plainly_not_protracker(const Probe& probe) {
    if (!probe.has(patterns_at)) return false;
    uint64_t sample_bytes = 0;
    for (size_t i = 0; i < amiga_samples; ++i) {
        size_t at = pt_records_at + i * pt_record_size;
        uint8_t finetune = probe.at(at + pt_finetune_field),
                volume = probe.at(at + pt_volume_field);
        if ((finetune > max_finetune && finetune != odd_finetune) || volume > max_volume)
            return true;
        sample_bytes +=
            (uint32_t{probe.at(at + pt_length_field)} << 8 | probe.at(at + pt_length_field + 1)) *
            2u;
    }
    // Whole Unic patterns between the header and the samples, or not Unic's
    // size, whatever the order list says.
    const uint64_t header_and_samples = patterns_at + sample_bytes;
    if (probe.size() <= header_and_samples ||
        (probe.size() - header_and_samples) % unic_pattern_bytes != 0)
        return false;
    size_t patterns = 0;
    for (size_t i = 0; i < max_positions && probe.at(list_at + i) <= 0x7F; ++i)
        patterns = std::max<size_t>(patterns, probe.at(list_at + i));
    return patterns_at + (patterns + 1) * unic_pattern_bytes + sample_bytes == probe.size();
}

namespace {

constexpr size_t record_size = 16;
constexpr size_t volume_field = 1;
constexpr size_t address_field = 2;
constexpr size_t length_field = 6; // in words
constexpr size_t loop_field = 8;
constexpr uint32_t address_sign = 0x80000000;
constexpr uint8_t highest_note = 0x48;

bool noiserunner_tables(const Probe& probe) {
    PackedBytes b(probe);
    if (!b.need(patterns_at)) return false;
    uint32_t sample_bytes = 0;
    for (size_t i = 0; i < amiga_samples; ++i) {
        size_t at = i * record_size;
        uint32_t address = b.u32(at + address_field), loop = b.u32(at + loop_field);
        if (b.u8(at + volume_field) > max_volume || (address & address_sign) ||
            (loop & address_sign) || loop < address)
            return false;
        sample_bytes += b.u16(at + length_field) * 2u;
    }
    uint8_t positions = b.u8(layout_31.song_length);
    if (sample_bytes == 0 || positions == 0 || positions > 0x7F) return false;
    std::optional<size_t> highest = highest_pattern(b, list_at, positions);
    if (!highest) return false;
    size_t notes = (*highest + 1) * pattern_bytes / 4;
    if (!b.need(patterns_at + notes * 4)) return false;
    for (size_t i = 0; i < notes; ++i) {
        size_t at = patterns_at + i * 4;
        if (b.u8(at + 2) > highest_note || (b.u8(at + 3) & 0x07) || (b.u8(at) & 0x03)) return false;
    }
    return true;
}

bool detect_noiserunner(const Probe& probe) {
    return probe.has(patterns_at) && probe.at(tag_offset) == 'M' && probe.is(tag_offset, "M.K.") &&
           plainly_not_protracker(probe) && noiserunner_tables(probe);
}

NamePlan read_noiserunner(Reader& stream, ModuleInfo& info, MessageLocator&) {
    return report_packed(info, {.song_length = stream_u8(stream, layout_31.song_length)});
}

constexpr std::string_view noiserunner_extensions[] = {"nru"};

} // namespace

bool packed_behind_protracker_tag(const Probe& probe) {
    return plainly_not_protracker(probe) &&
           (noiserunner_tables(probe) || unic_tracker_behind_protracker_tag(probe));
}

extern const Format noiserunner_format = {
    .kind = Kind::noiserunner,
    .id = "noiserunner",
    .descriptor = packed_descriptor("NoiseRunner"),
    .extensions = noiserunner_extensions,
    .detect = detect_noiserunner,
    .read = read_noiserunner,
    .decode_song = no_song_decoder,
};

} // namespace sondrix
