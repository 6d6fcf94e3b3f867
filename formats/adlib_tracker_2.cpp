// AdLib Tracker II modules ("_A2module_") and tiny modules
// ("_A2tiny_module_"): the mark, a CRC, the format version (1 to 14) and
// the pattern count; a tiny module then keeps its tempo and speed and,
// from version 9 on, the rows of a pattern and the channel count. Song
// name, author, instrument names and order list lie in blocks packed with
// one of four coders that change with the version, and are not read.
#include "formats/format.h"
#include "formats/module_info.h"
#include "formats/reader.h"

namespace sondrix {

namespace {

constexpr uint8_t first_version = 1;
constexpr uint8_t last_version = 14;
constexpr uint8_t first_channel_count_version = 9;
constexpr uint8_t channels = 18; // both chips of the OPL3
constexpr uint8_t most_channels = 20;

struct Layout {
    std::string_view mark;
    uint64_t version_at; // then the pattern count
    uint64_t header_size;
    std::optional<uint64_t> channels_at; // from version 9 on
};

constexpr Layout module_layout{"_A2module_", 14, 16, std::nullopt};
// The tiny module's header, then a flag byte and the 16-bit rows of a
// pattern before the channel count.
constexpr Layout tiny_layout{"_A2tiny_module_", 19, 23, 23 + 3};

NamePlan read_adlib_tracker_2(Reader& stream, ModuleInfo& info, const Layout& l) {
    FormatDescriptor& d = info.current_descriptor;
    uint8_t version = 0;
    uint8_t patterns = 0;
    stream.seek(l.version_at);
    if (!stream.u8(version) || !stream.u8(patterns)) return NameList{};
    d.song_length = patterns;
    uint8_t tracks = 0;
    if (l.channels_at && version >= first_channel_count_version && stream.seek(*l.channels_at) &&
        stream.u8(tracks) && tracks >= 1 && tracks <= most_channels)
        d.channel_count = tracks;
    return NameList{};
}

NamePlan read_module(Reader& stream, ModuleInfo& info, MessageLocator&) {
    return read_adlib_tracker_2(stream, info, module_layout);
}

NamePlan read_tiny(Reader& stream, ModuleInfo& info, MessageLocator&) {
    return read_adlib_tracker_2(stream, info, tiny_layout);
}

bool detect_adlib_tracker_2(const Probe& probe, const Layout& l) {
    if (!probe.is(0, l.mark) || !probe.has(l.header_size)) return false;
    uint8_t version = probe.at(l.version_at);
    return version >= first_version && version <= last_version;
}

bool detect_module(const Probe& probe) {
    return detect_adlib_tracker_2(probe, module_layout);
}

bool detect_tiny(const Probe& probe) {
    return detect_adlib_tracker_2(probe, tiny_layout);
}

constexpr std::string_view module_extensions[] = {"a2m"};
constexpr std::string_view tiny_extensions[] = {"a2t"};

} // namespace

extern const Format adlib_tracker_2_format = {
    .kind = Kind::adlib_tracker_2,
    .id = "adlib_tracker_2",
    .descriptor = {.type_name = "AdLib Tracker II", .channel_count = channels},
    .extensions = module_extensions,
    .detect = detect_module,
    .read = read_module,
    .decode_song = no_song_decoder,
};

extern const Format adlib_tracker_2_tiny_format = {
    .kind = Kind::adlib_tracker_2_tiny,
    .id = "adlib_tracker_2_tiny",
    .descriptor = {.type_name = "AdLib Tracker II Tiny", .channel_count = channels},
    .extensions = tiny_extensions,
    .detect = detect_tiny,
    .read = read_tiny,
    .decode_song = no_song_decoder,
};

} // namespace sondrix
