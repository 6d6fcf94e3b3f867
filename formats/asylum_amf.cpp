// ASYLUM Music Format (.amf) of the Crusader games: a fixed header, the
// order list, 64 sample records, then patterns of 64 rows of 8 channels,
// each cell note, sample, Protracker effect and parameter.
#include <optional>

#include "formats/format.h"
#include "formats/module_info.h"
#include "formats/song_decoders.h"

namespace sondrix {

namespace {

// Recognises the format by its signature and sample count, then reads the same six count bytes
// twice: once to place the sample names and song length, once to decode the song. Decoding turns
// the order list into play entries, finds which patterns those reach, and takes only the effects
// and parameters from their cells. The explicit length of 25 keeps the closing zero as part of the
// signature.
constexpr std::string_view signature{"ASYLUM Music Format V1.0\0", 25};
constexpr uint64_t counts_offset = 32; // speed, tempo, samples, patterns, orders, restart
constexpr uint64_t order_list_offset = 38;
constexpr size_t order_list_size = 256;
constexpr uint64_t samples_offset = order_list_offset + order_list_size;
constexpr uint32_t sample_record_size = 37;
constexpr uint32_t sample_name_width = 22;
constexpr uint8_t most_samples = 64;
// The patterns begin behind all 64 records, however many the header counts: 294 + 64 * 37 = 2662.
constexpr uint64_t patterns_offset = samples_offset + uint64_t(most_samples) * sample_record_size;
constexpr uint8_t channels = 8;
constexpr size_t cell_size = 4; // note, sample, effect, parameter
constexpr size_t row_size = channels * cell_size;
constexpr size_t pattern_size = default_pattern_rows * row_size;

struct AsylumHeader {
    uint8_t speed = 0;
    uint8_t tempo = 0;
    uint8_t samples = 0;
    uint8_t patterns = 0;
    uint8_t orders = 0;
    uint8_t restart = 0;
};

// Gives nothing unless all six bytes could be read, so callers never see a half-filled header.
std::optional<AsylumHeader> read_header(Reader& stream) {
    AsylumHeader h;
    stream.seek(counts_offset);
    if (stream.u8(h.speed) && stream.u8(h.tempo) && stream.u8(h.samples) && stream.u8(h.patterns) &&
        stream.u8(h.orders) && stream.u8(h.restart))
        return h;
    return std::nullopt;
}

bool detect_asylum_amf(const Probe& probe) {
    constexpr uint64_t sample_count_offset = counts_offset + 2;
    // A count above 64 would run past the fixed sample table into the patterns, so it rules the
    // file out.
    return probe.is(0, signature) && probe.has(sample_count_offset + 1) &&
           probe.at(sample_count_offset) <= most_samples;
}

NamePlan read_asylum_amf(Reader& stream, ModuleInfo& info, MessageLocator&) {
    FormatDescriptor& d = info.current_descriptor;
    std::optional<AsylumHeader> h = read_header(stream);
    if (!h) return NameList{};
    d.song_length = h->orders;
    return NameTable{samples_offset, sample_record_size, h->samples, sample_name_width};
}

std::optional<Song> decode_asylum_amf_song(Reader& stream, const ModuleInfo&) {
    Song song;
    std::optional<AsylumHeader> h = read_header(stream);
    uint8_t orders[order_list_size];
    // The list is stored at its full 256 entries whatever the order count, so a file ending inside
    // it yields an empty song marked as cut.
    if (!h || !stream.seek(order_list_offset) || !stream.read_exact(orders, sizeof orders)) {
        song.cut = true;
        return song;
    }
    set_speed_and_tempo(song, h->speed, h->tempo);
    // The count is one byte, at most 255, so the index stays inside the 256 entries.
    for (size_t i = 0; i < h->orders; ++i) song.orders.push_back({OrderType::play, orders[i]});
    // A restart at or past the end of the orders is ignored.
    if (h->restart < h->orders) song.restart = h->restart;

    // Needs the orders filled in above.
    std::vector<bool> played = played_patterns(song, h->patterns);
    song.patterns.resize(h->patterns);
    for (size_t n = 0; n < h->patterns; ++n) {
        // Skipped patterns keep their place, since each offset is worked out from n.
        if (!played[n]) continue;
        PackedData data(stream, patterns_offset + n * pattern_size, pattern_size);
        const std::vector<uint8_t>& b = data.bytes();
        Pattern& p = song.patterns[n];
        // Whole rows only: 100 bytes left give 3 rows of 32, and the last 4 bytes are dropped.
        size_t rows = b.size() / row_size;
        for (size_t row = 0; row < rows; ++row)
            for (size_t c = 0; c < channels; ++c) {
                const uint8_t* cell = b.data() + row * row_size + c * cell_size;
                add_protracker_effect(p, static_cast<uint16_t>(row), c, cell[2], cell[3],
                                      SpeedEffect::speed_or_tempo);
            }
        if (data.cut_short()) {
            p.rows = static_cast<uint16_t>(rows);
            song.cut = true;
        }
    }
    return song;
}

constexpr std::string_view asylum_amf_extensions[] = {"amf"};

} // namespace

extern const Format asylum_amf_format = {
    .kind = Kind::asylum_amf,
    .id = "asylum_amf",
    .descriptor = {.type_name = "ASYLUM Music Format",
                   .channel_count = channels,
                   .names = {.width = sample_name_width}},
    .extensions = asylum_amf_extensions,
    .detect = detect_asylum_amf,
    .read = read_asylum_amf,
    .decode_song = decode_asylum_amf_song,
};

} // namespace sondrix
