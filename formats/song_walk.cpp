#include "formats/song_walk.h"

#include <algorithm>
#include <array>
#include <bit>

namespace sondrix {

namespace {

// A tick lasts 2.5 / tempo seconds (the Amiga's 50 Hz at 125 BPM).
constexpr double tick_seconds_at_one_bpm = 2.5;
// Tempo slides stop at the limits Impulse Tracker keeps.
constexpr double slowest_slid_tempo = 32;
constexpr double fastest_slid_tempo = 255;

const Pattern empty_pattern{};

struct Loop {
    uint16_t start = 0;
    uint8_t remaining = 0; // 0: not looping
};

struct WalkState {
    size_t order = 0;
    uint16_t row = 0;
    uint8_t speed = default_speed;
    double tempo = default_tempo;
    std::array<Loop, max_channels> loops{};
    int active_loops = 0;       // channels whose loop counter runs
    uint64_t loop_channels = 0; // one bit per channel with loop events in this pattern
    uint16_t next_pattern_row = 0;
    double seconds = 0;
};

// A set of state hashes, open addressing with linear probing: the walk
// inserts one per row inside pattern loops, and nodes of a node-based set
// would cost an allocation each.
class HashSet {
  public:
    // False when the hash was there already.
    bool insert(uint64_t h) {
        if (h == empty_slot) h = 1;
        if ((count_ + 1) * 2 > slots_.size()) grow();
        size_t mask = slots_.size() - 1;
        for (size_t i = h & mask;; i = (i + 1) & mask) {
            if (slots_[i] == h) return false;
            if (slots_[i] == empty_slot) {
                slots_[i] = h;
                ++count_;
                return true;
            }
        }
    }
    size_t size() const { return count_; }

  private:
    static constexpr uint64_t empty_slot = 0;
    static constexpr size_t first_capacity = 256;

    void grow() {
        std::vector<uint64_t> old = std::move(slots_);
        slots_.assign(std::max(first_capacity, old.size() * 2), empty_slot);
        count_ = 0;
        for (uint64_t h : old)
            if (h != empty_slot) insert(h);
    }

    std::vector<uint64_t> slots_;
    size_t count_ = 0;
};

// The states the walk has played. Outside pattern loops a state is its
// order and row, one bit each; inside them the loop counters and starts
// belong to it, and the state is kept as a hash. Loops that carry on from
// pattern to pattern carry starts from every pattern before, so there the
// running counters alone belong to it, as libopenmpt counts them.
class Visited {
  public:
    Visited(size_t orders, size_t rows, FlowRules::Memory memory)
        : stride_(rows), counters_alone_(memory == FlowRules::Memory::song),
          bits_(orders * rows, false) {}
    bool test_and_set(const WalkState& s) {
        if (s.active_loops != 0) return !looping_.insert(hash(s));
        size_t i = s.order * stride_ + s.row;
        bool was = bits_[i];
        bits_[i] = true;
        return was;
    }

    size_t looping_states() const { return looping_.size(); }

  private:
    uint64_t hash(const WalkState& s) const {
        constexpr uint64_t fnv_prime = 0x100000001b3;
        uint64_t h = 0xcbf29ce484222325;
        auto mix = [&h](uint64_t v) { h = (h ^ v) * fnv_prime; };
        mix(s.order);
        mix(s.row);
        for (uint64_t bits = s.loop_channels; bits != 0; bits &= bits - 1) {
            auto c = static_cast<size_t>(std::countr_zero(bits));
            const Loop& loop = s.loops[c];
            if (!counters_alone_)
                mix(c << 24 | uint64_t(loop.start) << 8 | loop.remaining);
            else if (loop.remaining != 0)
                mix(c << 24 | loop.remaining);
        }
        return h;
    }

