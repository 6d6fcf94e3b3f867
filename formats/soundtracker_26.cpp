// MnemoTroN's SoundTracker 2.6 ("MTN\0") and Ice Tracker ("IT10"): the
// song name and 31 sample records of a Protracker module, the song length
// and the track count, then for each of 128 patterns the numbers of its
// four tracks; the mark at offset 1464, then the tracks, each 64 cells of
// one channel. Pattern n plays at order n.
#include <algorithm>
#include <array>

#include "formats/format.h"
#include "formats/module_facts.h"
#include "formats/module_info.h"
#include "formats/song_decoders.h"

namespace sondrix {

namespace {

constexpr uint64_t song_length_at = 950;
constexpr uint64_t track_count_at = 951;
constexpr uint64_t track_table_at = 952;
constexpr size_t channels = 4;
constexpr size_t max_orders = 128;
constexpr uint64_t mark_at = 1464;
constexpr uint64_t tracks_at = 1468;
constexpr size_t cell_size = 4;
constexpr size_t track_bytes = cell_size * default_pattern_rows;
constexpr size_t record_size = 30;
constexpr size_t first_record = 20;
constexpr size_t samples = 31;

// The sample records' bytes out of range (finetune past 15, volume past
// 64, lengths past 32 KiB words), counted as libopenmpt counts them; too
// many and the file is none.
constexpr int max_invalid_bytes = 40;

int invalid_bytes(const uint8_t* record) {
    constexpr size_t length_at = 22, finetune_at = 24, volume_at = 25, loop_length_at = 28;
    int n = 0;
    n += record[finetune_at] > 15 ? 1 : 0;
    n += record[volume_at] > 64 ? 1 : 0;
    n += record[length_at] > 0x7F ? 1 : 0;
    n += record[loop_length_at] > 0x7F ? 1 : 0;
    return n;
}

bool detect_soundtracker_26(const Probe& probe) {
    if (!probe.is(mark_at, std::string_view("MTN\0", 4)) && !probe.is(mark_at, "IT10"))
        return false;
    int invalid = 0;
    for (size_t i = 0; i < samples; ++i)
        invalid += invalid_bytes(probe.head() + first_record + i * record_size);
    if (invalid > max_invalid_bytes || probe.at(song_length_at) > max_orders) return false;
    const uint8_t tracks = probe.at(track_count_at);
    for (uint64_t at = track_table_at; at < mark_at; ++at)
        if (probe.at(at) > tracks) return false;
    return true;
}

NamePlan read_soundtracker_26(Reader& stream, ModuleInfo& info, MessageLocator&) {
    uint8_t length;
    stream.seek(song_length_at);
    if (stream.u8(length)) info.current_descriptor.song_length = length;
    return info.current_descriptor.names;
}

constexpr uint8_t effect_speed = 0xF;
constexpr uint8_t effect_jump = 0xB;
constexpr uint8_t effect_break = 0xD;

// F is always the speed, its high digit when it has one. Both digits set
// and unlike swing: the rows from there on take them in turn, high first.
struct Swing {
    uint8_t speeds = 0; // high digit: this row's speed, low: the next one's
};

std::optional<Song> decode_soundtracker_26_song(Reader& stream, const ModuleInfo&) {
    Song song;
    uint8_t length = 0;
    std::array<uint8_t, max_orders * channels> table{};
    stream.seek(song_length_at);
    if (!stream.u8(length) ||
        stream.read_at(track_table_at, table.data(), table.size()) != table.size()) {
        song.cut = true;
        return song;
    }
    length = std::min<uint8_t>(length, max_orders);
    song.patterns.resize(length);
    Swing swing;
    for (uint8_t n = 0; n < length; ++n) {
        song.orders.push_back({OrderType::play, n});
        Pattern& p = song.patterns[n];
        std::array<PackedData, channels> tracks = {
            PackedData(stream, tracks_at + table[n * channels + 0] * track_bytes, track_bytes),
            PackedData(stream, tracks_at + table[n * channels + 1] * track_bytes, track_bytes),
            PackedData(stream, tracks_at + table[n * channels + 2] * track_bytes, track_bytes),
            PackedData(stream, tracks_at + table[n * channels + 3] * track_bytes, track_bytes)};
        uint16_t rows = default_pattern_rows;
        for (const PackedData& t : tracks)
            rows = std::min(rows, static_cast<uint16_t>(t.bytes().size() / cell_size));
        for (uint16_t row = 0; row < rows; ++row) {
            for (size_t c = 0; c < channels; ++c) {
                const uint8_t* cell = &tracks[c].bytes()[row * cell_size];
                const uint8_t effect = cell[2] & 0x0F, param = cell[3];
                if (effect == effect_jump || effect == effect_break) {
                    add_protracker_effect(p, row, c, effect, param, SpeedEffect::speed_only);
                } else if (effect == effect_speed && param != 0) {
                    const uint8_t high = param >> 4, low = param & 0x0F;
                    swing.speeds = high != 0 && low != 0 && high != low ? param : 0;
                    p.add(row, c, Timing::set_speed, high != 0 ? high : low);
                }
            }
            if (swing.speeds != 0) {
                p.add(row, 0, Timing::set_speed, swing.speeds >> 4);
                swing.speeds = static_cast<uint8_t>(swing.speeds << 4 | swing.speeds >> 4);
            }
        }
        if (rows < default_pattern_rows) {
            p.rows = rows;
            song.cut = true;
        }
    }
    return song;
}

void read_soundtracker_26_facts(Reader& stream, const ModuleInfo&, ModuleFacts& facts) {
    char mark[4] = {};
    if (stream.read_at(mark_at, mark, sizeof mark) != sizeof mark) return;
    facts.tracker = std::string_view(mark, sizeof mark) == "IT10" ? "Ice Tracker 1.0 / 1.1"
                                                                  : "SoundTracker 2.6";
    uint8_t length;
    stream.seek(song_length_at);
    if (stream.u8(length)) facts.orders = facts.patterns = length;
    facts.initial_speed = default_speed;
    facts.initial_tempo = default_tempo;
}

constexpr std::string_view extensions[] = {"st26", "ice", "mod"};

} // namespace

extern const Format soundtracker_26_format = {
    .kind = Kind::soundtracker_26,
    .id = "soundtracker_26",
    .descriptor =
        {.type_name = "SoundTracker 2.6/Ice",
         .channel_count = channels,
         .song_name_length = 20,
         .names = {.first = first_record, .stride = record_size, .count = samples, .width = 22},
         .charset = TextCharset::iso_8859_1},
    .extensions = extensions,
    .detect = detect_soundtracker_26,
    .read = read_soundtracker_26,
    .decode_song = decode_soundtracker_26_song,
    .read_facts = read_soundtracker_26_facts,
};

} // namespace sondrix
