/*
 * Turns order lists and streams of timed waits into the orders, patterns and timing events of a
 * Song. follow_order_jumps fills the orders and returns the map from list entries to orders, which
 * add_jump_or_break needs, so it runs before a pattern's jump effects are added. TickedSong
 * gathers waits of one rate and writes them as rows once the rate changes or finish is called.
 */
#include "formats/adlib_songs.h"

#include <algorithm>
#include <cmath>

namespace sondrix {

namespace {
constexpr uint8_t jump_entry = 0x80;
constexpr uint8_t entry_mask = 0x7F;
constexpr uint8_t most_row_ticks = 255;
constexpr uint16_t ticked_pattern_rows = 256;
constexpr size_t tempo_numbers = 256; // number 0 sets no tempo
} // namespace

EntryPlaces follow_order_jumps(std::span<const uint8_t> entries, uint8_t restart_entry,
                               Song& song) {
    constexpr size_t not_placed = SIZE_MAX;
    std::vector<size_t> place(entries.size(), not_placed);
    size_t i = 0;
    // Each step places an entry or follows a jump; jumps that only lead
    // to other jumps end once every entry has been tried.
    for (size_t steps = 0; i < entries.size() && steps <= 2 * entries.size(); ++steps) {
        if ((entries[i] & jump_entry) != 0) {
            i = entries[i] & entry_mask;
            continue;
        }
        // With entries 3, 5, 0x81 the first two become orders 0 and 1; 0x81 leads back to entry 1,
        // already placed, so the song restarts at order 1.
        if (place[i] != not_placed) {
            song.restart = static_cast<uint16_t>(place[i]);
            break;
        }
        place[i] = song.orders.size();
        song.orders.push_back({OrderType::play, static_cast<uint16_t>(entries[i])});
        ++i;
    }
    // Reached by running off the list or by a jump beyond it; a restart entry that was never
    // played leaves song.restart as it was.
    if (i >= entries.size() && restart_entry < entries.size() && place[restart_entry] != not_placed)
        song.restart = static_cast<uint16_t>(place[restart_entry]);
    EntryPlaces places(entries.size(), song.orders.size());
    for (size_t e = 0; e < entries.size(); ++e)
        if (place[e] != not_placed) places.place_[e] = place[e];
    return places;
}

bool add_jump_or_break(Pattern& p, uint16_t line, size_t channel, uint8_t effect, uint8_t param,
                       JumpAndBreak numbers, const EntryPlaces& places) {
    if (effect == numbers.jump)
        p.add(line, channel, Timing::position_jump, places.order_of(param));
    else if (effect == numbers.line_break)
        p.add(line, channel, Timing::pattern_break, param);
    else
        return false;
    return true;
}

void TickedSong::wait(uint64_t ticks, double hertz) {
    if (ticks == 0) return;
    // Waits gathered so far belong to the old rate, so they become rows before hertz_ changes.
    if (hertz != hertz_) lay_out();
    hertz_ = hertz;
    pending_ += ticks;
}

// The tempo's number in the song's table; once the table is full, the
// nearest rate in it.
uint8_t TickedSong::tempo_number(double hertz) {
    std::vector<double>& table = song_.tempo_of_value;
    if (table.empty()) table.push_back(0);
    const double tempo = tempo_of_rate(hertz);
    size_t nearest = 1;
    for (size_t i = 1; i < table.size(); ++i) {
        if (table[i] == tempo) return static_cast<uint8_t>(i);
        if (std::abs(table[i] - tempo) < std::abs(table[nearest] - tempo)) nearest = i;
    }
    if (table.size() == tempo_numbers) return static_cast<uint8_t>(nearest);
    table.push_back(tempo);
    return static_cast<uint8_t>(table.size() - 1);
}

void TickedSong::lay_out() {
    if (pending_ == 0) return;
    const uint8_t tempo = tempo_number(hertz_);
    bool first = true;
    for (; pending_ > 0; ++rows_) {
        if (rows_ >= max_rows_walked) {
            song_.cut = true;
            pending_ = 0;
            return;
        }
        // A pattern starts with no rows and grows to 256; its order is added first, while
        // patterns.size() is still its index.
        if (song_.patterns.empty() || song_.patterns.back().rows == ticked_pattern_rows) {
            song_.orders.push_back({OrderType::play, static_cast<uint16_t>(song_.patterns.size())});
            song_.patterns.emplace_back().rows = 0;
        }
        Pattern& p = song_.patterns.back();
        // A wait of 600 ticks becomes rows of 255, 255 and 90; only the first sets the tempo,
        // which the others keep.
        const auto ticks = static_cast<uint8_t>(std::min<uint64_t>(pending_, most_row_ticks));
        if (first) p.add(p.rows, 0, Timing::set_tempo, tempo);
        p.add(p.rows, 0, Timing::set_speed, ticks);
        ++p.rows;
        pending_ -= ticks;
        first = false;
    }
}

Song TickedSong::finish() {
    lay_out();
    return std::move(song_);
}

void add_track(Pattern& pattern, const Pattern& track, size_t channel) {
    // Events keep their row but take the given channel in place of their own.
    for (const TimingEvent& e : track.events) pattern.add(e.row, channel, e.what, e.value);
    pattern.note_channels |= track.note_channels != 0 ? uint64_t{1} << (channel % max_channels) : 0;
}

} // namespace sondrix