    size_t stride_;
    bool counters_alone_;
    std::vector<bool> bits_;
    HashSet looping_;
};

// What the events of one row ask for, gathered before the row is timed.
struct RowEffects {
    std::optional<uint16_t> break_row;
    std::optional<uint16_t> jump_order;
    std::optional<uint16_t> loop_back_to;
    std::optional<uint8_t> row_delay; // the first one on the row counts
    uint32_t tick_delay = 0;
    double slide = 0; // tempo change per tick after the first
    bool stop = false;
};

// A loop end on the row: the first one sets the channel's count, the
// later ones count it down, and each but the last jumps back.
void repeat_loop(const FlowRules& rules, uint8_t channel, uint8_t count, WalkState& s,
                 RowEffects& fx) {
    Loop& loop = s.loops[channel];
    if (loop.remaining == 0) {
        loop.remaining = count;
        ++s.active_loops;
    } else if (--loop.remaining == 0) {
        --s.active_loops;
        if (rules.start_follows_end) loop.start = static_cast<uint16_t>(s.row + 1);
        if (rules.end_cancels_jumps) fx.loop_back_to.reset();
        return;
    }
    fx.loop_back_to = loop.start;
    switch (rules.meeting) {
    case FlowRules::Meeting::loop_wins:
    case FlowRules::Meeting::break_wins:
        break;
    case FlowRules::Meeting::break_to_loop_row:
        if (fx.break_row || fx.jump_order) fx.break_row = loop.start;
        break;
    case FlowRules::Meeting::later_jump_wins:
        fx.jump_order.reset();
        break;
    }
}

// Whether the row's break or jump, if it has one, is taken rather than a
// loop's jump back.
bool break_taken(const FlowRules& rules, const RowEffects& fx) {
    switch (rules.meeting) {
    case FlowRules::Meeting::loop_wins:
        return !fx.loop_back_to;
    case FlowRules::Meeting::break_wins:
    case FlowRules::Meeting::break_to_loop_row:
        return true;
    case FlowRules::Meeting::later_jump_wins:
        return !fx.loop_back_to || fx.jump_order;
    }
    return true;
}

RowEffects apply_events(const Song& song, const Pattern& pattern, WalkState& s) {
    RowEffects fx;
    auto first = std::lower_bound(pattern.events.begin(), pattern.events.end(), s.row,
                                  [](const TimingEvent& e, uint16_t row) { return e.row < row; });
    for (auto e = first; e != pattern.events.end() && e->row == s.row; ++e) {
        Loop& loop = s.loops[e->channel];
        switch (e->what) {
        case Timing::set_speed:
            if (e->value != 0) s.speed = e->value;
            break;
        case Timing::set_tempo:
            if (e->value != 0) s.tempo = song.tempo_for(e->value);
            break;
        case Timing::tempo_slide_down:
            fx.slide = -e->value;
            break;
        case Timing::tempo_slide_up:
            fx.slide = e->value;
            break;
        case Timing::pattern_break:
            fx.break_row = e->value;
            break;
        case Timing::position_jump:
            fx.jump_order = e->value;
            if (song.flow.jump_clears_break_row) fx.break_row.reset();
            break;
        case Timing::loop_start:
            if (song.flow.start_ignored_while_looping && loop.remaining != 0) break;
            loop.start = s.row;
            s.loop_channels |= uint64_t{1} << e->channel;
            break;
        case Timing::loop_repeat:
            s.loop_channels |= uint64_t{1} << e->channel;
            repeat_loop(song.flow, e->channel, e->value, s, fx);
            break;
        case Timing::row_delay:
            if (!fx.row_delay) fx.row_delay = e->value;
            break;
        case Timing::tick_delay:
            fx.tick_delay += e->value;
            break;
        case Timing::song_stop:
            fx.stop = true;
            break;
        }
    }
    return fx;
}

// Whether the loops carry on into the pattern the song goes on with.
void carry_loops(const FlowRules& rules, WalkState& s) {
    if (rules.memory == FlowRules::Memory::pattern) {
        s.loops.fill(Loop{});
        s.active_loops = 0;
        s.loop_channels = 0;
    }
    s.next_pattern_row = 0;
}

void time_row(const RowEffects& fx, WalkState& s) {
    uint32_t ticks = (s.speed + fx.tick_delay) * (1u + fx.row_delay.value_or(0));
    if (fx.slide == 0) {
        s.seconds += ticks * tick_seconds_at_one_bpm / s.tempo;
        return;
    }
    for (uint32_t tick = 0; tick < ticks; ++tick) {
        if (tick != 0)
            s.tempo = std::clamp(s.tempo + fx.slide, slowest_slid_tempo, fastest_slid_tempo);
        s.seconds += tick_seconds_at_one_bpm / s.tempo;
    }
}

// The first order from `order` on that plays a pattern; orders.size() when
// the song ends before one.
size_t next_playing_order(const Song& song, size_t order) {
    for (; order < song.orders.size(); ++order) {
        if (song.orders[order].type == OrderType::end) return song.orders.size();
        if (song.orders[order].type == OrderType::play) return order;
    }
    return order;
}

uint16_t widest_pattern(const Song& song) {
    uint16_t rows = default_pattern_rows;
    for (const Pattern& p : song.patterns) rows = std::max(rows, p.rows);
    return rows;
}

} // namespace

const Pattern* Song::pattern_at(size_t order) const {
    uint16_t number = orders[order].pattern;
    return number < patterns.size() ? &patterns[number] : &empty_pattern;
}

namespace {

// Walks of one song's orders that share what they played: a song that
// runs into rows another has played ends there, as a loop.
class SongWalker {
  public:
    explicit SongWalker(const Song& song)
        : song_(song), visited_(song.orders.size(), widest_pattern(song), song.flow.memory),
          reached_(song.orders.size(), false) {}

