// The older Epic MegaGames MASI modules ("PSM\xFE", ProTracker Studio 16):
// a header of 146 bytes that points to the order list, the channel pans,
// the patterns, the sample headers and the song comment, each of the first
// four behind a tag of its own.
#include <algorithm>
#include <optional>

#include "formats/format.h"
#include "formats/module_info.h"
#include "formats/order_list.h"
#include "formats/song_decoders.h"

namespace sondrix {

namespace {

// The song name fills offsets 4 to 62 (59 bytes), so this byte stands directly behind it;
// detection insists on it.
constexpr uint64_t line_end_offset = 63;
constexpr uint8_t line_end = 0x1A;
constexpr uint64_t song_type_offset = 64; // song type, format version, pattern version
constexpr uint64_t speed_offset = 67;     // speed, tempo
// Six 16-bit counts lie at 70 to 81 and five 32-bit offsets at 82 to 101, all little-endian.
constexpr uint64_t counts_offset = 70;
constexpr uint32_t song_name_width = 59;
constexpr uint8_t most_channels = 32;

constexpr uint64_t sample_header_size = 64;
constexpr uint64_t sample_name_in_header = 13;
constexpr uint32_t sample_name_width = 24;
constexpr uint64_t sample_number_in_header = 45;
constexpr uint16_t most_samples = 4000;

// From offset 70: counts, then the offsets of the parts.
struct Psm16Tables {
    uint16_t song_length = 0;
    uint16_t orders = 0;
    uint16_t patterns = 0;
    uint16_t samples = 0;
    uint16_t channels_played = 0;
    uint16_t channels_kept = 0;
    uint32_t order_offset = 0;
    uint32_t pan_offset = 0;
    uint32_t pattern_offset = 0;
    uint32_t sample_offset = 0;
    uint32_t comment_offset = 0;

