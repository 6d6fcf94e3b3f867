// MED/OctaMED ("MMD0" to "MMD3"): big-endian structures linked by 4-byte
// file offsets. The file header leads to the song structure (song length,
// channel mode) and to the optional expansion structure (annotation,
// instrument information entries, song name, split channels).
#include <algorithm>

#include "formats/format.h"
#include "formats/med_layout.h"
#include "formats/message.h"
#include "formats/module_info.h"
#include "formats/reader.h"

namespace sondrix {

namespace {

using namespace med_layout;

// Expansion structure.
constexpr uint64_t annotation_at = 12;  // offset, then length
constexpr uint64_t instruments_at = 20; // offset, entry count, entry size
constexpr uint64_t channel_split_at = 36;
constexpr size_t channel_split_size = 4; // one byte per channel pair
constexpr uint8_t split = 0x80;
constexpr uint64_t song_name_at = 44; // offset, then length

constexpr int16_t annotation_line_end = 0xA9;
constexpr uint32_t max_song_name_length = 36;

bool u32be_at(Reader& stream, uint64_t offset, uint32_t& v) {
    return stream.seek(offset) && stream.u32be(v);
}

// Nonzero split bytes take one channel each from the 8-channel mode.
void read_channels(Reader& stream, FormatDescriptor& d, uint64_t expansion) {
    uint8_t splits[channel_split_size] = {};
    stream.read_at(expansion + channel_split_at, splits, sizeof splits);
    if (d.channel_count != 8) return;
    for (uint8_t s : splits)
        if (s & split) --d.channel_count;
}

void read_annotation(Reader& stream, MessageLocator& locator, uint64_t expansion) {
    uint32_t offset = 0;
    uint32_t length = 0;
    if (!u32be_at(stream, expansion + annotation_at, offset) || !stream.u32be(length)) return;
    if (length == 0) return;
    locator.length = length;
    locator.offset = offset;
    locator.line_end = annotation_line_end;
}

// The names begin the instrument information entries; an offset of 0
// means the file has none.
void read_instrument_names(Reader& stream, NameTable& names, uint64_t expansion) {
    uint32_t first = 0;
    uint16_t count = 0;
    uint16_t size = 0;
    if (!u32be_at(stream, expansion + instruments_at, first)) return;
    names.first = first;
    if (stream.u16be(count)) names.count = static_cast<uint8_t>(count & 0xFF);
    if (stream.u16be(size)) names.stride = size;
    if (first == 0) names.count = 0;
}

void read_song_name(Reader& stream, FormatDescriptor& d, uint64_t expansion) {
    uint32_t offset = 0;
    uint32_t length = 0;
    if (!u32be_at(stream, expansion + song_name_at, offset)) return;
    d.song_name_offset = offset;
    if (stream.u32be(length)) d.song_name_length = std::min(length, max_song_name_length);
}

} // namespace

NamePlan read_med(Reader& stream, ModuleInfo& info, MessageLocator& locator) {
    FormatDescriptor& d = info.current_descriptor;
    NameTable names = d.names;
    const SongHeader song = read_song_header(stream);
    if (song.song_length) d.song_length = static_cast<int16_t>(*song.song_length);
    if (song.flags) d.channel_count = (*song.flags & eight_channels) ? 8 : 4;

    uint32_t expansion = 0;
    if (!u32be_at(stream, expansion_at, expansion) || expansion == 0) return names;
    read_annotation(stream, locator, expansion);
    read_instrument_names(stream, names, expansion);
    read_channels(stream, d, expansion);
    read_song_name(stream, d, expansion);
    return names;
}

// The pattern decoders, in the song file beside this one.
std::optional<Song> decode_med_song(Reader& stream, const ModuleInfo& info);

constexpr std::string_view med_extensions[] = {"med", "mmd0", "mmd1", "mmd2", "mmd3"};

bool detect_med(const Probe& probe) {
    return probe.is(0, "MMD");
}

// Who made it, in formats/header_facts.cpp.
void read_med_facts(Reader& stream, const ModuleInfo& info, ModuleFacts& facts);

extern const Format med_format = {
    .kind = Kind::med,
    .id = "med",
    .descriptor = {.type_name = "MED/OctaMED",
                   .song_name_length = 36,
                   .names = {.width = 36},
                   .charset = TextCharset::iso_8859_1},
    .extensions = med_extensions,
    .detect = detect_med,
    .read = read_med,
    .decode_song = decode_med_song,
    .read_facts = read_med_facts,
};

} // namespace sondrix
