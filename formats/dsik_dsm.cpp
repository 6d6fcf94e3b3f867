// The Digital Sound Interface Kit's modules (.dsm): RIFF chunks of form
// "DSMF" (some files begin "DSMF" themselves, the chunks 16 bytes in).
// The first chunk, SONG, holds the header and order list; then come the
// patterns (PATT) and the samples (INST), each in the order they number.
#include <algorithm>
#include <optional>

#include "formats/chunks.h"
#include "formats/format.h"
#include "formats/module_info.h"
#include "formats/order_list.h"
#include "formats/song_decoders.h"

namespace sondrix {

namespace {

constexpr uint64_t riff_first_chunk = 12;
constexpr uint64_t bare_first_chunk = 16;
constexpr uint64_t chunk_head_size = 8;

// In the SONG chunk's data.
constexpr uint32_t song_name_width = 28;
constexpr uint64_t restart_in_song = 34; // restart, orders, samples, patterns, channels
constexpr uint64_t speed_in_song = 46;   // speed, tempo
constexpr uint64_t orders_in_song = 64;
constexpr uint16_t most_orders = 128;
constexpr uint16_t most_channels = 16;
constexpr uint16_t most_patterns = 256;

// In an INST chunk's data.
constexpr uint64_t sample_name_in_sample = 36;
constexpr uint32_t sample_name_width = 28;
constexpr size_t most_samples = 4000;

// Both forms must have SONG as their first chunk. read_song relies on this, as it looks at the
// file's first four bytes but not at the chunk's name again.
bool detect_dsik_dsm(const Probe& probe) {
    return (probe.is(0, "RIFF") && probe.is(8, "DSMF") && probe.is(riff_first_chunk, "SONG")) ||
           (probe.is(0, "DSMF") && probe.is(bare_first_chunk, "SONG"));
}

struct DsmSong {
    uint64_t at = 0; // the SONG chunk's data
    // Just past the SONG data, where the walk over the other chunks starts.
    uint64_t end = 0;
    uint16_t restart = 0;
    uint16_t orders = 0;
    uint16_t samples = 0;
    uint16_t patterns = 0;
    uint16_t channels = 0;
};

// Both the name reader and the song decoder start here. A header that ends early or a count above
// its limit gives nullopt, so callers can rely on the limits checked below.
std::optional<DsmSong> read_song(Reader& stream) {
    char head[4];
    uint64_t chunk = riff_first_chunk;
    if (!stream.seek(0) || !stream.read_exact(head, sizeof head)) return std::nullopt;
    if (!std::equal(head, head + sizeof head, "RIFF")) chunk = bare_first_chunk;
    DsmSong s;
    uint32_t length = 0;
    if (!stream.seek(chunk + 4) || !stream.u32le(length)) return std::nullopt;
    // In a RIFF file the SONG chunk is at 12, so its data starts at 20 and the restart position
    // lies at 20 + 34 = 54. In a bare file these are 16, 24 and 58.
    s.at = chunk + chunk_head_size;
    s.end = s.at + length;
    if (!stream.seek(s.at + restart_in_song) || !stream.u16le(s.restart) ||
        !stream.u16le(s.orders) || !stream.u16le(s.samples) || !stream.u16le(s.patterns) ||
        !stream.u16le(s.channels))
        return std::nullopt;
    // At most 16 channels means the count fits the 8-bit channel_count and matches the four
    // channel bits of a row entry. A restart equal to the order count still passes here; the
    // decoder compares the two itself.
    if (s.orders > most_orders || s.channels > most_channels || s.patterns > most_patterns ||
        s.restart > most_orders)
        return std::nullopt;
    return s;
}

// The chunks behind the SONG chunk.
template <typename OnChunk> void walk_after_song(Reader& stream, const DsmSong& s, OnChunk on) {
    walk_chunks(stream, {s.end, 4, false}, on);
}

NamePlan read_dsik_dsm(Reader& stream, ModuleInfo& info, MessageLocator&) {
    FormatDescriptor& d = info.current_descriptor;
    std::optional<DsmSong> s = read_song(stream);
    if (!s) return NameList{};
    place_song_name(d, s->at, song_name_width);
    // A count of 0 is shown as one channel.
    d.channel_count = static_cast<uint8_t>(std::max<uint16_t>(s->channels, 1));
    stream.seek(s->at + orders_in_song);
    d.song_length = count_orders(stream, s->orders); // 254 plays nothing, 255 ends
    NameList names;
    walk_after_song(stream, *s, [&](const Chunk& c) {
        // Samples past the limit get no name, but the walk goes on to the last chunk.
        if (c.is("INST") && names.size() < most_samples)
            names.push_back(NamePlace{c.data_start + sample_name_in_sample, sample_name_width});
        return ChunkStep::next;
    });
    return names;
}

// A row entry's first byte: the channel and what follows it.
constexpr uint8_t channel_bits = 0x0F;
constexpr uint8_t has_note = 0x80;
constexpr uint8_t has_sample = 0x40;
constexpr uint8_t has_volume = 0x20;
constexpr uint8_t has_effect = 0x10;
constexpr uint64_t pattern_length_field = 2;

Pattern read_pattern(PackedData& data, Song& song) {
    Pattern p;
    // The callback takes one row entry and returns false when the data ends inside it.
    read_packed_rows(data, p, song, [&](uint8_t what, uint16_t row) {
        // For 0xD3 the note and sample bits are set, so two bytes are skipped; then bit 0x10 has
        // the effect and its parameter read, for channel 3.
        size_t fields =
            ((what & has_note) != 0) + ((what & has_sample) != 0) + ((what & has_volume) != 0);
        if (!data.skip(fields)) return false;
        if ((what & has_effect) == 0) return true;
        uint8_t effect;
        uint8_t param;
        if (!data.next(effect) || !data.next(param)) return false;
        add_protracker_effect(p, row, what & channel_bits, effect, param,
                              SpeedEffect::speed_or_tempo);
        return true;
    });
    return p;
}

std::optional<Song> decode_dsik_dsm_song(Reader& stream, const ModuleInfo&) {
    Song song;
    std::optional<DsmSong> s = read_song(stream);
    if (!s || !read_speed_and_tempo(stream, s->at + speed_in_song, song)) {
        song.cut = true;
        return song;
    }
    stream.seek(s->at + orders_in_song);
    read_marked_orders(stream, s->orders, song);
    // A restart at or behind the end of the list is dropped, and the song keeps its default.
    if (s->restart < s->orders) song.restart = s->restart;

    // This needs the orders, so they are read first. It has an entry for each of the 256 possible
    // numbers, and the walk stops before n could pass them.
    std::vector<bool> played = played_patterns(song, most_patterns);
    walk_after_song(stream, *s, [&](const Chunk& c) {
        if (!c.is("PATT")) return ChunkStep::next;
        const size_t n = song.patterns.size();
        if (n == most_patterns) return ChunkStep::stop;
        // Each PATT chunk takes a place, even one that is not played or too short, since a
        // pattern's number is its place among them.
        song.patterns.emplace_back();
        // The length test also keeps the subtraction below from wrapping around.
        if (played[n] && c.length >= pattern_length_field) {
            PackedData data(stream, c.data_start + pattern_length_field,
                            c.length - pattern_length_field);
            song.patterns[n] = read_pattern(data, song);
        }
        return ChunkStep::next;
    });
    return song;
}

constexpr std::string_view dsik_dsm_extensions[] = {"dsm"};

} // namespace

// The descriptor has no song name offset because it differs between the two forms; read_dsik_dsm
// sets it once SONG is found.
extern const Format dsik_dsm_format = {
    .kind = Kind::dsik_dsm,
    .id = "dsik_dsm",
    .descriptor = {.type_name = "DSIK DSM", .names = {.width = sample_name_width}},
    .extensions = dsik_dsm_extensions,
    .detect = detect_dsik_dsm,
    .read = read_dsik_dsm,
    .decode_song = decode_dsik_dsm_song,
};

} // namespace sondrix
