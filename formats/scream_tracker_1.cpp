// Scream Tracker 1.10 (.sts): the header of Scream Tracker 2 up to its
// version, then a sub-header of its own that counts the instruments and
// orders and may ask for bytes to be skipped before the 32-byte instrument
// records (a 13-byte file name first), which the order list follows, then
// the patterns.
#include <algorithm>
#include <cstdint>

#include "formats/format.h"
#include "formats/module_info.h"
#include "formats/reader.h"
#include "formats/scream_tracker_orders.h"
#include "formats/song_decoders.h"

namespace sondrix {

namespace {

constexpr size_t tag_offset = 20, tag_size = 8;
constexpr size_t end_of_text_offset = 28, file_type_offset = 29;
constexpr size_t major_offset = 30, minor_offset = 31;
constexpr uint8_t end_of_text = 0x1A, old_end_of_text = 0x02;
constexpr uint8_t last_file_type = 2; // 1 a song with samples apart, 2 a module
constexpr uint8_t major_version = 1, minor_version = 10;

// The sub-header, from 32.
constexpr size_t instrument_count_offset = 32, order_count_offset = 34;
constexpr size_t pattern_count_offset = 36, tempo_offset = 40, channels_offset = 41;
constexpr size_t rows_offset = 42, skip_offset = 46;
constexpr uint64_t sub_header_end = 48;
constexpr uint16_t max_instruments = 32, max_orders = 256, max_patterns = 256;
constexpr uint8_t channels = 4;
constexpr uint16_t rows = 64;
constexpr uint32_t instrument_size = 32;

constexpr size_t scrm_offset = 60; // Scream Tracker 3's mark, as STMIK keeps it

// A pattern: 64 rows of 4 channels, each entry a byte of note, or one of
// three bytes that stand alone for an empty entry or a note off; then
// instrument and volume, volume and effect, and the effect's parameter.
constexpr uint8_t first_lone_entry = 251, last_lone_entry = 253;
constexpr size_t entry_rest = 3;
enum Effect : uint8_t { tempo_effect = 1, jump_effect = 2, break_effect = 3 };

// A tempo byte, as Scream Tracker 1.10 reads it: its tens the ticks per
// row, its units a factor that shortens the tick from a mixing buffer of
// 23863 Hz. libxmp's reading of the tracker's code, integer BPM included.
struct Tempo {
    uint8_t speed;
    uint8_t bpm;
};
Tempo tempo_of(uint8_t value) {
    constexpr int mix_rate = 23863;
    constexpr uint8_t speed_factor[16] = {140, 50, 25, 15, 10, 7, 6, 4, 3, 3, 2, 2, 2, 2, 1, 1};
    constexpr int lowest_bpm = 20;
    const int speed = value / 10;
    const int divisor = 50 - ((speed_factor[std::min(speed, 15)] * (value % 10)) >> 4);
    // The tracker's 16-bit arithmetic, a negative divisor included.
    const int tick_frames = (divisor != 0 ? mix_rate / divisor : -1) & 0xFFFF;
    const int bpm = (mix_rate * 5 + tick_frames) / (tick_frames * 2);
    return {static_cast<uint8_t>(std::max(speed, 1)),
            static_cast<uint8_t>(std::max(bpm, lowest_bpm))};
}

// The tracker's tag is plain text: printable ASCII, zeros, and the
// backspace and 0x0E that some trackers' texts hold.
bool is_tag_text(uint8_t c) {
    return c == 0 || c == 0x08 || c == 0x0E || (c >= 0x20 && c <= 0x7F);
}

// The instrument records, after the bytes the sub-header asks to skip; the
// order list follows them.
uint64_t instruments_at(const HeaderBytes<sub_header_end>& h) {
    return sub_header_end + h.u16le(skip_offset);
}
uint16_t instrument_count(const HeaderBytes<sub_header_end>& h) {
    return std::min(h.u16le(instrument_count_offset), max_instruments);
}
uint64_t order_list_at(const HeaderBytes<sub_header_end>& h) {
    return instruments_at(h) + uint64_t{instrument_count(h)} * instrument_size;
}

} // namespace

NamePlan read_scream_tracker_1(Reader& stream, ModuleInfo& info, MessageLocator&) {
    FormatDescriptor& d = info.current_descriptor;
    HeaderBytes<sub_header_end> h(stream, 0);
    NameTable names = d.names;
    names.first = instruments_at(h);
    names.count = instrument_count(h);

    uint8_t orders[max_orders];
    uint16_t order_count = std::min(h.u16le(order_count_offset), max_orders);
    size_t got = stream.read_at(order_list_at(h), orders, order_count);
    d.song_length = scream_tracker_song_length(orders, got);
    return names;
}

// The patterns follow the order list one after the other, each as long as
// its entries make it; a break always goes to the next pattern's first row.
std::optional<Song> decode_scream_tracker_1_song(Reader& stream, const ModuleInfo&) {
    Song song;
    HeaderBytes<sub_header_end> h(stream, 0);
    if (!h.has(sub_header_end)) {
        song.cut = true;
        return song;
    }
    const Tempo start = tempo_of(h.u8(tempo_offset));
    set_speed_and_tempo(song, start.speed, start.bpm);
    const uint16_t order_count = std::min(h.u16le(order_count_offset), max_orders);
    const uint16_t patterns = std::min(h.u16le(pattern_count_offset), max_patterns);
    const uint64_t orders_at = order_list_at(h);
    stream.seek(orders_at);
    for (uint16_t i = 0; i < order_count; ++i) {
        uint8_t order = 0;
        if (!stream.u8(order)) song.cut = true;
        if (song.cut || order > last_scream_tracker_pattern) break;
        song.orders.push_back({OrderType::play, order});
    }
    stream.seek(orders_at + order_count);
    song.patterns.resize(patterns);
    for (Pattern& p : song.patterns) {
        for (uint16_t row = 0; row < rows && !song.cut; ++row) {
            for (size_t channel = 0; channel < channels; ++channel) {
                uint8_t note = 0, entry[entry_rest];
                if (!stream.u8(note)) song.cut = true;
                if (song.cut || (note >= first_lone_entry && note <= last_lone_entry)) continue;
                if (!stream.read_exact(entry, sizeof entry)) {
                    song.cut = true;
                    continue;
                }
                const uint8_t param = entry[2];
                switch (entry[1] & 0x0F) {
                case tempo_effect:
                    if (param != 0) {
                        const Tempo t = tempo_of(param);
                        p.add(row, channel, Timing::set_speed, t.speed);
                        p.add(row, channel, Timing::set_tempo, t.bpm);
                    }
                    break;
                case jump_effect:
                    p.add(row, channel, Timing::position_jump, param);
                    break;
                case break_effect:
                    p.add(row, channel, Timing::pattern_break, 0);
                    break;
                default:
                    break;
                }
            }
            if (song.cut) p.rows = row;
        }
        if (song.cut) break;
    }
    return song;
}

constexpr std::string_view scream_tracker_1_extensions[] = {"sts"};

// libxmp's rules: a text tag, the end-of-text byte, a known file type,
// version 1.10, and the sub-header's counts within their bounds with four
// channels of 64-row patterns; an STMIK file is not one.
bool detect_scream_tracker_1(const Probe& probe) {
    if (!probe.has(sub_header_end) || probe.at(major_offset) != major_version ||
        probe.at(minor_offset) != minor_version)
        return false;
    uint8_t eot = probe.at(end_of_text_offset);
    if ((eot != end_of_text && eot != old_end_of_text) ||
        probe.at(file_type_offset) > last_file_type)
        return false;
    for (size_t i = tag_offset; i < tag_offset + tag_size; ++i)
        if (!is_tag_text(probe.at(i))) return false;
    auto u16 = [&](size_t at) { return get_u16le(probe.head() + at); };
    if (u16(instrument_count_offset) > max_instruments || u16(order_count_offset) > max_orders ||
        u16(pattern_count_offset) > max_patterns || probe.at(channels_offset) != channels ||
        u16(rows_offset) != rows)
        return false;
    return !probe.is(scrm_offset, "SCRM");
}

// Who made it, in formats/header_facts.cpp.
void read_scream_tracker_1_facts(Reader& stream, const ModuleInfo& info, ModuleFacts& facts);

extern const Format scream_tracker_1_format = {
    .kind = Kind::scream_tracker_1,
    .id = "scream_tracker_1",
    .descriptor = {.type_name = "Scream Tracker 1.10",
                   .channel_count = channels,
                   .song_name_length = 20,
                   .names = {.stride = instrument_size, .width = 12}},
    .extensions = scream_tracker_1_extensions,
    .detect = detect_scream_tracker_1,
    .read = read_scream_tracker_1,
    .decode_song = decode_scream_tracker_1_song,
    .read_facts = read_scream_tracker_1_facts,
};

} // namespace sondrix