    // Takes the larger of the two counts, so 6 played and 8 kept give 8, and caps it at
    // max_channels before narrowing to a byte.
    uint8_t channel_count() const {
        return static_cast<uint8_t>(
            std::min<uint16_t>(std::max(channels_played, channels_kept), max_channels));
    }
};

// The reads must stay in the order the fields lie in the file, since each starts where the last
// one stopped. The first that fails ends the chain, and the caller gets nothing rather than a
// half-filled table.
std::optional<Psm16Tables> read_tables(Reader& stream) {
    Psm16Tables t;
    stream.seek(counts_offset);
    if (stream.u16le(t.song_length) && stream.u16le(t.orders) && stream.u16le(t.patterns) &&
        stream.u16le(t.samples) && stream.u16le(t.channels_played) &&
        stream.u16le(t.channels_kept) && stream.u32le(t.order_offset) &&
        stream.u32le(t.pan_offset) && stream.u32le(t.pattern_offset) &&
        stream.u32le(t.sample_offset) && stream.u32le(t.comment_offset))
        return t;
    return std::nullopt;
}

// The order list, the patterns and the sample headers each follow their
// tag; a part whose tag is missing is not there.
constexpr uint64_t tag_size = 4;
// An offset points behind its tag, so the tag is sought four bytes earlier; the comparison with
// tag_size comes first to keep that subtraction from wrapping. On success the stream stands
// exactly at offset, and callers read the order list from there without seeking again.
bool tagged(Reader& stream, uint32_t offset, const char* tag) {
    char found[tag_size];
    return offset > tag_size && stream.seek(offset - tag_size) &&
           stream.read_exact(found, sizeof found) && std::equal(found, found + tag_size, tag);
}

bool detect_epic_psm16(const Probe& probe) {
    constexpr uint8_t known_versions[] = {0x10, 0x01};
    constexpr uint8_t song_type_unknown_bits = 3;
    // The 82 bytes asked for here cover every later access, the last being the kept channel count
    // at 80 and 81, which is read through the bare head pointer.
    if (!probe.is(0, "PSM\xFE") || !probe.has(counts_offset + 12)) return false;
    const uint8_t version = probe.at(song_type_offset + 1);
    const uint16_t played = get_u16le(probe.head() + counts_offset + 8);
    const uint16_t kept = get_u16le(probe.head() + counts_offset + 10);
    // The song type must have its two low bits clear: 0x04 passes, 0x01 does not. Either channel
    // count may be zero, but not both.
    return probe.at(line_end_offset) == line_end &&
           std::find(std::begin(known_versions), std::end(known_versions), version) !=
               std::end(known_versions) &&
           probe.at(song_type_offset + 2) == 0 &&
           (probe.at(song_type_offset) & song_type_unknown_bits) == 0 && played <= most_channels &&
           kept <= most_channels && std::max(played, kept) > 0;
}

NamePlan read_epic_psm16(Reader& stream, ModuleInfo& info, MessageLocator& locator) {
    FormatDescriptor& d = info.current_descriptor;
    std::optional<Psm16Tables> t = read_tables(stream);
    if (!t) return NameList{};
    d.channel_count = t->channel_count();
    if (tagged(stream, t->order_offset, "PORD")) d.song_length = count_orders(stream, t->orders);

    uint16_t comment_length = 0;
    // The comment has no tag; it begins with its own 16-bit length. With a zero offset or length
    // the locator is left as it came.
    if (t->comment_offset != 0 && stream.seek(t->comment_offset) && stream.u16le(comment_length) &&
        comment_length > 0) {
        locator.offset = t->comment_offset + 2;
        locator.length = comment_length;
    }

    // Samples are numbered from 1 in their headers; the first header of a
    // number counts.
    NameList names;
    if (!tagged(stream, t->sample_offset, "PSAH")) return names;
    for (uint16_t i = 0; i < t->samples; ++i) {
        const uint64_t at = t->sample_offset + i * sample_header_size;
        uint16_t number = 0;
        stream.seek(at + sample_number_in_header);
        // Only whole headers count.
        if (at + sample_header_size > stream.size() || !stream.u16le(number)) break;
        // Zero has to go before the subtraction below makes an index of it, and the upper bound
        // keeps a stray number from growing the list past 3999 names.
        if (number == 0 || number >= most_samples) continue;
        // Headers may come in any order and leave gaps: a first header numbered 5 makes five
        // places, of which only the last is filled.
        if (names.size() < number) names.resize(number);
        if (!names[number - 1u])
            names[number - 1u] = NamePlace{at + sample_name_in_header, sample_name_width};
    }
    return names;
}

// A row entry's first byte: the channel and what follows it.
constexpr uint8_t has_note = 0x80; // note and sample
constexpr uint8_t has_volume = 0x40;
constexpr uint8_t has_effect = 0x20;

constexpr TimingCommand psm16_timing[] = {
    {0x32, TimingRole::position_jump}, {0x33, TimingRole::pattern_break},
    {0x34, TimingRole::pattern_loop},  {0x35, TimingRole::row_delay},
    {0x3C, TimingRole::speed},         {0x3D, TimingRole::tempo},
};

// Only timing effects are kept, but the other fields must still be stepped over or the next entry
// would be read from the wrong byte. An entry starting with 0xE3 is for channel 3 and has five
// more bytes: note and sample, volume, command and parameter. The callback returns false as soon
// as a field runs past the data.
Pattern read_pattern(PackedData& data, uint8_t rows, Song& song) {
    constexpr uint8_t sample_offset_effect = 0x28; // two bytes more
    Pattern p;
    p.rows = rows;
    read_packed_rows(data, p, song, [&](uint8_t what, uint16_t row) {
        size_t channel = what & 0x1F;
        if ((what & has_note) != 0 && !data.skip(2)) return false;
        if ((what & has_volume) != 0 && !data.skip(1)) return false;
        if ((what & has_effect) == 0) return true;
        uint8_t command;
        uint8_t param;
        if (!data.next(command) || !data.next(param)) return false;
        if (command == sample_offset_effect) return data.skip(2);
        add_timing_command(p, row, channel, psm16_timing, command, param);
        return true;
    });
    return p;
}

std::optional<Song> decode_epic_psm16_song(Reader& stream, const ModuleInfo&) {
    Song song;
    std::optional<Psm16Tables> t = read_tables(stream);
    if (!t || !read_speed_and_tempo(stream, speed_offset, song)) {
        song.cut = true;
        return song;
    }
    // The orders have to be in the song before played_patterns looks at it below.
    if (tagged(stream, t->order_offset, "PORD")) read_marked_orders(stream, t->orders, song);

    if (!tagged(stream, t->pattern_offset, "PPAT")) return song;
    // Each pattern: its size (counting its 4-byte head), rows, channels,
    // the rows, padded to 16 bytes.
    constexpr uint64_t head_size = 4;
    constexpr uint64_t padding = 16;
    std::vector<bool> played = played_patterns(song, t->patterns);
    // Sized up front so that each pattern keeps its number; those skipped or not reached stay as
    // default patterns.
    song.patterns.resize(t->patterns);
    uint64_t at = t->pattern_offset;
    for (uint16_t n = 0; n < t->patterns; ++n) {
        uint16_t size = 0;
        uint8_t rows = 0;
        stream.seek(at);
        if (!stream.u16le(size) || !stream.u8(rows)) {
            song.cut = true;
            break;
        }
        // A size below the head's own would make the subtraction below meaningless, and a size of
        // 0 would never move on. Stepping over the head alone keeps the walk advancing.
        if (size < head_size) {
            at += head_size;
            continue;
        }
        // Rounds up to whole blocks of 16: a size of 50 takes 64 bytes, and 64 stays 64. The data
        // handed on is 60 bytes in both cases, padding included.
        const uint64_t stored = (size + padding - 1) / padding * padding;
        if (played[n] && rows != 0) {
            PackedData data(stream, at + head_size, static_cast<size_t>(stored - head_size));
            song.patterns[n] = read_pattern(data, rows, song);
        }
        // Unplayed and empty patterns are stepped over as well, because a pattern's place is known
        // only from the sizes of those before it.
        at += stored;
    }
    return song;
}

constexpr std::string_view epic_psm16_extensions[] = {"psm"};

} // namespace

extern const Format epic_psm16_format = {
    .kind = Kind::epic_psm16,
    .id = "epic_psm16",
    .descriptor = {.type_name = "Epic MegaGames PSM16",
                   .song_name_offset = 4,
                   .song_name_length = song_name_width,
                   .names = {.width = sample_name_width}},
    .extensions = epic_psm16_extensions,
    .detect = detect_epic_psm16,
    .read = read_epic_psm16,
    .decode_song = decode_epic_psm16_song,
};

} // namespace sondrix
