// Archimedes Tracker modules ("MUSX"): chunks of a 4-letter id and a
// little-endian length. "MNAM" holds the 32-byte song name, "MVOX" the
// channel count, "MLEN" the song length, and each "SAMP" a sample whose
// first field, "SNAM", is its name behind the name's length.
#include <algorithm>
#include <cstring>

#include "formats/chunks.h"
#include "formats/format.h"
#include "formats/module_info.h"
#include "formats/reader.h"
#include "formats/song_decoders.h"

namespace sondrix {

namespace {

constexpr uint64_t first_chunk = 8;
constexpr uint32_t song_name_size = 32;
constexpr uint32_t max_sample_name = 32;
constexpr size_t max_samples = 36;
constexpr uint32_t max_channels = 8;
constexpr uint32_t max_length = 0xFF;
constexpr size_t max_patterns = 64;
constexpr size_t sequence_entries = 128;
constexpr uint32_t cell_size = 4; // parameter, effect, instrument, note
constexpr uint8_t effect_break = 0x0B;
constexpr uint8_t effect_jump = 0x13;
constexpr uint8_t effect_speed = 0x1C; // from 0x20 on the tempo, as Protracker's F
constexpr uint8_t protracker_speed = 0x0F;

NamePlan read_archimedes(Reader& stream, ModuleInfo& info, MessageLocator&) {
    FormatDescriptor& d = info.current_descriptor;
    NameList names;
    walk_chunks(stream, {first_chunk, 4, false}, [&](const Chunk& chunk) {
        uint32_t value;
        if (chunk.is("MNAM")) {
            place_song_name(d, chunk.data_start, std::min(chunk.length, song_name_size));
        } else if (chunk.is("MVOX") && stream.u32le(value)) {
            d.channel_count = static_cast<uint8_t>(std::min(value, max_channels));
        } else if (chunk.is("MLEN") && stream.u32le(value)) {
            d.song_length = static_cast<int16_t>(std::min(value, max_length));
        } else if (chunk.is("SAMP") && names.size() < max_samples) {
            char id[4];
            uint32_t length = 0;
            bool named = stream.read_exact(id, sizeof id) && std::memcmp(id, "SNAM", 4) == 0 &&
                         stream.u32le(length);
            names.push_back(
                named ? std::optional(NamePlace{stream.tell(), std::min(length, max_sample_name)})
                      : std::nullopt);
        }
        return ChunkStep::next;
    });
    return names;
}

// The song: "MLEN" orders of the 128-byte "SEQU", the row count of each
// pattern in "PLEN", and the "PATT" chunks in pattern order, each its
// rows of a cell per channel. 0B breaks (in decimal digits), 13 jumps,
// 1C sets the speed or tempo.
std::optional<Song> decode_archimedes_song(Reader& stream, const ModuleInfo&) {
    Song song;
    uint32_t channels = 0;
    uint32_t length = 0;
    uint8_t rows[max_patterns] = {};
    uint8_t sequence[sequence_entries] = {};
    bool have_rows = false;
    bool have_sequence = false;
    std::vector<uint64_t> patterns;
    walk_chunks(stream, {first_chunk, 4, false}, [&](const Chunk& chunk) {
        if (chunk.is("MVOX") && stream.u32le(channels))
            channels = std::min(channels, max_channels);
        else if (chunk.is("MLEN") && stream.u32le(length))
            length = std::min(length, max_length);
        else if (chunk.is("PLEN"))
            have_rows = stream.read_exact(rows, sizeof rows);
        else if (chunk.is("SEQU"))
            have_sequence = stream.read_exact(sequence, sizeof sequence);
        else if (chunk.is("PATT") && patterns.size() < max_patterns)
            patterns.push_back(chunk.data_start);
        return ChunkStep::next;
    });
    if (channels == 0 || !have_rows || !have_sequence) {
        song.cut = true;
        return song;
    }
    for (uint32_t i = 0; i < std::min<uint32_t>(length, sequence_entries); ++i)
        song.orders.push_back({OrderType::play, sequence[i]});
    std::vector<bool> played = played_patterns(song, patterns.size());
    song.patterns.resize(patterns.size());
    for (size_t n = 0; n < patterns.size(); ++n) {
        Pattern& p = song.patterns[n];
        p.rows = rows[n];
        if (!played[n]) continue;
        PackedData data(stream, patterns[n], size_t{p.rows} * channels * cell_size);
        read_cell_rows(data, p, channels, cell_size, song,
                       [&](uint16_t row, size_t channel, const uint8_t* cell) {
                           uint8_t param = cell[0];
                           uint8_t effect = cell[1];
                           if (effect == effect_break)
                               p.add(row, channel, Timing::pattern_break, decimal_row(param));
                           else if (effect == effect_jump)
                               p.add(row, channel, Timing::position_jump, param);
                           else if (effect == effect_speed && param != 0)
                               add_protracker_effect(p, row, channel, protracker_speed, param,
                                                     SpeedEffect::speed_or_tempo);
                       });
    }
    return song;
}

bool detect_archimedes(const Probe& probe) {
    return probe.is(0, "MUSX");
}

constexpr std::string_view archimedes_extensions[] = {"arch", "musx"};

} // namespace

extern const Format archimedes_tracker_format = {
    .kind = Kind::archimedes_tracker,
    .id = "archimedes_tracker",
    .descriptor = {.type_name = "Archimedes Tracker", .names = {.width = max_sample_name}},
    .extensions = archimedes_extensions,
    .detect = detect_archimedes,
    .read = read_archimedes,
    .decode_song = decode_archimedes_song,
};

} // namespace sondrix
