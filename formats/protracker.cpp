// The 31- and 15-sample Amiga modules. The descriptor row gives the names
// (22 bytes each from offset 20, stride 30) and the 20-byte song name; the
// handlers add the song length byte that follows the sample records and
// the channel count of the tag.
#include <cctype>

#include "formats/amiga_tags.h"
#include "formats/format.h"
#include "formats/module_info.h"
#include "formats/protracker_layout.h"
#include "formats/reader.h"

namespace sondrix {

namespace {

using namespace protracker_layout;

// The seek is absolute, so callers may read the tag before or after. When the byte cannot be read,
// song_length keeps the value it had.
void read_song_length(Reader& stream, ModuleInfo& info, uint64_t offset) {
    uint8_t length;
    stream.seek(offset);
    if (stream.u8(length)) info.current_descriptor.song_length = length;
}

// The decimal prefix of "6CHN", "10CH", "32CH": blanks, a sign, digits.
int leading_number(const uint8_t* text, size_t n) {
    // Parses much as atoi does, but n bounds every step because the bytes carry no closing zero.
    // Text without digits gives 0.
    size_t i = 0;
    while (i < n && (text[i] == ' ' || (text[i] >= '\t' && text[i] <= '\r'))) ++i;
    bool negative = false;
    // The increment inside the comparison steps past the sign, be it plus or minus, while only a
    // minus sets the flag.
    if (i < n && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
    int value = 0;
    // For "32C" the value goes 0, 3, 32 and stops at the C. The caller here passes at most three
    // bytes, so the value stays below 1000 and cannot overflow.
    for (; i < n && text[i] >= '0' && text[i] <= '9'; ++i) value = value * 10 + (text[i] - '0');
    return negative ? -value : value;
}

} // namespace

// Also serves the Startrekker and Octalyser rows. A missing tag, or one with a channel count of 0,
// leaves the count the row starts with, 4 or 8.
NamePlan read_protracker(Reader& stream, ModuleInfo& info, MessageLocator&) {
    std::optional<AmigaTag> tag = read_amiga_tag(stream);
    if (tag && tag->channels != 0) info.current_descriptor.channel_count = tag->channels;
    read_song_length(stream, info, layout_31.song_length);
    return info.current_descriptor.names;
}

// Reads no tag, so the channel count stays at the row's 4. The song length lies at another offset
// than in the 31-sample files, as 16 fewer records of 30 bytes come before it.
NamePlan read_soundtracker(Reader& stream, ModuleInfo& info, MessageLocator&) {
    read_song_length(stream, info, layout_15.song_length);
    return info.current_descriptor.names;
}

NamePlan read_fasttracker_taketracker(Reader& stream, ModuleInfo& info, MessageLocator&) {
    std::optional<AmigaTag> tag = read_amiga_tag(stream);
    // The row of this kind holds no channel count, so one must be set here: from the tag if it
    // gives one, else from the digits in the tag's text.
    if (tag && tag->channels != 0) {
        info.current_descriptor.channel_count = tag->channels;
    } else {
        uint8_t digits[3] = {};
        // Only the bytes really read are parsed, so a file cut inside the tag yields the digits it
        // has, or 0 if it has none.
        size_t got = stream.read_at(tag_offset, digits, sizeof digits);
        info.current_descriptor.channel_count =
            static_cast<uint8_t>(leading_number(digits, got) & 0xFF);
    }
    read_song_length(stream, info, layout_31.song_length);
    return info.current_descriptor.names;
}

// The pattern decoder of the 15-sample files, in the song file beside this
// one.
std::optional<Song> decode_amiga_15_song(Reader& stream, const ModuleInfo& info);
// Who made it and how it is built, in the facts file beside this one.
void read_amiga_15_facts(Reader& stream, const ModuleInfo& info, ModuleFacts& facts);
void read_amiga_31_facts(Reader& stream, const ModuleInfo& info, ModuleFacts& facts);

constexpr std::string_view protracker_extensions[] = {"mod", "nst"};

// The tag detectors all compare the one kind amiga_tag_kind returns with their own, so a given tag
// is claimed by at most one of them.
bool detect_protracker(const Probe& probe) {
    return amiga_tag_kind(probe) == Kind::protracker;
}

constexpr std::string_view fasttracker_taketracker_extensions[] = {"wow"};

bool detect_fasttracker_taketracker(const Probe& probe) {
    return amiga_tag_kind(probe) == Kind::fasttracker_taketracker;
}

constexpr std::string_view soundtracker_extensions[] = {"m15", "stk"};

bool detect_startrekker(const Probe& probe) {
    return amiga_tag_kind(probe) == Kind::startrekker;
}

bool detect_octalyser(const Probe& probe) {
    return amiga_tag_kind(probe) == Kind::octalyser;
}

// No signature: 15 sample records whose finetune and volume bytes are in
// range, a song length of 1 to 128, and room for the header and a pattern.
bool detect_soundtracker(const Probe& probe) {
    // The song name takes 20 bytes, the first sample's name 22 and its length 2, which puts the
    // finetune byte at 44 and the volume at 45.
    constexpr size_t first_finetune = 44;
    constexpr size_t record_size = 30;
    constexpr uint8_t max_finetune = 15;
    constexpr uint8_t max_volume = 64;
    // The 15-sample header takes 600 bytes: 20 for the name, 450 for the records, 2 single bytes
    // and 128 orders. One pattern of 64 rows, 4 channels and 4 bytes a note adds 1024.
    constexpr uint64_t min_size = 1624;
    for (size_t i = 0; i < 15; ++i) {
        size_t at = first_finetune + record_size * i;
        // The size test must come first, as it covers both bytes read after it. For the last
        // record, at is 464 and the probe must hold 466 bytes.
        if (!probe.has(at + 2) || probe.at(at) > max_finetune || probe.at(at + 1) > max_volume)
            return false;
    }
    // The lower bound matters: zeros pass every record test above, so a zero-filled file is turned
    // down only by its song length of 0.
    return probe.has(layout_15.song_length + 1) && probe.at(layout_15.song_length) >= 1 &&
           probe.at(layout_15.song_length) <= 128 && probe.size() >= min_size;
}

// Sample names start right behind the song name: the name of sample i, counted from 0, is at 20 +
// 30 * i, so the last one is at 920.
extern const Format protracker_format = {
    .kind = Kind::protracker,
    .id = "protracker",
    .descriptor = {.type_name = "Protracker/Noisetracker",
                   .channel_count = 4,
                   .song_name_length = 20,
                   .names = {.first = 20, .stride = 30, .count = 31, .width = 22},
                   .charset = TextCharset::iso_8859_1},
    .extensions = protracker_extensions,
    .detect = detect_protracker,
    .read = read_protracker,
    .decode_song = decode_amiga_31_song,
    .read_facts = read_amiga_31_facts,
};

// With no channel_count here, the read handler has to supply it from the file.
extern const Format fasttracker_taketracker_format = {
    .kind = Kind::fasttracker_taketracker,
    .id = "fasttracker_taketracker",
    .descriptor = {.type_name = "Fasttracker/Taketracker",
                   .song_name_length = 20,
                   .names = {.first = 20, .stride = 30, .count = 31, .width = 22}},
    .extensions = fasttracker_taketracker_extensions,
    .detect = detect_fasttracker_taketracker,
    .read = read_fasttracker_taketracker,
    .decode_song = decode_amiga_31_song,
    .read_facts = read_amiga_31_facts,
};

extern const Format soundtracker_format = {
    .kind = Kind::soundtracker,
    .id = "soundtracker",
    .descriptor = {.type_name = "Soundtracker",
                   .channel_count = 4,
                   .song_name_length = 20,
                   .names = {.first = 20, .stride = 30, .count = 15, .width = 22},
                   .charset = TextCharset::iso_8859_1},
    .extensions = soundtracker_extensions,
    .detect = detect_soundtracker,
    .read = read_soundtracker,
    .decode_song = decode_amiga_15_song,
    .read_facts = read_amiga_15_facts,
};

// With no extensions listed, the tag test is what identifies this kind. Its reading, song and
// facts handlers are those of the Protracker row.
extern const Format startrekker_format = {
    .kind = Kind::startrekker,
    .id = "startrekker",
    .descriptor = {.type_name = "Startrekker",
                   .channel_count = 4,
                   .song_name_length = 20,
                   .names = {.first = 20, .stride = 30, .count = 31, .width = 22},
                   .charset = TextCharset::iso_8859_1},
    .extensions = {},
    .detect = detect_startrekker,
    .read = read_protracker,
    .decode_song = decode_amiga_31_song,
    .read_facts = read_amiga_31_facts,
};

// The 8 channels hold unless the tag gives a count of its own. Unlike the Amiga rows, the text is
// marked as Atari ST characters.
extern const Format octalyser_format = {
    .kind = Kind::octalyser,
    .id = "octalyser",
    .descriptor = {.type_name = "Octalyser (Atari)",
                   .channel_count = 8,
                   .song_name_length = 20,
                   .names = {.first = 20, .stride = 30, .count = 31, .width = 22},
                   .charset = TextCharset::atari_st},
    .extensions = {},
    .detect = detect_octalyser,
    .read = read_protracker,
    .decode_song = decode_amiga_31_song,
    .read_facts = read_amiga_31_facts,
};

} // namespace sondrix
