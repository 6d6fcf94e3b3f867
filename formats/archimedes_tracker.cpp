// Archimedes Tracker modules ("MUSX"): chunks of a 4-letter id and a
// little-endian length. "MNAM" holds the 32-byte song name, "MVOX" the
// channel count, "MLEN" the song length, and each "SAMP" a sample whose
// first field, "SNAM", is its name behind the name's length.
#include <algorithm>
#include <cstring>

#include "formats/chunks.h"
#include "formats/format.h"
#include "formats/module_info.h"
#include "formats/reader.h"

namespace sondrix {

namespace {

constexpr uint64_t first_chunk = 8;
constexpr uint32_t song_name_size = 32;
constexpr uint32_t max_sample_name = 32;
constexpr size_t max_samples = 36;
constexpr uint32_t max_channels = 8;
constexpr uint32_t max_length = 0xFF;

NamePlan read_archimedes(Reader& stream, ModuleInfo& info, MessageLocator&) {
    FormatDescriptor& d = info.current_descriptor;
    NameList names;
    walk_chunks(stream, {first_chunk, 4, false}, [&](const Chunk& chunk) {
        uint32_t value;
        if (chunk.is("MNAM")) {
            place_song_name(d, chunk.data_start, std::min(chunk.length, song_name_size));
        } else if (chunk.is("MVOX") && stream.u32le(value)) {
            d.channel_count = static_cast<uint8_t>(std::min(value, max_channels));
        } else if (chunk.is("MLEN") && stream.u32le(value)) {
            d.song_length = static_cast<int16_t>(std::min(value, max_length));
        } else if (chunk.is("SAMP") && names.size() < max_samples) {
            char id[4];
            uint32_t length = 0;
            bool named = stream.read_exact(id, sizeof id) && std::memcmp(id, "SNAM", 4) == 0 &&
                         stream.u32le(length);
            names.push_back(
                named ? std::optional(NamePlace{stream.tell(), std::min(length, max_sample_name)})
                      : std::nullopt);
        }
        return ChunkStep::next;
    });
    return names;
}

bool detect_archimedes(const Probe& probe) {
    return probe.is(0, "MUSX");
}

constexpr std::string_view archimedes_extensions[] = {"arch", "musx"};

} // namespace

extern const Format archimedes_tracker_format = {
    .kind = Kind::archimedes_tracker,
    .id = "archimedes_tracker",
    .descriptor = {.type_name = "Archimedes Tracker", .names = {.width = max_sample_name}},
    .extensions = archimedes_extensions,
    .detect = detect_archimedes,
    .read = read_archimedes,
    .decode_song = no_song_decoder,
};

} // namespace sondrix
