// Quadra Composer modules: an IFF "FORM" of type "EMOD" whose "EMIC" chunk
// holds the version, the 20-byte song name and composer, the tempo, the
// instruments (34-byte records with a 20-byte name behind the number,
// volume and length), the patterns (26-byte records) and the order list;
// "PATT" and "8SMP" hold the pattern and sample data. Four channels.
#include "formats/chunks.h"
#include "formats/format.h"
#include "formats/module_info.h"
#include "formats/reader.h"

namespace sondrix {

namespace {

constexpr uint64_t first_chunk = 12;
constexpr uint64_t song_name_in_emic = 2; // behind the version
constexpr uint32_t name_size = 20;
constexpr uint64_t instrument_count_in_emic = 2 + 20 + 20 + 1; // behind the tempo
constexpr uint64_t instrument_record_size = 34;
constexpr uint64_t instrument_name_in_record = 4;
constexpr uint64_t pattern_record_size = 26;

NamePlan read_quadra_composer(Reader& stream, ModuleInfo& info, MessageLocator&) {
    FormatDescriptor& d = info.current_descriptor;
    NameList names;
    walk_chunks(stream, {first_chunk, 4, true}, [&](const Chunk& chunk) {
        if (!chunk.is("EMIC")) return ChunkStep::next;
        place_song_name(d, chunk.data_start + song_name_in_emic, name_size);
        uint8_t instruments = 0;
        stream.seek(chunk.data_start + instrument_count_in_emic);
        if (!stream.u8(instruments)) return ChunkStep::stop;
        uint64_t records = stream.tell();
        for (uint8_t i = 0; i < instruments; ++i)
            names.push_back(NamePlace{
                records + i * instrument_record_size + instrument_name_in_record, name_size});
        // A pad byte, the pattern count and records, then the song length.
        uint8_t patterns = 0;
        uint8_t length;
        uint64_t patterns_at = records + instruments * instrument_record_size + 1;
        stream.seek(patterns_at);
        if (stream.u8(patterns) && stream.seek(patterns_at + 1 + patterns * pattern_record_size) &&
            stream.u8(length))
            d.song_length = length;
        return ChunkStep::stop;
    });
    return names;
}

bool detect_quadra_composer(const Probe& probe) {
    return probe.is(0, "FORM") && probe.is(8, "EMOD");
}

constexpr std::string_view quadra_composer_extensions[] = {"emod", "qc"};

} // namespace

extern const Format quadra_composer_format = {
    .kind = Kind::quadra_composer,
    .id = "quadra_composer",
    .descriptor = {.type_name = "Quadra Composer",
                   .channel_count = 4,
                   .names = {.width = name_size},
                   .charset = TextCharset::iso_8859_1},
    .extensions = quadra_composer_extensions,
    .detect = detect_quadra_composer,
    .read = read_quadra_composer,
    .decode_song = no_song_decoder,
};

} // namespace sondrix
