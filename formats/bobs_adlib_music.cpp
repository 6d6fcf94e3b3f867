// Bob's Adlib Music ("CBMF"): the mark, then the song as a stream of
// commands for nine channels, with no song name and no instruments of
// their own.
#include "formats/format.h"
#include "formats/module_info.h"

namespace sondrix {

namespace {

constexpr uint64_t mark_size = 4;

NamePlan read_bam(Reader&, ModuleInfo&, MessageLocator&) {
    return NameList{};
}

bool detect_bam(const Probe& probe) {
    return probe.is(0, "CBMF") && probe.size() > mark_size;
}

constexpr std::string_view bam_extensions[] = {"bam"};

} // namespace

extern const Format bobs_adlib_music_format = {
    .kind = Kind::bobs_adlib_music,
    .id = "bobs_adlib_music",
    .descriptor = {.type_name = "Bob's Adlib Music", .channel_count = 9},
    .extensions = bam_extensions,
    .detect = detect_bam,
    .read = read_bam,
    .decode_song = no_song_decoder,
};

} // namespace sondrix
