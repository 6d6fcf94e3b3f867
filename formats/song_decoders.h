// What the pattern decoders share: each format's decoder, named in its
// record, reads the order list, the initial timing and the patterns'
// timing effects into a Song for the walk.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "formats/reader.h"
#include "formats/song_walk.h"

namespace sondrix {

struct ModuleInfo;

// The packed data of one pattern, read at once; a read past its end fails.
class PackedData {
  public:
    PackedData(Reader& stream, uint64_t offset, size_t length);
    // The file ended before the length the pattern claims.
    bool cut_short() const { return cut_short_; }
    const std::vector<uint8_t>& bytes() const { return bytes_; }
    bool next(uint8_t& b) {
        if (at_ >= bytes_.size()) return false;
        b = bytes_[at_++];
        return true;
    }
    bool skip(size_t n) {
        if (bytes_.size() - at_ < n) return false;
        at_ += n;
        return true;
    }

  private:
    std::vector<uint8_t> bytes_;
    size_t at_ = 0;
    bool cut_short_ = false;
};

// A pattern whose data ran out after rows_done rows: when the file was
// cut, only those rows are walked and the song is marked cut; otherwise
// the rows left are empty, as the trackers played them.
void finish_pattern(Pattern& p, uint16_t rows_done, const PackedData& data, Song& song);

// The initial speed and tempo a header gives; 0 keeps the default.
void set_speed_and_tempo(Song& song, uint8_t speed, uint8_t tempo);
// The same from two bytes at `at`, the speed first; false when the file
// ends before them.
bool read_speed_and_tempo(Reader& stream, uint64_t at, Song& song);

// The order list of Scream Tracker 3 and Impulse Tracker: one byte per
// entry, 254 a marker, 255 the end.
void read_marked_orders(Reader& stream, uint16_t count, Song& song);

// Rows packed as Scream Tracker 3, Poly Tracker and Impulse Tracker pack
// them: entries that each begin with a byte naming the channel and what
// follows, and a zero byte that ends the row. read_entry(what, row) reads
// the rest of one entry and is false when the data ran out.
template <typename ReadEntry>
void read_packed_rows(PackedData& data, Pattern& p, Song& song, ReadEntry read_entry) {
    uint8_t what;
    uint16_t row = 0;
    while (row < p.rows && data.next(what)) {
        if (what == 0)
            ++row;
        else if (!read_entry(what, row))
            break;
    }
    finish_pattern(p, row, data, song);
}

// One pattern of Scream Tracker 3's packed rows and timing effects,
// `length` bytes at `at` (Twin TrackPlayer keeps its patterns so, without
// the length in front).
Pattern read_scream_tracker_3_rows(Reader& stream, uint64_t at, size_t length, Song& song);

// For decoders that read a pattern channel by channel: the walk wants its
// events by row, each row's in the order of its channels.
void sort_events_by_row(Pattern& p);

// Patterns stored as rows of one fixed-size cell per channel: calls
// on_cell(row, channel, cell bytes) for every cell of the rows the data
// holds whole, then finishes the pattern.
template <typename OnCell>
void read_cell_rows(PackedData& data, Pattern& p, size_t channels, size_t cell_size, Song& song,
                    OnCell on_cell) {
    const std::vector<uint8_t>& cells = data.bytes();
    const size_t row_size = channels * cell_size;
    auto whole = static_cast<uint16_t>(
        std::min<size_t>(row_size == 0 ? 0 : cells.size() / row_size, p.rows));
    for (uint16_t row = 0; row < whole; ++row)
        for (size_t c = 0; c < channels; ++c)
            on_cell(row, c, &cells[row * row_size + c * cell_size]);
    finish_pattern(p, whole, data, song);
}

// Which of the first `count` patterns the order list plays: only those
// are decoded.
std::vector<bool> played_patterns(const Song& song, size_t count);

// A table of pattern pointers: 16-bit paragraph numbers (Scream Tracker 3,
// Poly Tracker) or 32-bit file offsets (Impulse Tracker).
struct PatternPointers {
    enum class Unit : uint8_t { paragraph_16, offset_32 };
    uint64_t at;
    size_t count;
    Unit unit;
};
// Reads through the table each pattern the orders play; a pointer of 0
// leaves an empty pattern of 64 rows.
using PatternReader = Pattern (*)(Reader& stream, uint64_t at, Song& song);
void read_pointed_patterns(Reader& stream, const PatternPointers& table, PatternReader read,
                           Song& song);

// The lettered effects of Scream Tracker 3 and Impulse Tracker (A = 1):
// A speed, B jump, C break, S extended, T tempo. Impulse Tracker adds the
// tick delay and the tempo slides, and writes the break row in hex rather
// than in decimal digits; the formats translated into them (TimingRole
// below) write it in hex too, and slide no tempo.
enum class LetterDialect : uint8_t { scream_tracker_3, impulse_tracker, translated };
struct LetterMemory {
    uint8_t tempo_slide[max_channels] = {}; // T00 repeats the last slide
};
void add_letter_effect(Pattern& p, uint16_t row, size_t channel, uint8_t command, uint8_t param,
                       LetterDialect dialect, LetterMemory& memory);

// What one of a format's own effect numbers does to the timing, for the
// formats the module libraries play as lettered effects (General Digital
// Music, DSMI AMF, Imago Orpheus, Epic MegaGames PSM): the break row in
// hex, no tempo slides.
enum class TimingRole : uint8_t {
    speed,
    tempo, // from 32 on
    position_jump,
    pattern_break,       // to the row the parameter names
    pattern_loop,        // its low digit: 0 marks the start, n loops n times
    row_delay,           // its low digit
    protracker_extended, // E6x loop, EEx row delay
    orpheus_extended,    // XAx loop, XBx row delay
    jump_in_halves,      // to the order the parameter counts in halves
    break_to_first_row,  // whatever the parameter
};
struct TimingCommand {
    uint8_t command;
    TimingRole role;
};
using TimingCommands = std::span<const TimingCommand>;
bool changes_timing(TimingCommands table, uint8_t command);
// Adds the timing of effect `command` as the format's table names it;
// commands the table leaves out change nothing.
void add_timing_command(Pattern& p, uint16_t row, size_t channel, TimingCommands table,
                        uint8_t command, uint8_t param);

// Pattern loops as libopenmpt plays the formats of trackers whose own
// rules it does not follow (Digital Tracker, Imago Orpheus): Impulse
// Tracker's, but each channel's loop carries on from pattern to pattern
// and past the song's end.
constexpr FlowRules libopenmpt_flow{.memory = FlowRules::Memory::song,
                                    .meeting = FlowRules::Meeting::later_jump_wins,
                                    .start_follows_end = true,
                                    .restarts_running_loops = true};

// The break row of the Protracker family: two decimal digits.
inline uint8_t decimal_row(uint8_t param) {
    return static_cast<uint8_t>((param >> 4) * 10 + (param & 0x0F));
}

// The Protracker effects that FastTracker 2 and others took over: B jump,
// D break, E6 loop, EE row delay, F speed (from F20 on the tempo, except
// in Soundtracker, which knew only the speed). F00 halts ProTracker and
// FastTracker 2: the song ends there.
enum class SpeedEffect : uint8_t { speed_or_tempo, speed_only };
void add_protracker_timing(Pattern& p, uint16_t row, size_t channel, uint8_t effect, uint8_t param,
                           SpeedEffect speed);
// Most cells hold no effect of timing (B, D, E, F): those are passed over
// here, inside the decoders' loops.
inline void add_protracker_effect(Pattern& p, uint16_t row, size_t channel, uint8_t effect,
                                  uint8_t param, SpeedEffect speed) {
    constexpr uint8_t first_timing_effect = 0xB;
    constexpr uint8_t volume_effect = 0xC;
    if (effect >= first_timing_effect && effect != volume_effect)
        add_protracker_timing(p, row, channel, effect, param, speed);
}

} // namespace sondrix
