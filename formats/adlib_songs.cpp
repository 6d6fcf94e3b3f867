#include "formats/adlib_songs.h"

namespace sondrix {

namespace {
constexpr uint8_t jump_entry = 0x80;
constexpr uint8_t entry_mask = 0x7F;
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
        if (place[i] != not_placed) {
            song.restart = static_cast<uint16_t>(place[i]);
            break;
        }
        place[i] = song.orders.size();
        song.orders.push_back({OrderType::play, static_cast<uint16_t>(entries[i])});
        ++i;
    }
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

void add_track(Pattern& pattern, const Pattern& track, size_t channel) {
    for (const TimingEvent& e : track.events) pattern.add(e.row, channel, e.what, e.value);
    pattern.note_channels |= track.note_channels != 0 ? uint64_t{1} << (channel % max_channels) : 0;
}

} // namespace sondrix
