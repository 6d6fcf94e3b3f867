// The song of Ultra Tracker: behind the song text and the sample records
// the 256-entry order list, the channel and pattern counts (each less one)
// and from version 3 on a pan byte per channel; then the events of every
// pattern on channel 0, every pattern on channel 1, and so on, 64 rows
// each. An event is 5 bytes (note, sample, two effect nibbles and their
// parameters); a 0xFC byte and a count before one repeat it.
#include <algorithm>

#include "formats/song_decoders.h"
#include "formats/ultra_tracker_layout.h"

namespace sondrix {

namespace {

using namespace ultra_tracker_layout;

constexpr uint8_t pan_bytes_version = '3';

constexpr uint8_t repeat_mark = 0xFC;
constexpr size_t event_size = 5;
// In an event: the effect nibbles, then the low nibble's parameter, then
// the high nibble's.
constexpr size_t effects_in_event = 2;
constexpr size_t low_param_in_event = 3;
constexpr size_t high_param_in_event = 4;

// Ultra Tracker has no position jump: its B sets the balance.
constexpr uint8_t effect_break = 0xD;
constexpr uint8_t effect_speed = 0xF; // above 0x2F the tempo; 0 both defaults
constexpr uint8_t last_speed = 0x2F;

void add_effect(Pattern& p, uint16_t row, size_t channel, uint8_t effect, uint8_t param) {
    switch (effect) {
    case effect_break:
        p.add(row, channel, Timing::pattern_break, decimal_row(param));
        break;
    case effect_speed:
        if (param == 0) {
            p.add(row, channel, Timing::set_speed, default_speed);
            p.add(row, channel, Timing::set_tempo, default_tempo);
        } else {
            p.add(row, channel, param <= last_speed ? Timing::set_speed : Timing::set_tempo, param);
        }
        break;
    default:
        break;
    }
}

} // namespace

std::optional<Song> decode_ultra_tracker_song(Reader& stream, const ModuleInfo&) {
    Song song;
    uint8_t version = 0;
    uint8_t lines = 0;
    uint8_t samples = 0;
    if (!stream.seek(version_digit_offset) || !stream.u8(version) ||
        !stream.seek(text_line_count_offset) || !stream.u8(lines) ||
        !stream.seek(song_text_offset + uint64_t{lines} * text_line_width) || !stream.u8(samples)) {
        song.cut = true;
        return song;
    }
    uint64_t record = version >= wide_records_version ? wide_record_size : record_size;
    uint8_t orders[order_list_size] = {};
    uint8_t last_channel = 0;
    uint8_t last_pattern = 0;
    if (!stream.skip(samples * record) || !stream.read_exact(orders, sizeof orders) ||
        !stream.u8(last_channel) || !stream.u8(last_pattern)) {
        song.cut = true;
        return song;
    }
    size_t channels = last_channel + 1u;
    size_t patterns = last_pattern + 1u;
    uint64_t events_at = stream.tell() + (version >= pan_bytes_version ? channels : 0);
    for (uint8_t o : orders) {
        if (o == end_of_orders) break;
        song.orders.push_back({o < patterns ? OrderType::play : OrderType::skip, o});
    }

    // Runs of repeated events may go on into the next pattern or channel.
    song.patterns.resize(patterns);
    const size_t events = channels * patterns * default_pattern_rows;
    PackedData data(stream, events_at, events * event_size);
    size_t done = 0;
    uint8_t first = 0;
    while (done < events && data.next(first)) {
        uint8_t event[event_size] = {first};
        uint8_t count = 1;
        if (first == repeat_mark && (!data.next(count) || !data.next(event[0]))) break;
        bool whole = true;
        for (size_t i = 1; i < event_size && whole; ++i) whole = data.next(event[i]);
        if (!whole) break;
        for (unsigned n = 0; n < std::max<unsigned>(count, 1) && done < events; ++n, ++done) {
            size_t channel = done / (patterns * default_pattern_rows);
            Pattern& p = song.patterns[done / default_pattern_rows % patterns];
            auto row = static_cast<uint16_t>(done % default_pattern_rows);
            add_effect(p, row, channel, event[effects_in_event] & 0x0F, event[low_param_in_event]);
            add_effect(p, row, channel, event[effects_in_event] >> 4, event[high_param_in_event]);
        }
    }
    if (done < events) song.cut = true;
    // The events came channel by channel; the walk wants them by row.
    for (Pattern& p : song.patterns) sort_events_by_row(p);
    return song;
}

} // namespace sondrix
