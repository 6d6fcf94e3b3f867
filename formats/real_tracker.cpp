// Real Tracker modules ("RTMM"): every part is an object of a 4-letter id,
// a blank, a 32-byte name, an end mark, a version and the length of the
// header that follows. The module object's name is the song name; its
// header holds the counts and the positions; then come the pattern
// objects ("RTND", their packed data behind), and the instruments
// ("RTIN"), each followed by its samples ("RTSM", the sample bytes behind).
#include <algorithm>
#include <cstring>

#include "formats/format.h"
#include "formats/module_facts.h"
#include "formats/module_info.h"
#include "formats/reader.h"
#include "text/text.h"

namespace sondrix {

namespace {

constexpr uint64_t object_head_size = 42;
constexpr uint64_t name_in_object = 5;
constexpr uint32_t name_size = 32;
constexpr uint64_t header_size_in_object = 40;
constexpr uint64_t module_counts_at =
    object_head_size + 54; // tracks, instruments, positions, patterns
constexpr uint64_t extra_size_at = object_head_size + 94;
constexpr uint64_t pattern_data_size_in_header = 5;
constexpr uint64_t sample_length_in_header = 4;
constexpr uint8_t max_tracks = 32;
constexpr uint8_t max_samples_per_instrument = 16;

// An object's header length, or none when its id is not the one expected.
std::optional<uint16_t> object_header(Reader& stream, uint64_t at, const char* id) {
    char found[4];
    uint16_t size;
    if (stream.read_at(at, found, sizeof found) != sizeof found ||
        std::memcmp(found, id, sizeof found) != 0 || !stream.seek(at + header_size_in_object) ||
        !stream.u16le(size))
        return std::nullopt;
    return size;
}

// The object's length: its head, its header and the data of the size the
// header keeps at size_in_header.
std::optional<uint64_t> object_length(Reader& stream, uint64_t at, const char* id,
                                      uint64_t size_in_header) {
    std::optional<uint16_t> header = object_header(stream, at, id);
    uint32_t data = 0;
    if (!header || !stream.seek(at + object_head_size + size_in_header) || !stream.u32le(data))
        return std::nullopt;
    return object_head_size + *header + data;
}

NamePlan read_real_tracker(Reader& stream, ModuleInfo& info, MessageLocator&) {
    FormatDescriptor& d = info.current_descriptor;
    std::optional<uint16_t> module_header = object_header(stream, 0, "RTMM");
    uint8_t counts[2];
    uint16_t positions = 0;
    uint16_t patterns = 0;
    uint32_t extra = 0;
    if (!module_header || stream.read_at(module_counts_at, counts, 2) != 2 ||
        !stream.u16le(positions) || !stream.u16le(patterns) || !stream.seek(extra_size_at) ||
        !stream.u32le(extra))
        return GroupedNames{};
    d.channel_count = std::min(counts[0], max_tracks);
    d.song_length = static_cast<int16_t>(positions);

    uint64_t at = object_head_size + *module_header + extra;
    for (uint16_t p = 0; p < patterns; ++p) {
        std::optional<uint64_t> length =
            object_length(stream, at, "RTND", pattern_data_size_in_header);
        if (!length) return GroupedNames{};
        at += *length;
    }
    GroupedNames lists(counts[1]);
    for (size_t i = 0; i < lists.instruments().size(); ++i) {
        std::optional<uint16_t> header = object_header(stream, at, "RTIN");
        if (!header) break;
        lists.instrument(i, NamePlace{at + name_in_object, name_size});
        uint8_t samples = 0;
        if (*header > 0) stream.read_at(at + object_head_size, &samples, 1);
        at += object_head_size + *header;
        for (uint8_t s = 0; s < std::min(samples, max_samples_per_instrument); ++s) {
            std::optional<uint64_t> length =
                object_length(stream, at, "RTSM", sample_length_in_header);
            if (!length) return lists;
            lists.sample(i, NamePlace{at + name_in_object, name_size});
            at += *length;
        }
    }
    return lists;
}

bool detect_real_tracker(const Probe& probe) {
    return probe.is(0, "RTMM ");
}

constexpr std::string_view real_tracker_extensions[] = {"rtm"};

constexpr uint64_t version_in_object = 38;
constexpr uint64_t software_at = object_head_size;
constexpr size_t software_size = 20;
constexpr uint64_t speed_at = object_head_size + 60; // then the tempo

// The saving program's name and the module object's version.
void read_real_tracker_facts(Reader& stream, const ModuleInfo& info, ModuleFacts& facts) {
    uint8_t software[software_size];
    uint16_t version;
    uint8_t counts[2];
    uint16_t positions;
    uint16_t patterns;
    uint8_t timing[2];
    if (stream.read_at(software_at, software, sizeof software) != sizeof software ||
        !stream.seek(version_in_object) || !stream.u16le(version) ||
        stream.read_at(module_counts_at, counts, 2) != 2 || !stream.u16le(positions) ||
        !stream.u16le(patterns) || stream.read_at(speed_at, timing, 2) != 2)
        return;
    facts.tracker = field_text(software, sizeof software);
    facts.format_version = format_text("%X.%02X", version >> 8, version & 0xFF);
    facts.orders = positions;
    facts.patterns = patterns;
    facts.initial_speed = timing[0];
    facts.initial_tempo = timing[1];
    count_used_slots(info.names, facts);
}

} // namespace

extern const Format real_tracker_format = {
    .kind = Kind::real_tracker,
    .id = "real_tracker",
    .descriptor = {.type_name = "Real Tracker",
                   .song_name_offset = name_in_object,
                   .song_name_length = name_size,
                   .names = {.width = name_size}},
    .extensions = real_tracker_extensions,
    .detect = detect_real_tracker,
    .read = read_real_tracker,
    .decode_song = no_song_decoder,
    .read_facts = read_real_tracker_facts,
};

} // namespace sondrix
