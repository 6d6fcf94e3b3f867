// Quadra Composer modules: an IFF "FORM" of type "EMOD" whose "EMIC" chunk
// holds the version, the 20-byte song name and composer, the tempo, the
// instruments (34-byte records with a 20-byte name behind the number,
// volume and length), the patterns (26-byte records) and the order list;
// "PATT" and "8SMP" hold the pattern and sample data. Four channels.
#include "formats/chunks.h"
#include "formats/format.h"
#include "formats/module_info.h"
#include "formats/reader.h"
#include "formats/song_decoders.h"

namespace sondrix {

namespace {

constexpr uint64_t first_chunk = 12;
constexpr uint64_t song_name_in_emic = 2; // behind the version
constexpr uint32_t name_size = 20;
constexpr uint64_t tempo_in_emic = 2 + 20 + 20; // behind the composer; the count follows
constexpr uint64_t instrument_record_size = 34;
constexpr uint64_t instrument_name_in_record = 4;
constexpr uint64_t pattern_record_size = 26; // number, rows less one, name, pointer
constexpr uint8_t channels = 4;
constexpr uint32_t cell_size = 4; // instrument, note, effect, parameter

// What the "EMIC" chunk holds, read once for the names and the song.
struct Emic {
    uint64_t song_name_at = 0;
    uint8_t tempo = 0;
    uint8_t instruments = 0;
    uint64_t instrument_records_at = 0;
    uint8_t patterns = 0;
    uint64_t pattern_records_at = 0;
    std::optional<uint8_t> length; // the order list follows it
    uint64_t orders_at = 0;
};

Emic read_emic(Reader& stream, const Chunk& chunk) {
    Emic e;
    e.song_name_at = chunk.data_start + song_name_in_emic;
    stream.seek(chunk.data_start + tempo_in_emic);
    if (!stream.u8(e.tempo) || !stream.u8(e.instruments)) return e;
    e.instrument_records_at = stream.tell();
    // A pad byte, the pattern count and records, then the song length.
    uint64_t patterns_at = e.instrument_records_at + e.instruments * instrument_record_size + 1;
    uint8_t length;
    stream.seek(patterns_at);
    if (!stream.u8(e.patterns)) return e;
    e.pattern_records_at = stream.tell();
    if (stream.seek(e.pattern_records_at + e.patterns * pattern_record_size) && stream.u8(length)) {
        e.length = length;
        e.orders_at = stream.tell();
    }
    return e;
}

NamePlan read_quadra_composer(Reader& stream, ModuleInfo& info, MessageLocator&) {
    FormatDescriptor& d = info.current_descriptor;
    NameList names;
    walk_chunks(stream, {first_chunk, 4, true}, [&](const Chunk& chunk) {
        if (!chunk.is("EMIC")) return ChunkStep::next;
        Emic e = read_emic(stream, chunk);
        place_song_name(d, e.song_name_at, name_size);
        for (uint8_t i = 0; i < e.instruments; ++i)
            names.push_back(NamePlace{e.instrument_records_at + i * instrument_record_size +
                                          instrument_name_in_record,
                                      name_size});
        if (e.length) d.song_length = *e.length;
        return ChunkStep::stop;
    });
    return names;
}

// The order list names patterns by the numbers of their records; "PATT"
// holds the patterns in the records' order, each its rows of four cells.
std::optional<Song> decode_quadra_composer_song(Reader& stream, const ModuleInfo&) {
    Song song;
    std::optional<Emic> emic;
    std::optional<uint64_t> patt;
    walk_chunks(stream, {first_chunk, 4, true}, [&](const Chunk& chunk) {
        if (chunk.is("EMIC") && !emic) emic = read_emic(stream, chunk);
        if (chunk.is("PATT") && !patt) patt = chunk.data_start;
        return ChunkStep::next;
    });
    if (!emic || !emic->length || !patt) {
        song.cut = true;
        return song;
    }
    if (emic->tempo != 0) song.tempo = emic->tempo;
    uint8_t index_of[256] = {};
    std::vector<uint16_t> rows(emic->patterns);
    for (uint8_t i = 0; i < emic->patterns; ++i) {
        uint8_t record[2];
        if (stream.read_at(emic->pattern_records_at + i * pattern_record_size, record, 2) != 2) {
            song.cut = true;
            return song;
        }
        index_of[record[0]] = i;
        rows[i] = static_cast<uint16_t>(record[1] + 1);
    }
    uint8_t orders[256];
    size_t present = stream.read_at(emic->orders_at, orders, *emic->length);
    if (present != *emic->length) song.cut = true;
    for (size_t i = 0; i < present; ++i)
        song.orders.push_back({OrderType::play, index_of[orders[i]]});

    std::vector<bool> played = played_patterns(song, emic->patterns);
    song.patterns.resize(emic->patterns);
    uint64_t at = *patt;
    for (uint8_t n = 0; n < emic->patterns; ++n) {
        Pattern& p = song.patterns[n];
        p.rows = rows[n];
        size_t size = size_t{p.rows} * channels * cell_size;
        if (played[n]) {
            PackedData data(stream, at, size);
            read_cell_rows(data, p, channels, cell_size, song,
                           [&](uint16_t row, size_t channel, const uint8_t* cell) {
                               add_protracker_effect(p, row, channel, cell[2] & 0x0F, cell[3],
                                                     SpeedEffect::speed_or_tempo);
                           });
        }
        at += size;
    }
    return song;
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
                   .channel_count = channels,
                   .names = {.width = name_size},
                   .charset = TextCharset::iso_8859_1},
    .extensions = quadra_composer_extensions,
    .detect = detect_quadra_composer,
    .read = read_quadra_composer,
    .decode_song = decode_quadra_composer_song,
};

} // namespace sondrix
