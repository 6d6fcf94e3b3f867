// Composer 669 and its Extended 669 variant. The descriptor row gives the
// 13-byte sample names from offset 497 and the song name; the header adds
// the sample and pattern counts. The 108-byte song text at offset 2 (its
// first 40 bytes are also the song name) is every file's song message.
#include "formats/composer_669_layout.h"
#include "formats/format.h"
#include "formats/module_info.h"
#include "formats/reader.h"

namespace sondrix {

namespace {

using namespace composer_669_layout;

// Shorter files are never taken for a 669: two letters alone say little.
constexpr uint64_t min_size = 370;

} // namespace

NamePlan read_composer_669(Reader& stream, ModuleInfo& info, MessageLocator& locator) {
    FormatDescriptor& d = info.current_descriptor;
    NameTable names = d.names;
    uint8_t samples;
    uint8_t patterns;
    stream.seek(sample_count_offset);
    if (stream.u8(samples)) names.count = samples;
    if (stream.u8(patterns)) d.song_length = patterns;

    locator.length = song_text_length;
    locator.offset = song_text_offset;
    return names;
}

// The pattern decoders, in the song file beside this one.
std::optional<Song> decode_composer_669_song(Reader& stream, const ModuleInfo& info);

constexpr std::string_view composer_669_extensions[] = {"669"};

bool detect_composer_669(const Probe& probe) {
    return probe.size() >= min_size && probe.is(0, "if");
}

bool detect_extended_669(const Probe& probe) {
    return probe.size() >= min_size && probe.is(0, "JN");
}

// Who made it, in formats/header_facts.cpp.
void read_composer_669_facts(Reader& stream, const ModuleInfo& info, ModuleFacts& facts);

extern const Format composer_669_format = {
    .kind = Kind::composer_669,
    .id = "composer_669",
    .descriptor = {.type_name = "Composer 669",
                   .channel_count = 8,
                   .song_name_offset = 2,
                   .song_name_length = 40,
                   .names = {.first = samples_offset, .stride = sample_record_size, .width = 13}},
    .extensions = composer_669_extensions,
    .detect = detect_composer_669,
    .read = read_composer_669,
    .decode_song = decode_composer_669_song,
    .read_facts = read_composer_669_facts,
};

extern const Format extended_669_format = {
    .kind = Kind::extended_669,
    .id = "extended_669",
    .descriptor = {.type_name = "Composd1, Extended 669",
                   .channel_count = 8,
                   .song_name_offset = 2,
                   .song_name_length = 40,
                   .names = {.first = samples_offset, .stride = sample_record_size, .width = 13}},
    .extensions = {},
    .detect = detect_extended_669,
    .read = read_composer_669,
    .decode_song = decode_composer_669_song,
    .read_facts = read_composer_669_facts,
};

} // namespace sondrix
