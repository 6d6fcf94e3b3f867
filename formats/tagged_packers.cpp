// Packers that keep the Protracker header, song name and named sample
// records, song length and position list, under a tag of their own at
// offset 1080 and pack only the patterns: Hornet Packer ("HRT!"), Wanton
// Packer ("WN") and ProRunner 1 ("SNT.").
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
    if (!b.need(tag_offset + 4) || !b.is(tag_offset, "HRT!")) return false;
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
    return b.need(tag_offset + 2) && b.is(tag_offset, "WN") && noisetracker_lengths(b);
}

bool detect_prorunner_1(const Probe& probe) {
    PackedBytes b(probe);
    return b.need(tag_offset + 4) && b.is(tag_offset, "SNT.") && noisetracker_lengths(b);
}

constexpr std::string_view hornet_packer_extensions[] = {"hrt"};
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

} // namespace sondrix
