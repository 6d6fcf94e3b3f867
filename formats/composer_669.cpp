// Composer 669 and its Extended 669 variant. The descriptor row gives the
// 13-byte sample names from offset 497 and the song name; the header adds
// the sample and pattern counts. The 108-byte song text at offset 2 (its
// first 40 bytes are also the song name) is every file's song message.
#include "formats/handlers.h"
#include "formats/module_info.h"
#include "formats/reader.h"

namespace sondrix {

namespace {

constexpr uint64_t song_text_offset = 2;
constexpr uint32_t song_text_length = 108;
constexpr uint64_t sample_count_offset = 110; // then the pattern count byte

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

} // namespace sondrix