    // The song that starts at first; the one from the first order goes on
    // at the restart position after its end.
    PlayingTime walk(size_t first, bool restarts);
    // An order no walk has played a row of.
    bool reached(size_t order) const { return reached_[order]; }
    // The rows of all walks so far.
    uint64_t rows_walked() const { return rows_walked_; }

  private:
    const Song& song_;
    Visited visited_;
    std::vector<bool> reached_;
    uint64_t rows_walked_ = 0;
};

PlayingTime SongWalker::walk(size_t first, bool restarts) {
    const Song& song = song_;
    Visited& visited = visited_;
    PlayingTime result;
    result.state = PlayingTime::State::walked;
    result.incomplete = song.cut;

    WalkState s;
    s.speed = song.speed != 0 ? song.speed : default_speed;
    s.tempo = song.tempo != 0 ? song.tempo : default_tempo;
    s.order = next_playing_order(song, first);
    bool restarted = !restarts;
    size_t last_order = song.orders.size(); // none yet

    uint32_t walked = 0;
    for (;; ++walked) {
        if (s.order >= song.orders.size()) {
            // The song's end, or where it starts over.
            if (song.flow.restarts_running_loops && s.active_loops != 0) {
                // Orders of empty patterns alone would bring the walk back
                // here without a row.
                if (walked >= max_rows_walked) {
                    result.incomplete = true;
                    break;
                }
                s.order = next_playing_order(song, song.restart.value_or(0));
                s.row = 0;
                if (s.order >= song.orders.size()) break;
                continue;
            }
            if (!song.restart || restarted) break;
            restarted = true;
            s.order = next_playing_order(song, *song.restart);
            s.row = 0;
            if (s.order >= song.orders.size()) break;
        }
        const Pattern& pattern = *song.pattern_at(s.order);
        if (pattern.rows == 0) {
            // Nothing of it could be read.
            s.order = next_playing_order(song, s.order + 1);
            s.row = 0;
            continue;
        }
        if (s.row >= pattern.rows) s.row = 0;
        if (visited.test_and_set(s)) {
            result.loops = true;
            break;
        }
        if (walked == max_rows_walked || visited.looping_states() > max_looping_states) {
            result.incomplete = true;
            break;
        }
        if (s.order != last_order) {
            // Once per order played rather than per row: the walk's inner loop.
            last_order = s.order;
            reached_[s.order] = true;
            result.note_channels |= pattern.note_channels;
        }

        RowEffects fx = apply_events(song, pattern, s);
        double row_began = s.seconds;
        time_row(fx, s);
        if (fx.stop) {
            result.stopped_at = StopPoint{s.order, s.row, row_began};
            break;
        }

        const bool leaves = (fx.jump_order || fx.break_row) && break_taken(song.flow, fx);
        if (fx.loop_back_to && !leaves) {
            s.row = *fx.loop_back_to;
            if (song.flow.row_carries_over) s.next_pattern_row = s.row;
            if (s.row < pattern.rows) continue;
            // A start kept from a longer pattern: the song goes on with the
            // next order.
            s.order = next_playing_order(song, s.order + 1);
            s.row = 0;
        } else if (leaves) {
            s.order = next_playing_order(song, fx.jump_order.value_or(s.order + 1));
            s.row = fx.break_row.value_or(s.next_pattern_row);
        } else if (++s.row >= pattern.rows) {
            s.order = next_playing_order(song, s.order + 1);
            s.row = s.next_pattern_row;
        } else {
            continue;
        }
        carry_loops(song.flow, s);
    }
    rows_walked_ += walked;
    result.seconds = s.seconds;
    return result;
}

} // namespace

PlayingTime walk_song(const Song& song) {
    return SongWalker(song).walk(0, true);
}

std::vector<SongStart> walk_songs(const Song& song, uint64_t row_budget) {
    SongWalker walker(song);
    std::vector<SongStart> songs{{next_playing_order(song, 0), walker.walk(0, true)}};
    for (size_t order = 0; order < song.orders.size() && walker.rows_walked() < row_budget;
         ++order) {
        if (song.orders[order].type != OrderType::play || walker.reached(order) ||
            song.pattern_at(order)->rows == 0)
            continue;
        songs.push_back({order, walker.walk(order, false)});
    }
    return songs;
}

} // namespace sondrix
