// MikMod ("UN01", "UN02", "UN05"): names are stored with a 2-byte length in
// front, so the handler walks from name to name. Versions 1 and 2 have one
// plain list; version 5 has instruments that own samples, shown grouped.
#include "formats/format.h"
#include "formats/message.h"
#include "formats/module_info.h"
#include "formats/offset32.h"
#include "formats/pascal_strings.h"
#include "formats/reader.h"

namespace sondrix {

namespace {

// Header from offset 3: version character, channel count, then five
// 2-byte values.
constexpr uint64_t header_at = 3;
constexpr size_t header_size = 12;
constexpr size_t version_at = 0;
constexpr size_t channel_count_at = 1;
constexpr size_t song_length_at = 2;
constexpr size_t entry_count_at = 8;       // versions 1 and 2
constexpr size_t instrument_count_at = 10; // version 5

// Where the song name's characters begin; its 2-byte length stands before.
constexpr uint32_t song_name_at_v5 = 308;

constexpr uint64_t entry_head_size = 18;       // versions 1 and 2, before the name
constexpr uint64_t instrument_head_size = 208; // after the sample count byte
constexpr uint64_t sample_head_size = 19;

uint8_t low_byte(uint16_t v) {
    return static_cast<uint8_t>(v & 0xFF);
}

// Versions 1 and 2: the named entries, each behind an 18-byte head.
NameList read_entries(Reader& stream, uint8_t count) {
    NameList names(count);
    for (std::optional<NamePlace>& name : names) {
        stream.skip(entry_head_size);
        PascalString entry = next_pascal_string(stream, LengthPrefix::word_le);
        name = counted_name(entry.offset, entry.length);
    }
    return names;
}

GroupedNames read_instruments(Reader& stream, uint8_t count) {
    GroupedNames lists(count);
    for (size_t i = 0; i < count; ++i) {
        uint8_t samples = 0;
        stream.u8(samples);
        stream.skip(instrument_head_size);
        PascalString name = next_pascal_string(stream, LengthPrefix::word_le);
        lists.instrument(i, counted_name(name.offset, name.length));
        for (uint8_t s = 0; s < samples; ++s) {
            stream.skip(sample_head_size);
            PascalString sample = next_pascal_string(stream, LengthPrefix::word_le);
            lists.sample(i, counted_name(sample.offset, sample.length));
        }
    }
    return lists;
}

} // namespace

NamePlan read_mikmod(Reader& stream, ModuleInfo& info, MessageLocator& locator) {
    FormatDescriptor& d = info.current_descriptor;
    uint8_t header[header_size] = {};
    stream.read_at(header_at, header, sizeof header);
    const bool version_5 = header[version_at] == '5';
    const bool has_comment = header[version_at] != '1';
    d.channel_count = header[channel_count_at];
    d.song_length = static_cast<int16_t>(get_u16le(header + song_length_at));
    const uint8_t count =
        low_byte(get_u16le(header + (version_5 ? instrument_count_at : entry_count_at)));
    if (version_5) d.song_name_offset = song_name_at_v5;

    // The song name, then one more string that is not shown.
    stream.seek(d.song_name_offset - 2);
    d.song_name_length = next_pascal_string(stream, LengthPrefix::word_le).length;
    skip_pascal_strings(stream, LengthPrefix::word_le, 1);

    if (has_comment) {
        PascalString comment = next_pascal_string(stream, LengthPrefix::word_le);
        if (comment.length > 0) {
            locator.length = comment.length;
            locator.offset = offset32(comment.offset).value_or(0);
        }
    }

    if (version_5) return read_instruments(stream, count);
    return read_entries(stream, count);
}

constexpr std::string_view mikmod_extensions[] = {"uni"};

bool detect_mikmod(const Probe& probe) {
    return probe.is(0, "UN01") || probe.is(0, "UN02") || probe.is(0, "UN05");
}

extern const Format mikmod_format = {
    .kind = Kind::mikmod,
    .id = "mikmod",
    .descriptor = {.type_name = "MikMod", .song_name_offset = 305},
    .extensions = mikmod_extensions,
    .detect = detect_mikmod,
    .read = read_mikmod,
    .decode_song = no_song_decoder,
};

} // namespace sondrix
