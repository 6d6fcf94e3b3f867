// The 31- and 15-sample Amiga modules. The descriptor row gives the names
// (22 bytes each from offset 20, stride 30) and the 20-byte song name; the
// handlers add the song length byte that follows the sample records and,
// for Fasttracker/Taketracker, the channel count of the tag.
#include <cctype>

#include "formats/handlers.h"
#include "formats/module_info.h"
#include "formats/reader.h"

namespace sondrix {

namespace {

constexpr uint64_t song_length_31 = 950; // 20 + 31 * 30
constexpr uint64_t song_length_15 = 470; // 20 + 15 * 30
constexpr uint64_t tag_offset = 1080;

void read_song_length(Reader& stream, ModuleInfo& info, uint64_t offset) {
    uint8_t length;
    stream.seek(offset);
    if (stream.u8(length)) info.current_descriptor.song_length = length;
}

// The decimal prefix of "6CHN", "10CH", "32CH": blanks, a sign, digits.
int leading_number(const uint8_t* text, size_t n) {
    size_t i = 0;
    while (i < n && (text[i] == ' ' || (text[i] >= '\t' && text[i] <= '\r'))) ++i;
    bool negative = false;
    if (i < n && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
    int value = 0;
    for (; i < n && text[i] >= '0' && text[i] <= '9'; ++i) value = value * 10 + (text[i] - '0');
    return negative ? -value : value;
}

} // namespace

NamePlan read_protracker(Reader& stream, ModuleInfo& info, MessageLocator&) {
    read_song_length(stream, info, song_length_31);
    return info.current_descriptor.names;
}

NamePlan read_soundtracker(Reader& stream, ModuleInfo& info, MessageLocator&) {
    read_song_length(stream, info, song_length_15);
    return info.current_descriptor.names;
}

NamePlan read_fasttracker_taketracker(Reader& stream, ModuleInfo& info, MessageLocator&) {
    uint8_t tag[3] = {};
    size_t got = stream.read_at(tag_offset, tag, sizeof tag);
    info.current_descriptor.channel_count = static_cast<uint8_t>(leading_number(tag, got) & 0xFF);
    read_song_length(stream, info, song_length_31);
    return info.current_descriptor.names;
}

} // namespace sondrix
