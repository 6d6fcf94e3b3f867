// SBStudio 2 songs: little-endian chunks from offset 8. A sample is an
// "SND " chunk followed by its "SNNA" (name) and "SNIN" (information)
// chunks in either order; its name is recorded once both have been seen,
// at the sample's number among 99 slots.
#include <algorithm>

#include "formats/chunks.h"
#include "formats/format.h"
#include "formats/module_info.h"
#include "formats/reader.h"

namespace sondrix {

namespace {

constexpr ChunkLayout sbstudio_chunks{8, 4, false};
constexpr uint32_t sample_slots = 99; // sample numbers 0 to 98
constexpr uint64_t channels_at = 4;   // in "SOIN"
constexpr uint32_t order_entry_size = 2;

// The chunks of the sample being read.
struct SampleChunks {
    int seen = 0; // "SNNA" and "SNIN" chunks; 3 once recorded
    uint64_t name_offset = 0;
    uint32_t name_length = 0;
    uint32_t number = sample_slots; // none yet
};

} // namespace

NamePlan read_sbstudio(Reader& stream, ModuleInfo& info, MessageLocator&) {
    FormatDescriptor& d = info.current_descriptor;
    NameList names(sample_slots);
    size_t listed = 0; // up to the highest sample number seen
    SampleChunks sample;
    walk_chunks(stream, sbstudio_chunks, [&](const Chunk& chunk) {
        if (chunk.is("END ")) return ChunkStep::stop;
        if (chunk.is("SONA")) {
            place_song_name(d, chunk.data_start, chunk.length);
        } else if (chunk.is("SOOR")) {
            d.song_length = static_cast<int16_t>(chunk.length / order_entry_size);
        } else if (chunk.is("SOIN")) {
            uint8_t channels;
            stream.skip(channels_at);
            if (stream.u8(channels)) d.channel_count = channels;
        } else if (chunk.is("SND ")) {
            sample = SampleChunks{};
        } else if (chunk.is("SNNA")) {
            sample.name_offset = chunk.data_start;
            sample.name_length = chunk.length;
            ++sample.seen;
        } else if (chunk.is("SNIN")) {
            uint16_t number;
            sample.number = stream.u16le(number) ? number : sample_slots;
            // Numbers past the slots name nothing and count for nothing.
            if (sample.number < sample_slots) listed = std::max<size_t>(listed, sample.number + 1);
            ++sample.seen;
        }
        if (sample.seen == 2) {
            if (sample.number < sample_slots)
                names[sample.number] = counted_name(sample.name_offset, sample.name_length);
            sample.seen = 3;
        }
        return ChunkStep::next;
    });
    names.resize(listed);
    return names;
}

constexpr std::string_view sbstudio_2_extensions[] = {"pac", "sb2"};

bool detect_sbstudio_2(const Probe& probe) {
    return probe.is(0, "PACG");
}

extern const Format sbstudio_2_format = {
    .kind = Kind::sbstudio_2,
    .id = "sbstudio_2",
    .descriptor = {.type_name = "SBStudio 2"},
    .extensions = sbstudio_2_extensions,
    .detect = detect_sbstudio_2,
    .read = read_sbstudio,
    .decode_song = no_song_decoder,
};

} // namespace sondrix
