// X-Tracker songs: little-endian chunks from offset 66, after the header
// that holds the 30-byte song name at 13. Each sample record starts with
// its name's length byte and the name.
#include <algorithm>

#include "formats/chunks.h"
#include "formats/format.h"
#include "formats/module_info.h"
#include "formats/offset32.h"
#include "formats/reader.h"

namespace sondrix {

namespace {

constexpr ChunkLayout xtracker_chunks{66, 4, false};
constexpr uint64_t sample_record_tail = 30; // bytes after each name
constexpr uint64_t channels_at = 2;         // in "PATT"
constexpr int sequence_head = 4;            // "SEQU" bytes before the orders

// Zero bytes show as blanks; lines wrap at 40 characters.
constexpr int16_t message_line_end = 0;
constexpr uint8_t message_blank = 0;
constexpr uint8_t message_width = 40;

// A record cut off by the end of the file lists its sample without a name.
void read_sample_names(Reader& stream, NameList& names) {
    uint8_t count;
    if (!stream.u8(count)) return;
    names.assign(count, std::nullopt);
    for (std::optional<NamePlace>& name : names) {
        uint8_t length;
        if (!stream.u8(length)) return;
        name = NamePlace{stream.tell(), length};
        stream.skip(length + sample_record_tail);
    }
}

// The text is the data after its first byte, cut at the end of the file
// (zero bytes would otherwise stand in for the missing text, as blanks).
void locate_message(const Chunk& chunk, uint64_t file_size, MessageLocator& locator) {
    uint64_t start = chunk.data_start + 1;
    std::optional<uint32_t> at = offset32(start);
    if (chunk.length <= 1 || start >= file_size || !at) return;
    locator.offset = *at;
    locator.length = static_cast<uint32_t>(std::min<uint64_t>(chunk.length - 1, file_size - start));
    locator.line_end = message_line_end;
    locator.blank_char = message_blank;
    locator.line_width = message_width;
}

} // namespace

NamePlan read_xtracker(Reader& stream, ModuleInfo& info, MessageLocator& locator) {
    FormatDescriptor& d = info.current_descriptor;
    NameList names;
    walk_chunks(stream, xtracker_chunks, [&](const Chunk& chunk) {
        if (chunk.is("ENDE")) return ChunkStep::stop;
        if (chunk.is("CMSG")) {
            locate_message(chunk, stream.size(), locator);
        } else if (chunk.is("SMPI")) {
            read_sample_names(stream, names);
        } else if (chunk.is("SEQU")) {
            d.song_length = static_cast<int16_t>((chunk.length & 0xFFFF) - sequence_head);
        } else if (chunk.is("PATT")) {
            uint8_t channels;
            stream.skip(channels_at);
            if (stream.u8(channels)) d.channel_count = channels;
        }
        return ChunkStep::next;
    });
    return names;
}

constexpr std::string_view x_tracker_extensions[] = {"dmf"};

bool detect_x_tracker(const Probe& probe) {
    return probe.is(0, "DDMF");
}

// Who made it, in formats/header_facts.cpp.
void read_x_tracker_facts(Reader& stream, const ModuleInfo& info, ModuleFacts& facts);

extern const Format x_tracker_format = {
    .kind = Kind::x_tracker,
    .id = "x_tracker",
    .descriptor = {.type_name = "X-Tracker", .song_name_offset = 13, .song_name_length = 30},
    .extensions = x_tracker_extensions,
    .detect = detect_x_tracker,
    .read = read_xtracker,
    .decode_song = no_song_decoder,
    .read_facts = read_x_tracker_facts,
};

} // namespace sondrix
