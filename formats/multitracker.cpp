// MultiTracker modules ("MTM"). The descriptor row gives the 22-byte sample
// names (37-byte records from offset 66) and the song name; the header adds
// the counts, and the comment lies behind all the module's tables.
#include "formats/format.h"
#include "formats/module_info.h"
#include "formats/reader.h"

namespace sondrix {

namespace {

constexpr uint64_t counts_offset = 24;
// Header, order list, sample record, track and pattern table sizes.
constexpr uint32_t header_size = 66;
constexpr uint32_t order_list_size = 128;
constexpr uint32_t sample_record_size = 37;
constexpr uint32_t track_size = 192;
constexpr uint32_t pattern_entry_size = 64;      // 32 track numbers of 2 bytes
constexpr uint64_t attribute_and_beats_size = 2; // between sample count and channels

} // namespace

NamePlan read_multitracker(Reader& stream, ModuleInfo& info, MessageLocator& locator) {
    FormatDescriptor& d = info.current_descriptor;
    NameTable names = d.names;
    uint16_t tracks;
    uint8_t last_pattern;
    uint8_t last_order;
    uint16_t comment_length;
    uint8_t samples;
    uint8_t channels;

    // The fields follow one another, so a file that lacks one lacks the
    // rest as well.
    stream.seek(counts_offset);
    if (!stream.u16le(tracks) || !stream.u8(last_pattern) || !stream.u8(last_order)) return names;
    d.song_length = static_cast<int16_t>(last_order + 1);
    if (!stream.u16le(comment_length) || !stream.u8(samples)) return names;
    names.count = samples;

    locator.length = comment_length;
    if (comment_length > 0) {
        locator.offset = header_size + order_list_size + sample_record_size * uint32_t{samples} +
                         track_size * uint32_t{tracks} +
                         pattern_entry_size * (uint32_t{last_pattern} + 1);
        locator.line_end = 0; // comment lines are padded with zero bytes
    }

    stream.skip(attribute_and_beats_size);
    if (stream.u8(channels)) d.channel_count = channels;
    return names;
}

// The pattern decoders, in the song file beside this one.
std::optional<Song> decode_multitracker_song(Reader& stream, const ModuleInfo& info);

constexpr std::string_view multitracker_extensions[] = {"mtm"};

bool detect_multitracker(const Probe& probe) {
    return probe.is(0, "MTM");
}

// Who made it, in formats/header_facts.cpp.
void read_multitracker_facts(Reader& stream, const ModuleInfo& info, ModuleFacts& facts);

extern const Format multitracker_format = {
    .kind = Kind::multitracker,
    .id = "multitracker",
    .descriptor = {.type_name = "Multitracker",
                   .song_name_offset = 4,
                   .song_name_length = 20,
                   .names = {.first = 66, .stride = 37, .width = 22}},
    .extensions = multitracker_extensions,
    .detect = detect_multitracker,
    .read = read_multitracker,
    .decode_song = decode_multitracker_song,
    .read_facts = read_multitracker_facts,
};

} // namespace sondrix
