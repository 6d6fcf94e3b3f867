// FastTracker 2 (.xm). The names lie in the instrument and sample headers,
// which follow the patterns (version 0x0104) or the file header (0x0102,
// 0x0103). The walk records where each name lies and how many samples each
// instrument has; the name reader shows them grouped.
#include <algorithm>
#include <cstdint>

#include "formats/fasttracker_2_layout.h"
#include "formats/format.h"
#include "formats/module_info.h"
#include "formats/names.h"
#include "formats/reader.h"

namespace sondrix {

namespace {

using namespace fasttracker_2_layout;

constexpr uint16_t max_samples_per_instrument = 16;

// Sample header: sample length (4), 14 further bytes, the name.
constexpr uint64_t sample_name_field = 18;

void skip_patterns(Reader& stream, uint16_t patterns) {
    for (uint16_t p = 0; p < patterns; ++p) {
        uint64_t start = stream.tell();
        uint32_t header_length;
        uint16_t data_size;
        if (!stream.u32le(header_length)) return;
        stream.seek(start + pattern_data_size_field);
        if (!stream.u16le(data_size)) return;
        stream.seek(start + header_length + data_size);
    }
}

} // namespace

// The facts of the file and of one sample, in the facts file beside this one.
void read_fasttracker_2_facts(Reader& stream, const ModuleInfo& info, ModuleFacts& facts);
SampleFacts read_fasttracker_2_sample_facts(Reader& stream, uint64_t header, size_t instrument,
                                            size_t sample);

NamePlan read_fasttracker_2(Reader& stream, ModuleInfo& info, MessageLocator&) {
    FormatDescriptor& d = info.current_descriptor;
    const uint32_t width = d.names.width;
    const Header h = read_header(stream);
    if (h.has_song_length()) d.song_length = static_cast<int16_t>(h.song_length);
    if (h.has_channels()) d.channel_count = static_cast<uint8_t>(h.channels & 0xFF);
    if (h.version < oldest_version || h.version > packed_patterns_version) {
        report_unsupported_version(info);
        return GroupedNames{};
    }

    stream.seek(header_size_base + h.header_size);
    if (h.version == packed_patterns_version) skip_patterns(stream, h.patterns);

    GroupedNames lists(h.instruments);
    for (size_t i = 0; i < lists.instruments().size(); ++i) {
        uint64_t start = stream.tell();
        lists.instrument(i, NamePlace{start + instrument_name_field, width});
        uint32_t header_size = 0;
        uint16_t sample_count = 0;
        uint32_t sample_header_size = 0;
        if (!stream.u32le(header_size)) {
            // Cut off here: the instruments left lie past the end.
            stream.seek(std::max(start, stream.size()));
            continue;
        }
        stream.seek(start + sample_count_field);
        stream.u16le(sample_count);
        // More than 16 is no real instrument: listed without samples.
        if (sample_count > max_samples_per_instrument) sample_count = 0;
        if (sample_count != 0) stream.u32le(sample_header_size);
        stream.seek(start + header_size);

        uint64_t sample_data = 0;
        for (uint16_t s = 0; s < sample_count; ++s) {
            uint64_t sample_start = stream.tell();
            uint32_t sample_length = 0;
            stream.u32le(sample_length);
            lists.sample(i, NamePlace{sample_start + sample_name_field, width});
            if (info.facts_wanted)
                info.facts.samples.push_back(
                    read_fasttracker_2_sample_facts(stream, sample_start, i, s));
            sample_data += sample_length;
            stream.seek(sample_start + sample_header_size);
        }
        if (h.version == packed_patterns_version) stream.seek(stream.tell() + sample_data);
    }
    return lists;
}

// The pattern decoders, in the song file beside this one.
std::optional<Song> decode_fasttracker_2_song(Reader& stream, const ModuleInfo& info);

constexpr std::string_view fasttracker_2_extensions[] = {"xm"};

bool detect_fasttracker_2(const Probe& probe) {
    return probe.is(0, "Extended Module:");
}

extern const Format fasttracker_2_format = {
    .kind = Kind::fasttracker_2,
    .id = "fasttracker_2",
    .descriptor = {.type_name = "Fasttracker 2",
                   .song_name_offset = 17,
                   .song_name_length = 20,
                   .names = {.width = 22}},
    .extensions = fasttracker_2_extensions,
    .detect = detect_fasttracker_2,
    .read = read_fasttracker_2,
    .decode_song = decode_fasttracker_2_song,
    .read_facts = read_fasttracker_2_facts,
};

} // namespace sondrix
