// What the AdLib trackers' pattern decoders share: order lists with jump
// entries, patterns built of numbered tracks, and the timer rate of their
// players in the walk's measure.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "formats/song_walk.h"

namespace sondrix {

// A player called `hertz` times a second ticks as the walk's tempo of
// 2.5 times that (the Amiga's 50 Hz at 125 BPM).
constexpr double tempo_of_rate(double hertz) {
    return hertz * 2.5;
}

// The walk's order of each entry of an order list, for the jump effects
// that name entries; an entry never played ends the song.
class EntryPlaces {
  public:
    explicit EntryPlaces(size_t entries, size_t end) : place_(entries, end), end_(end) {}
    uint8_t order_of(uint8_t entry) const {
        return static_cast<uint8_t>(entry < place_.size() ? place_[entry] : end_);
    }

  private:
    friend EntryPlaces follow_order_jumps(std::span<const uint8_t>, uint8_t, Song&);
    std::vector<size_t> place_;
    size_t end_;
};

// Order lists whose entries from 0x80 on send the song to the entry their
// low seven bits name (Reality AdLib Tracker, AMUSIC, Digital-FM): the
// orders as played, each entry once. An entry met again ends the song
// there, as a loop to its place; past the last entry the song starts over
// at restart_entry.
EntryPlaces follow_order_jumps(std::span<const uint8_t> entries, uint8_t restart_entry, Song& song);

// The jump to an order entry and the break to a line of the next order,
// as AMUSIC and Surprise! Adlib Tracker number them; false for any other
// effect.
struct JumpAndBreak {
    uint8_t jump;
    uint8_t line_break;
};
bool add_jump_or_break(Pattern& p, uint16_t line, size_t channel, uint8_t effect, uint8_t param,
                       JumpAndBreak numbers, const EntryPlaces& places);

// Songs kept as a stream of timed events rather than patterns (Ken
// Silverman's KSM, IMPlay's IMS): the ticks they wait at each timer rate,
// laid out as rows of up to 255 ticks in patterns of 256 rows, an order
// each. Past the walk's bound of rows the song is cut.
class TickedSong {
  public:
    void wait(uint64_t ticks, double hertz);
    Song finish();

  private:
    void lay_out();
    uint8_t tempo_number(double hertz);

    Song song_;
    uint64_t rows_ = 0;
    uint64_t pending_ = 0;
    double hertz_ = 0;
};

// Trackers that store a pattern as one track per channel: the tracks'
// events (each read as a pattern of channel 0) put on their channels.
void add_track(Pattern& pattern, const Pattern& track, size_t channel);

} // namespace sondrix
