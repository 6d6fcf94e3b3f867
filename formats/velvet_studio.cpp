// Velvet Studio ("AMShdr"): every name is a length byte and its characters,
// and instruments carry envelopes of variable size, so the whole instrument
// section is walked to reach the names and the song description behind it.
#include "formats/format.h"
#include "formats/message.h"
#include "formats/module_info.h"
#include "formats/offset32.h"
#include "formats/pascal_strings.h"
#include "formats/reader.h"

namespace sondrix {

namespace {

constexpr uint64_t song_name_length_at = 7; // the name itself begins at 8
constexpr uint64_t version_size = 2;

// The 13 bytes after the version.
constexpr size_t header_size = 13;
constexpr size_t instrument_count_at = 0;
constexpr size_t position_count_at = 3; // 2 bytes
constexpr size_t channel_count_at = 8;

constexpr uint64_t note_map_size = 120;
constexpr int envelope_count = 3;
constexpr size_t envelope_head_size = 5; // the fifth byte counts the points
constexpr uint64_t envelope_point_size = 3;
constexpr uint64_t instrument_tail_size = 5;
constexpr uint64_t sample_header_rest = 16; // after the 4-byte length, when it is not 0

constexpr uint32_t channel_name_count = 32;

// The song description head: packed size (counting the head), unpacked
// length, and three bytes of which the third says how it is packed.
constexpr uint32_t description_head_size = 11;
constexpr uint8_t packed_with_runs = 1;
constexpr uint8_t description_line_width = 73;

void skip_envelopes(Reader& stream) {
    for (int e = 0; e < envelope_count; ++e) {
        uint8_t head[envelope_head_size] = {};
        stream.read(head, sizeof head);
        stream.skip(envelope_point_size * head[envelope_head_size - 1]);
    }
}

void read_samples(Reader& stream, GroupedNames& lists, size_t instrument, uint8_t samples) {
    for (uint8_t s = 0; s < samples; ++s) {
        PascalString name = next_pascal_string(stream, LengthPrefix::byte);
        lists.sample(instrument, counted_name(name.offset, name.length));
        uint32_t length = 0;
        stream.u32le(length);
        if (length != 0) stream.skip(sample_header_rest);
    }
}

void read_description_head(Reader& stream, MessageLocator& locator) {
    uint8_t head[description_head_size];
    if (!stream.read_exact(head, sizeof head)) return; // the file ends before it
    uint32_t stored = get_u32le(head);
    locator.packed_size = stored > description_head_size ? stored - description_head_size : 0;
    locator.length = get_u32le(head + 4);
    if (head[10] == packed_with_runs) locator.packed = message_packing::runs;
    locator.offset = offset32(stream.tell()).value_or(0);
}

} // namespace

NamePlan read_velvet_studio(Reader& stream, ModuleInfo& info, MessageLocator& locator) {
    FormatDescriptor& d = info.current_descriptor;
    stream.seek(song_name_length_at);
    PascalString song_name = next_pascal_string(stream, LengthPrefix::byte);
    d.song_name_length = (d.song_name_length & ~0xFFu) | song_name.length;
    stream.skip(version_size);

    uint8_t header[header_size] = {};
    stream.read(header, sizeof header);
    d.song_length = static_cast<int16_t>(get_u16le(header + position_count_at));
    d.channel_count = header[channel_count_at];

    GroupedNames lists(header[instrument_count_at]);
    for (size_t i = 0; i < lists.instruments().size(); ++i) {
        PascalString name = next_pascal_string(stream, LengthPrefix::byte);
        lists.instrument(i, counted_name(name.offset, name.length));
        uint8_t samples = 0;
        stream.u8(samples);
        if (samples == 0) continue;
        stream.skip(note_map_size);
        skip_envelopes(stream);
        stream.skip(instrument_tail_size);
        read_samples(stream, lists, i, samples);
    }

    locator.line_width = description_line_width;
    skip_pascal_strings(stream, LengthPrefix::byte, 1); // composer
    skip_pascal_strings(stream, LengthPrefix::byte, channel_name_count);
    read_description_head(stream, locator);
    return lists;
}

constexpr std::string_view velvet_studio_extensions[] = {"ams"};

bool detect_velvet_studio(const Probe& probe) {
    return probe.is(0, "AMShdr");
}

// Who made it, in formats/header_facts.cpp.
void read_velvet_studio_facts(Reader& stream, const ModuleInfo& info, ModuleFacts& facts);

extern const Format velvet_studio_format = {
    .kind = Kind::velvet_studio,
    .id = "velvet_studio",
    .descriptor = {.type_name = "Velvet Studio", .song_name_offset = 8},
    .extensions = velvet_studio_extensions,
    .detect = detect_velvet_studio,
    .read = read_velvet_studio,
    .decode_song = no_song_decoder,
    .read_facts = read_velvet_studio_facts,
};

} // namespace sondrix
