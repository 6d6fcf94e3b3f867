// The Player 4.x, 5.0A, 6.0A and 6.1A: the replayer's own packed forms of
// Protracker modules. 4.x begins with its mark ("P40A", "P40B", "P41A")
// and counts; the later ones with the sample data's offset (a word), the
// pattern and sample counts, 6-byte sample records, the track table (four
// words a pattern) and a position list ending in 0xFF, and no mark: their
// tables and the packed notes must hold together.
#include "formats/amiga_packer.h"

namespace sondrix {

namespace {

// The Player 4.x: mark, patterns, positions, samples.
constexpr size_t p4x_positions_at = 5;
constexpr size_t p4x_samples_at = 6;

bool detect_the_player_4(const Probe& probe) {
    return probe.is(0, "P40A") || probe.is(0, "P40B") || probe.is(0, "P41A");
}

NamePlan read_the_player_4(Reader& stream, ModuleInfo& info, MessageLocator&) {
    return report_packed(info, {.song_length = stream_u8(stream, p4x_positions_at),
                                .samples = stream_u8(stream, p4x_samples_at)});
}

// 5.0A and later.
constexpr size_t sample_data_at = 0;
constexpr size_t patterns_at = 2;
constexpr size_t samples_at = 3;
constexpr uint8_t sample_count_mask = 0x3F;
constexpr size_t records_at = 4;
constexpr size_t record_size = 6;
constexpr size_t track_table_entry = 8; // four words a pattern
constexpr uint8_t positions_end = 0xFF;
// Lengths above this name an earlier sample whose data is shared.
constexpr uint16_t shared_length = 0xFFDF;
constexpr uint16_t no_loop = 0xFFFF;

enum class Version { p50a, p60a, p61a };

struct PlayerTables {
    uint32_t samples = 0;
    uint32_t patterns = 0;
    size_t positions_at = 0;
    size_t positions = 0;
    size_t sample_data = 0;
};

// The header, sample records, track table and position list, as the
// ripper tests check them; the notes are the caller's.
bool player_tables(PackedBytes& b, Version version, PlayerTables& t) {
    if (!b.need(records_at)) return false;
    t.patterns = b.u8(patterns_at);
    t.samples = b.u8(samples_at) & sample_count_mask;
    if (t.patterns == 0 || t.patterns > 0x7F || t.samples == 0 || t.samples > amiga_samples)
        return false;
    if (!b.need(records_at + t.samples * record_size)) return false;
    for (size_t i = 0; i < t.samples; ++i) {
        size_t at = records_at + i * record_size;
        uint16_t length = b.u16(at);
        uint16_t loop_start = b.u16(at + 4);
        if (b.u8(at + 2) > max_finetune || b.u8(at + 3) > max_volume) return false;
        if (length == 0 || (length > 0x8000 && length <= shared_length)) return false;
        if (loop_start != no_loop && loop_start >= length) return false;
        if (length > shared_length && uint32_t{no_loop} - length > t.samples) return false;
    }
    size_t tracks_at = records_at + t.samples * record_size;
    t.positions_at = tracks_at + t.patterns * track_table_entry;
    t.sample_data = b.u16(sample_data_at);
    if (t.sample_data < t.positions_at || !b.need(t.positions_at + max_positions)) return false;
    for (size_t i = 0; i < t.patterns * 4; ++i)
        if (b.u16(tracks_at + i * 2) + t.positions_at > t.sample_data) return false;
    for (t.positions = 0; t.positions < max_positions; ++t.positions) {
        uint8_t p = b.u8(t.positions_at + t.positions);
        if (p == positions_end) break;
        if (version == Version::p50a ? (p & 1) || p > t.patterns * 2 : p >= t.patterns)
            return false;
    }
    return t.positions > 0 && t.positions < max_positions &&
           t.positions_at + t.positions < t.sample_data && b.need(t.sample_data + 1);
}

// A sample number of a packed note: a high bit in the first byte, four in
// the second.
uint32_t note_sample(uint8_t first, uint8_t second) {
    return ((first << 4) & 0x10) | (second >> 4);
}

// 5.0A and 6.0A notes: three bytes, or a one-byte code with its high bit.
bool player_5_notes(const PackedBytes& b, const PlayerTables& t) {
    for (size_t i = t.positions_at + t.positions + 1; i < t.sample_data; ++i) {
        uint8_t first = b.u8(i);
        if (first & 0x80) {
            i += 3;
            continue;
        }
        if (first > 0x49 || note_sample(first, b.u8(i + 1)) > t.samples) return false;
        i += 2;
    }
    return true;
}

// 6.1A notes: codes of one to four bytes, some with a sample number.
bool player_61_notes(const PackedBytes& b, const PlayerTables& t) {
    for (size_t i = t.positions_at + t.positions + 1; i + 1 < t.sample_data; ++i) {
        uint8_t d = b.u8(i), e = b.u8(i + 1);
        if (d == 0xFF) {
            uint8_t repeat = e & 0xC0;
            if (repeat != 0x80) {
                i += repeat == 0x00 ? 1 : repeat == 0x40 ? 2 : 3;
                continue;
            }
        }
        if (d == 0x7F) continue;
        uint8_t high = d & 0xF0;
        if (high == 0xF0 || high == 0x70) {
            if ((e & 0x1F) > t.samples) return false;
            i += high == 0xF0 ? 2 : 1;
        } else if (high == 0xE0 || high == 0x60) {
            i += high == 0xE0 ? 2 : 1;
        } else {
            if (note_sample(d, e) > t.samples) return false;
            i += d & 0x80 ? 3 : 2;
        }
    }
    return true;
}

template <Version version> bool detect_the_player(const Probe& probe) {
    PackedBytes b(probe);
    PlayerTables t;
    if (!player_tables(b, version, t)) return false;
    return version == Version::p61a ? player_61_notes(b, t) : player_5_notes(b, t);
}

NamePlan read_the_player(Reader& stream, ModuleInfo& info, MessageLocator&) {
    uint32_t samples = stream_u8(stream, samples_at) & sample_count_mask;
    uint64_t positions_at = records_at + uint64_t{samples} * record_size +
                            uint64_t{stream_u8(stream, patterns_at)} * track_table_entry;
    int positions = 0;
    while (positions < int{max_positions} &&
           stream_u8(stream, positions_at + positions) != positions_end)
        ++positions;
    return report_packed(info, {.song_length = positions, .samples = samples});
}

constexpr std::string_view the_player_4_extensions[] = {"p4x", "p40", "p41"};
constexpr std::string_view the_player_50_extensions[] = {"p50"};
constexpr std::string_view the_player_60_extensions[] = {"p60"};
constexpr std::string_view the_player_61_extensions[] = {"p61"};

} // namespace

extern const Format the_player_4_format = {
    .kind = Kind::the_player_4,
    .id = "the_player_4",
    .descriptor = packed_descriptor("The Player 4.x"),
    .extensions = the_player_4_extensions,
    .detect = detect_the_player_4,
    .read = read_the_player_4,
    .decode_song = no_song_decoder,
};

extern const Format the_player_50_format = {
    .kind = Kind::the_player_50,
    .id = "the_player_50",
    .descriptor = packed_descriptor("The Player 5.0a"),
    .extensions = the_player_50_extensions,
    .detect = detect_the_player<Version::p50a>,
    .read = read_the_player,
    .decode_song = no_song_decoder,
};

extern const Format the_player_60_format = {
    .kind = Kind::the_player_60,
    .id = "the_player_60",
    .descriptor = packed_descriptor("The Player 6.0a"),
    .extensions = the_player_60_extensions,
    .detect = detect_the_player<Version::p60a>,
    .read = read_the_player,
    .decode_song = no_song_decoder,
};

extern const Format the_player_61_format = {
    .kind = Kind::the_player_61,
    .id = "the_player_61",
    .descriptor = packed_descriptor("The Player 6.1a"),
    .extensions = the_player_61_extensions,
    .detect = detect_the_player<Version::p61a>,
    .read = read_the_player,
    .decode_song = no_song_decoder,
};

} // namespace sondrix
