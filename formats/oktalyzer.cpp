// Oktalyzer (Amiga) songs: big-endian chunks from offset 8. The 32-byte
// sample records of "SAMP" begin with their 20-byte names: a table with
// the descriptor's width and stride.
#include "formats/chunks.h"
#include "formats/format.h"
#include "formats/module_info.h"
#include "formats/oktalyzer_layout.h"
#include "formats/reader.h"

namespace sondrix {

namespace {

using namespace oktalyzer_layout;

constexpr uint32_t sample_record_size = 32;
constexpr int channel_pairs = 4;

// One value per channel pair: 0 a single channel, 1 a split pair of two.
void read_channel_modes(Reader& stream, FormatDescriptor& d) {
    unsigned channels = 0;
    for (int pair = 0; pair < channel_pairs; ++pair) {
        uint16_t mode;
        if (!stream.u16be(mode)) return;
        channels += (mode & 0xFFu) + 1;
    }
    d.channel_count = static_cast<uint8_t>(channels);
}

} // namespace

NamePlan read_oktalyzer(Reader& stream, ModuleInfo& info, MessageLocator&) {
    FormatDescriptor& d = info.current_descriptor;
    NameTable names = d.names;
    walk_chunks(stream, oktalyzer_chunks, [&](const Chunk& chunk) {
        if (chunk.is("CMOD")) {
            read_channel_modes(stream, d);
        } else if (chunk.is("SAMP")) {
            names.count = static_cast<uint8_t>(chunk.length / sample_record_size);
            names.first = chunk.data_start;
        } else if (chunk.is("SLEN")) {
            uint16_t length;
            if (stream.u16be(length)) d.song_length = static_cast<int16_t>(length);
        } else if (chunk.is("SBOD") || chunk.is("PBOD")) {
            // The sample and pattern bodies come last.
            return ChunkStep::stop_after_seek;
        }
        return ChunkStep::next;
    });
    return names;
}

// The pattern decoders, in the song file beside this one.
std::optional<Song> decode_oktalyzer_song(Reader& stream, const ModuleInfo& info);

constexpr std::string_view oktalyzer_extensions[] = {"okt", "okta"};

bool detect_oktalyzer(const Probe& probe) {
    return probe.is(0, "OKTASONG");
}

extern const Format oktalyzer_format = {
    .kind = Kind::oktalyzer,
    .id = "oktalyzer",
    .descriptor = {.type_name = "Oktalyzer (Amiga)",
                   .names = {.stride = 32, .width = 20},
                   .charset = TextCharset::iso_8859_1},
    .extensions = oktalyzer_extensions,
    .detect = detect_oktalyzer,
    .read = read_oktalyzer,
    .decode_song = decode_oktalyzer_song,
};

} // namespace sondrix
