// Farandole Composer modules ("FAR\xFE"). The song text in the header has
// a variable length, so the order list and song length behind it move with
// it; the sample records come after the patterns, each only when the sample
// map says the sample is present.
#include <algorithm>

#include "formats/farandole_layout.h"
#include "formats/format.h"
#include "formats/module_info.h"
#include "formats/reader.h"

namespace sondrix {

namespace {

using namespace farandole_layout;

constexpr size_t sample_slots = 64;
constexpr uint64_t sample_name_size = 32;
constexpr uint64_t sample_header_after_length = 12; // rest of the 48-byte header

} // namespace

NamePlan read_farandole(Reader& stream, ModuleInfo& info, MessageLocator& locator) {
    FormatDescriptor& d = info.current_descriptor;
    uint16_t header_length = 0;
    stream.seek(header_length_offset);
    stream.u16le(header_length);

    uint8_t flags[channel_flag_count];
    stream.seek(channel_flags_offset);
    if (stream.read_exact(flags, sizeof flags))
        d.channel_count = static_cast<uint8_t>(
            std::count_if(flags, flags + channel_flag_count, [](uint8_t f) { return f != 0; }));

    uint16_t text_length;
    stream.seek(song_text_length_offset);
    if (!stream.u16le(text_length)) return NameList{};
    locator.length = text_length;
    if (text_length > 0) locator.offset = song_text_offset;

    uint8_t song_length;
    stream.seek(song_text_offset + text_length + song_length_after_text);
    if (stream.u8(song_length)) d.song_length = song_length;

    uint32_t patterns_size = 0;
    stream.seek(song_text_offset + text_length + pattern_lengths_after_text);
    for (size_t i = 0; i < pattern_length_count; ++i) {
        uint16_t length;
        if (!stream.u16le(length)) break;
        patterns_size += length;
    }

    // Bit n mod 8 of byte n div 8 is set when sample n is there; bytes the
    // file lacks say no sample.
    uint8_t sample_map[sample_slots / 8] = {};
    stream.seek(uint64_t{header_length} + patterns_size);
    stream.read(sample_map, sizeof sample_map);

    // Up to the last sample present; those absent before it have no name.
    NameList names;
    for (size_t n = 0; n < sample_slots; ++n) {
        if ((sample_map[n / 8] >> (n % 8) & 1) == 0) continue;
        names.resize(n + 1);
        names[n] = NamePlace{stream.tell(), d.names.width};
        uint32_t sample_length = 0;
        stream.skip(sample_name_size);
        stream.u32le(sample_length);
        stream.skip(uint64_t{sample_length} + sample_header_after_length);
    }
    return names;
}

// The pattern decoders, in the song file beside this one.
std::optional<Song> decode_farandole_song(Reader& stream, const ModuleInfo& info);

constexpr std::string_view farandole_extensions[] = {"far"};

bool detect_farandole(const Probe& probe) {
    return probe.is(0, "FAR\xFE");
}

// Who made it, in formats/header_facts.cpp.
void read_farandole_facts(Reader& stream, const ModuleInfo& info, ModuleFacts& facts);

extern const Format farandole_format = {
    .kind = Kind::farandole,
    .id = "farandole",
    .descriptor = {.type_name = "Farandole Composer",
                   .song_name_offset = 4,
                   .song_name_length = 40,
                   .names = {.width = 32}},
    .extensions = farandole_extensions,
    .detect = detect_farandole,
    .read = read_farandole,
    .decode_song = decode_farandole_song,
    .read_facts = read_farandole_facts,
};

} // namespace sondrix
