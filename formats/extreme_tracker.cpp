// Extreme Tracker modules ("Extreme"). The song name, the sample names and
// the channel and pattern names are length-prefixed strings behind the
// fixed sample headers, so the names and the song message behind them are
// found by walking the strings one by one.
#include "formats/handlers.h"
#include "formats/module_info.h"
#include "formats/names.h"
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

// The reader takes 32-bit offsets; a string past them lies past any file.
uint32_t name_offset(const PascalString& s) {
    return s.offset <= UINT32_MAX ? static_cast<uint32_t>(s.offset) : 0;
}

} // namespace

void read_extreme_tracker(Reader& stream, ModuleInfo& info, MessageLocator& locator) {
    FormatDescriptor& d = info.current_descriptor;
    uint8_t channel_byte;
    uint8_t samples;
    uint16_t patterns;
    uint16_t song_length;
    stream.seek(counts_offset);
    if (!stream.u8(channel_byte)) return;
    d.channel_count = static_cast<uint8_t>((channel_byte & channel_bits) + 1);
    if (!stream.u8(samples)) return;
    d.name_count = samples;
    if (!stream.u16le(patterns)) return;
    stream.seek(song_length_offset);
    if (stream.u16le(song_length)) d.song_length = static_cast<int16_t>(song_length);

    PascalString string;
    stream.seek(sample_headers_offset + sample_header_size * samples);
    if (!next_string(stream, string)) return;
    d.song_name_offset = name_offset(string);
    d.song_name_length = string.length;

    alloc_byte_table(info.name_lengths, samples);
    alloc_offset_table(info.name_offsets, samples);
    for (uint32_t i = 0; i < samples; ++i) {
        if (!next_string(stream, string)) return;
        set_entry(info.name_lengths, i, table_length(string.length));
        set_entry(info.name_offsets, i, name_offset(string));
    }

    skip_pascal_strings(stream, LengthPrefix::byte, uint32_t{d.channel_count} + patterns);
    uint16_t message_length;
    if (!stream.u16le(message_length)) return;
    locator.length = message_length;
    if (message_length > 0 && stream.tell() <= UINT32_MAX) {
        locator.offset = static_cast<uint32_t>(stream.tell());
        locator.blank_char = message_blank;
        locator.line_end = message_line_end;
    }
}

} // namespace sondrix
