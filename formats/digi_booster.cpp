// DIGI Booster 1.x (Amiga): "DIGI Booster module", the version, 1 to 8
// channels, whether the patterns are packed, the last pattern and order
// indexes, the order list and the sample records; after them the 32-byte
// song name, 31 sample names of 30 bytes and the 64-row patterns, whose
// cells are Protracker's.
#include <algorithm>
#include <cstdio>

#include "formats/format.h"
#include "formats/module_facts.h"
#include "formats/module_info.h"
#include "formats/song_decoders.h"

namespace sondrix {

namespace {

// The explicit length of 20 keeps the closing zero byte in the view, so the zero is compared too;
// built from the literal alone, the view would stop before it.
constexpr std::string_view signature{"DIGI Booster module\0", 20};
constexpr uint64_t channels_at = 25;
constexpr uint64_t last_pattern_at = 46;
constexpr uint64_t last_order_at = 47;
constexpr uint64_t orders_at = 48;
constexpr size_t order_entries = 128;
constexpr uint64_t song_name_at = 610;
constexpr uint32_t song_name_width = 32;
constexpr uint64_t sample_names_at = song_name_at + song_name_width;
constexpr uint32_t sample_name_width = 30;
constexpr uint32_t sample_count = 31;
// Works out to 642 + 31 * 30 = 1572.
constexpr uint64_t patterns_at = sample_names_at + sample_count * sample_name_width;
constexpr uint8_t max_channels_digi = 8;
constexpr uint8_t max_last_order = 127;
constexpr size_t cell_size = 4;

struct DigiHeader {
    uint8_t channels = 0;
    bool packed = false;
    uint8_t last_pattern = 0;
    uint8_t last_order = 0;
};

// Reads two pairs of adjacent bytes, 25 and 26, then 46 and 47, and passes over what lies between.
// A file too short for either pair gives none.
std::optional<DigiHeader> read_header(Reader& stream) {
    DigiHeader h;
    uint8_t packed = 0;
    stream.seek(channels_at);
    if (!stream.u8(h.channels) || !stream.u8(packed)) return std::nullopt;
    stream.seek(last_pattern_at);
    if (!stream.u8(h.last_pattern) || !stream.u8(h.last_order)) return std::nullopt;
    h.packed = packed != 0;
    return h;
}

NamePlan read_digi_booster(Reader& stream, ModuleInfo& info, MessageLocator&) {
    FormatDescriptor& d = info.current_descriptor;
    // When the header is short, the counts stay as they were, and the name places, which are fixed
    // offsets in the descriptor, are still returned.
    if (std::optional<DigiHeader> h = read_header(stream)) {
        d.channel_count = h->channels;
        d.song_length = static_cast<int16_t>(h->last_order + 1);
    }
    return d.names;
}

// Packed patterns: a 16-bit length, a byte per row whose bits (the
// highest first) name the channels that have a cell, then those cells.
// Plain ones keep each channel's 64 cells together.
Pattern read_pattern(Reader& stream, uint64_t& at, const DigiHeader& h, bool wanted, Song& song) {
    Pattern p;
    const size_t channels = h.channels;
    // The size of a plain pattern: 4 channels take 4 * 4 * 64 = 1024 bytes. A packed one replaces
    // it with its stored length.
    size_t length = channels * cell_size * default_pattern_rows;
    if (h.packed) {
        uint16_t packed_length = 0;
        stream.seek(at);
        if (!stream.u16be(packed_length)) {
            // Without its length the next pattern cannot be found either, so the cut mark also
            // ends the caller's loop.
            song.cut = true;
            p.rows = 0;
            return p;
        }
        at += 2;
        length = packed_length;
    }
    const uint64_t data_at = at;
    // The caller's position moves past the pattern before anything is decoded, so an unwanted
    // pattern still leads to the start of the next one.
    at += length;
    if (!wanted) return p;
    PackedData data(stream, data_at, length);
    const std::vector<uint8_t>& bytes = data.bytes();
    auto add = [&](uint16_t row, size_t channel, size_t offset) {
        // A cell that is not wholly inside the bytes read adds nothing and returns false, which
        // the packed branch takes as the end of the data.
        if (offset + cell_size > bytes.size()) return false;
        add_protracker_effect(p, row, channel, bytes[offset + 2] & 0x0F, bytes[offset + 3],
                              SpeedEffect::speed_or_tempo);
        return true;
    };
    // Doubles as the stop flag of the packed loop: any value below 64 ends it and is the number of
    // whole rows.
    uint16_t rows_done = default_pattern_rows;
    if (h.packed) {
        // The cells start behind the 64 row bytes, and the offset advances only for channels whose
        // bit is set.
        size_t offset = default_pattern_rows;
        for (uint16_t row = 0; row < default_pattern_rows && rows_done == default_pattern_rows;
             ++row) {
            if (row >= bytes.size()) {
                rows_done = row;
                break;
            }
            for (size_t c = 0; c < channels; ++c) {
                // Channel 0 is bit 0x80 and channel 2 is bit 0x20, so a row byte of 0xA0 has cells
                // for channels 0 and 2 only.
                if ((bytes[row] & (0x80 >> c)) == 0) continue;
                if (!add(row, c, offset)) {
                    // This break leaves only the channel loop; the changed rows_done then stops
                    // the row loop. The row with the missing cell is not counted as done.
                    rows_done = row;
                    break;
                }
                offset += cell_size;
            }
        }
    } else {
        // Channel 1, row 2 is cell 64 + 2 = 66, at byte 264.
        for (size_t c = 0; c < channels; ++c)
            for (uint16_t row = 0; row < default_pattern_rows; ++row)
                add(row, c, (c * default_pattern_rows + row) * cell_size);
        const size_t row_bytes = channels * cell_size;
        if (data.cut_short()) rows_done = static_cast<uint16_t>(bytes.size() / row_bytes);
    }
    // The plain layout adds events a channel at a time, so they must be brought into row order. A
    // stable sort keeps the events of one row in channel order.
    std::stable_sort(p.events.begin(), p.events.end(),
                     [](const TimingEvent& a, const TimingEvent& b) { return a.row < b.row; });
    finish_pattern(p, rows_done, data, song);
    return p;
}

std::optional<Song> decode_digi_booster_song(Reader& stream, const ModuleInfo&) {
    Song song;
    std::optional<DigiHeader> h = read_header(stream);
    uint8_t orders[order_entries];
    // All 128 order entries must be present, even when the song uses fewer.
    if (!h || stream.read_at(orders_at, orders, sizeof orders) != sizeof orders) {
        song.cut = true;
        return song;
    }
    // The stored byte is the last index, so 0 means one order. It could reach 255, and the limit
    // keeps the loop inside the 128-entry array.
    const size_t length = std::min<size_t>(h->last_order + 1u, order_entries);
    for (size_t i = 0; i < length; ++i) song.orders.push_back({OrderType::play, orders[i]});
    const size_t count = h->last_pattern + 1u;
    // Needs the finished order list, since it decides which patterns are worth decoding.
    std::vector<bool> played = played_patterns(song, count);
    song.patterns.resize(count);
    uint64_t at = patterns_at;
    // Patterns have no offset table, so each call must start where the one before it left the
    // position. After a cut the remaining patterns stay default.
    for (size_t n = 0; n < count && !song.cut; ++n)
        song.patterns[n] = read_pattern(stream, at, *h, played[n], song);
    return song;
}

// The version byte: 0x16 is 1.6.
constexpr uint64_t version_at = 24;

void read_digi_booster_facts(Reader& stream, const ModuleInfo&, ModuleFacts& facts) {
    uint8_t version;
    stream.seek(version_at);
    if (!stream.u8(version)) return;
    char text[32];
    std::snprintf(text, sizeof text, "Digi Booster %d.%d", version >> 4, version & 0x0F);
    facts.tracker = text;
    // The version alone is enough to name the tracker; the counts are added only when the rest of
    // the header can be read.
    if (std::optional<DigiHeader> h = read_header(stream)) {
        facts.patterns = h->last_pattern + 1;
        facts.orders = h->last_order + 1;
    }
    facts.initial_speed = default_speed;
    facts.initial_tempo = default_tempo;
}

constexpr std::string_view extensions[] = {"digi"};

bool detect_digi_booster(const Probe& probe) {
    // The length test comes before the single-byte tests because they read as far as byte 47. The
    // channel limit of 8 also matches the eight bits of a packed row byte.
    return probe.is(0, signature) && probe.has(last_order_at + 1) && probe.at(channels_at) >= 1 &&
           probe.at(channels_at) <= max_channels_digi && probe.at(last_order_at) <= max_last_order;
}

} // namespace

extern const Format digi_booster_format = {
    .kind = Kind::digi_booster,
    .id = "digi_booster",
    .descriptor = {.type_name = "DIGI Booster",
                   .song_name_offset = song_name_at,
                   .song_name_length = song_name_width,
                   .names = {.first = sample_names_at,
                             .stride = sample_name_width,
                             .count = sample_count,
                             .width = sample_name_width},
                   .charset = TextCharset::iso_8859_1},
    .extensions = extensions,
    .detect = detect_digi_booster,
    .read = read_digi_booster,
    .decode_song = decode_digi_booster_song,
    .read_facts = read_digi_booster_facts,
};

} // namespace sondrix
