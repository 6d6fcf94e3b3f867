// The playing time of a module, found by following its order list and the
// rows of its patterns with the tracker's timing, without mixing a sound.
// Each format's pattern decoder turns its effects into the few timing
// events below; the walk is the same for all of them.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

namespace sondrix {

// What a row can do to the timing of the song.
enum class Timing : uint8_t {
    set_speed,        // ticks per row
    set_tempo,        // beats per minute
    tempo_slide_down, // by value on each tick after the first
    tempo_slide_up,
    pattern_break, // to row value of the next order
    position_jump, // to order value
    loop_start,    // this channel's pattern loop begins on this row
    loop_repeat,   // back to the loop start, value times
    row_delay,     // the row is played value more times
    tick_delay,    // value more ticks on the row
    song_stop,     // the song ends after this row
};

struct TimingEvent {
    uint16_t row;
    uint8_t channel;
    Timing what;
    uint8_t value;
};

constexpr uint16_t default_pattern_rows = 64;
constexpr uint8_t default_speed = 6;
constexpr uint8_t default_tempo = 125;
constexpr size_t max_channels = 64;

struct Pattern {
    uint16_t rows = default_pattern_rows;
    std::vector<TimingEvent> events; // in row order
    // The channels with a note in the pattern, a bit each, where the
    // decoder reads the notes (Song::notes_read).
    uint64_t note_channels = 0;

    void add_note(size_t channel) { note_channels |= uint64_t{1} << (channel % max_channels); }
    void add(uint16_t row, size_t channel, Timing what, uint8_t value) {
        events.push_back({row, static_cast<uint8_t>(channel % max_channels), what, value});
    }
};

enum class OrderType : uint8_t {
    play, // plays pattern
    skip, // a marker that plays nothing
    end,  // the song ends here
};

struct OrderEntry {
    OrderType type = OrderType::play;
    uint16_t pattern = 0;
};

// How a tracker's pattern loops live on and meet breaks and jumps, and
// how those meet each other. The defaults are ProTracker's as the walk
// first knew them: each channel has a loop of its own, begun anew in each
// pattern, and a loop's jump back wins over a break or jump on its row,
// which goes to the break's row whichever comes first.
struct FlowRules {
    // Whether a channel's loop, its start row and its count, carries on
    // into the next pattern.
    enum class Memory : uint8_t {
        pattern, // each pattern begins without loops
        song,    // the loops carry on however the song goes on
    };
    Memory memory = Memory::pattern;
    // What a row does that has a loop's jump back and a break or jump too.
    enum class Meeting : uint8_t {
        loop_wins,
        break_wins, // libxmp's own rule
        // The break or jump is taken; a loop that jumps after it on the row
        // sends it to the loop's start row (Liquid Tracker).
        break_to_loop_row,
        // A jump in a channel after the loop's is taken; breaks and the
        // jumps before it wait (libopenmpt, as Impulse Tracker).
        later_jump_wins,
    };
    Meeting meeting = Meeting::loop_wins;
    // Impulse Tracker starts the next loop of a channel on the row after a
    // finished one; the others keep the start row.
    bool start_follows_end = false;
    // FastTracker 2 keeps the row a loop went back to and starts the next
    // pattern there.
    bool row_carries_over = false;
    // A loop start is passed over in a channel whose loop runs.
    bool start_ignored_while_looping = false;
    // A loop that ends takes back the jumps of the loops before it on its
    // row.
    bool end_cancels_jumps = false;
    // A song that ends while a loop count runs goes on at its restart
    // order, or the first, with the loops as they stand (libopenmpt).
    bool restarts_running_loops = false;
    // A jump takes back the row of a break before it on the row: the next
    // pattern begins at its first row (libxmp).
    bool jump_clears_break_row = false;
};

// A song as the walk needs it. A pattern number past the decoded patterns
// plays 64 empty rows, as the trackers did.
struct Song {
    std::vector<OrderEntry> orders;
    std::vector<Pattern> patterns;
    uint8_t speed = default_speed;
    double tempo = default_tempo; // timer rates can give fractions
    FlowRules flow;
    // The order the song goes on with after its last one, when the file
    // names one; without it the song ends there.
    std::optional<uint16_t> restart;
    // Some pattern data lay past the end of the file or was corrupt.
    bool cut = false;
    // The decoder marked the patterns' channels with notes.
    bool notes_read = false;
    // For formats whose tempo numbers are not beats per minute: the tempo
    // each value of a set_tempo event stands for.
    std::vector<double> tempo_of_value;

    double tempo_for(uint8_t value) const {
        return value < tempo_of_value.size() ? tempo_of_value[value] : value;
    }

    const Pattern* pattern_at(size_t order) const;
};

// Where a stop effect ended the song, and when that row began.
struct StopPoint {
    size_t order = 0;
    uint16_t row = 0;
    double seconds = 0;
};

struct PlayingTime {
    enum class State : uint8_t {
        not_available, // no decoder for the kind, or a version it cannot read
        walked,
    };
    State state = State::not_available;
    double seconds = 0;
    bool loops = false;      // the song goes back to a row it has played
    bool incomplete = false; // patterns cut short, or the walk bound reached
    std::optional<StopPoint> stopped_at;
    // The channels with notes in the patterns walked, a bit each.
    uint64_t note_channels = 0;

    bool available() const { return state == State::walked; }
};

// Rows visited before the walk gives up: 256 orders of 256 rows, each
// repeated by pattern loops up to 16 times.
constexpr uint32_t max_rows_walked = 256 * 256 * 16;
// States inside pattern loops kept to find a repeat; nested loops that
// would need more never end in practice.
constexpr size_t max_looping_states = 1 << 16;

PlayingTime walk_song(const Song& song);

// Each song the orders hold: the one from the first order, then one from
// each order that no song before has reached, walked until it ends or
// plays a row that one before has played.
struct SongStart {
    size_t first_order = 0;
    PlayingTime time;
};
// The rows all the songs of a file may take together: a file whose many
// orders each start a song that runs to the bound would otherwise take
// that long for each. No further song is looked for once they are spent.
constexpr uint64_t max_rows_for_songs = 4 * uint64_t{max_rows_walked};
std::vector<SongStart> walk_songs(const Song& song, uint64_t row_budget = max_rows_for_songs);

} // namespace sondrix
