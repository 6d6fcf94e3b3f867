// MultiTracker modules ("MTM"). The descriptor row gives the 22-byte sample
// names (37-byte records from offset 66) and the song name; the header adds
// the counts, and the comment lies behind all the module's tables.
#include "formats/format.h"
#include "formats/module_info.h"
#include "formats/multitracker_layout.h"
#include "formats/reader.h"

namespace sondrix {

NamePlan read_multitracker(Reader& stream, ModuleInfo& info, MessageLocator& locator) {
    using namespace multitracker_layout;
    FormatDescriptor& d = info.current_descriptor;
    NameTable names = d.names;
    const Header h = read_header(stream);
    if (!h.has_counts()) return names;
    d.song_length = static_cast<int16_t>(h.last_order + 1);
    if (!h.has_samples()) return names;
    names.count = h.samples;

    locator.length = h.comment_length;
    if (h.comment_length > 0) {
        // At most some 13 MB: the counts are of 8 and 16 bits.
        locator.offset = static_cast<uint32_t>(patterns_offset(h) +
                                               pattern_entry_size * (uint64_t{h.last_pattern} + 1));
        locator.line_end = 0; // comment lines are padded with zero bytes
    }
    if (h.has_channels()) d.channel_count = h.channels;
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
