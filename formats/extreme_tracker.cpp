// Extreme Tracker modules ("Extreme"). The song name, the sample names and
// the channel and pattern names are length-prefixed strings behind the
// fixed sample headers, so the names and the song message behind them are
// found by walking the strings one by one.
#include "formats/format.h"
#include "formats/module_info.h"
#include "formats/offset32.h"
#include "formats/pascal_strings.h"
#include "formats/reader.h"

namespace sondrix {

namespace {

constexpr uint64_t counts_offset = 9; // channels less one, samples, patterns (2)
constexpr uint8_t channel_bits = 0x1F;
constexpr uint64_t song_length_offset = 13;
constexpr uint64_t sample_headers_offset = 18;
constexpr uint64_t sample_header_size = 17;
constexpr uint8_t message_line_end = 0xCC;
constexpr uint8_t message_blank = 0x81;

// The next string, or false when the file has no length byte left.
bool next_string(Reader& stream, PascalString& string) {
    if (stream.at_end()) return false;
    string = next_pascal_string(stream, LengthPrefix::byte);
    return true;
}

// The song name, the sample names (a string the file lacks leaves its
// sample without a name), then past the channel and pattern names the
// song message.
void read_strings(Reader& stream, FormatDescriptor& d, uint16_t patterns, NameList& names,
                  MessageLocator& locator) {
    PascalString string;
    if (!next_string(stream, string)) return;
    place_song_name(d, string.offset, string.length);

    for (std::optional<NamePlace>& name : names) {
        if (!next_string(stream, string)) return;
        name = counted_name(string.offset, string.length);
    }

    skip_pascal_strings(stream, LengthPrefix::byte, uint32_t{d.channel_count} + patterns);
    uint16_t message_length;
    if (!stream.u16le(message_length)) return;
    locator.length = message_length;
    std::optional<uint32_t> message_at = offset32(stream.tell());
    if (message_length > 0 && message_at) {
        locator.offset = *message_at;
        locator.blank_char = message_blank;
        locator.line_end = message_line_end;
    }
}

} // namespace

NamePlan read_extreme_tracker(Reader& stream, ModuleInfo& info, MessageLocator& locator) {
    FormatDescriptor& d = info.current_descriptor;
    uint8_t channel_byte;
    uint8_t samples;
    uint16_t patterns;
    uint16_t song_length;
    stream.seek(counts_offset);
    if (!stream.u8(channel_byte)) return NameList{};
    d.channel_count = static_cast<uint8_t>((channel_byte & channel_bits) + 1);
    if (!stream.u8(samples)) return NameList{};
    NameList names(samples);
    if (!stream.u16le(patterns)) return names;
    stream.seek(song_length_offset);
    if (stream.u16le(song_length)) d.song_length = static_cast<int16_t>(song_length);

    stream.seek(sample_headers_offset + sample_header_size * samples);
    read_strings(stream, d, patterns, names, locator);
    return names;
}

constexpr std::string_view extreme_tracker_extensions[] = {"xt"};

bool detect_extreme_tracker(const Probe& probe) {
    return probe.is(0, "Extreme");
}

// Who made it, in formats/header_facts.cpp.
void read_extreme_tracker_facts(Reader& stream, const ModuleInfo& info, ModuleFacts& facts);

extern const Format extreme_tracker_format = {
    .kind = Kind::extreme_tracker,
    .id = "extreme_tracker",
    .descriptor = {.type_name = "Extreme Tracker"},
    .extensions = extreme_tracker_extensions,
    .detect = detect_extreme_tracker,
    .read = read_extreme_tracker,
    .decode_song = no_song_decoder,
    .read_facts = read_extreme_tracker_facts,
};

} // namespace sondrix
