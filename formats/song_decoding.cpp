// What the pattern decoders share: the marked order list, the reading of
// one pattern's data, and the Protracker and the lettered effects.
#include "formats/song_decoders.h"

#include <algorithm>

#include "formats/byte_source.h"

namespace sondrix {

namespace {

constexpr uint8_t marker = 254;
constexpr uint8_t end_of_song = 255;

constexpr uint8_t effect_jump = 0xB;
constexpr uint8_t effect_break = 0xD;
constexpr uint8_t effect_extended = 0xE;
constexpr uint8_t effect_speed = 0xF;
constexpr uint8_t extended_pattern_loop = 0x6;
constexpr uint8_t extended_pattern_delay = 0xE;
// F1F still sets speed 31, while F20 is the first to set the tempo, to 32.
constexpr uint8_t first_tempo_param = 32;

// '@' stands just before 'A' in ASCII, so the letters count from 1: A is 1, S is 19, T is 20.
constexpr uint8_t letter_speed = 'A' - '@';
constexpr uint8_t letter_jump = 'B' - '@';
constexpr uint8_t letter_break = 'C' - '@';
constexpr uint8_t letter_extended = 'S' - '@';
constexpr uint8_t letter_tempo = 'T' - '@';
constexpr uint8_t extended_tick_delay = 0x6;
constexpr uint8_t extended_loop = 0xB;
constexpr uint8_t extended_row_delay = 0xE;
constexpr uint8_t first_tempo = 0x20; // T00..T1F slide the tempo
// Tested only below first_tempo: T13 slides up by 3, T03 down by 3.
constexpr uint8_t slide_up = 0x10;

} // namespace

void set_speed_and_tempo(Song& song, uint8_t speed, uint8_t tempo) {
    if (speed != 0) song.speed = speed;
    if (tempo != 0) song.tempo = tempo;
}

// Both bytes are read before either is applied, so a file that ends between them leaves the song's
// timing as it was. Marking the song cut is left to the caller.
bool read_speed_and_tempo(Reader& stream, uint64_t at, Song& song) {
    uint8_t speed = 0;
    uint8_t tempo = 0;
    if (!stream.seek(at) || !stream.u8(speed) || !stream.u8(tempo)) return false;
    set_speed_and_tempo(song, speed, tempo);
    return true;
}

// Reads from where the stream stands, so the caller seeks to the list first. When the file ends
// early, the orders read so far stay.
void read_marked_orders(Reader& stream, uint16_t count, Song& song) {
    uint8_t order;
    for (uint16_t i = 0; i < count; ++i) {
        if (!stream.u8(order)) {
            song.cut = true;
            return;
        }
        // An end entry is stored and reading goes on: the orders behind it keep their index, which
        // jumps and restarts count by, and walk_songs can start further songs there.
        if (order == end_of_song)
            song.orders.push_back({OrderType::end, 0});
        else if (order == marker)
            song.orders.push_back({OrderType::skip, 0});
        else
            song.orders.push_back({OrderType::play, order});
    }
}

// The walk finds a row's events by binary search, so they must be sorted. The sort has to be
// stable: events added channel by channel then keep their channel order within a row, which
// decides, for example, which of two breaks counts.
void sort_events_by_row(Pattern& p) {
    std::stable_sort(p.events.begin(), p.events.end(),
                     [](const TimingEvent& a, const TimingEvent& b) { return a.row < b.row; });
}

std::vector<bool> played_patterns(const Song& song, size_t count) {
    std::vector<bool> played(count, false);
    for (const OrderEntry& o : song.orders)
        if (o.type == OrderType::play && o.pattern < count) played[o.pattern] = true;
    return played;
}

// The orders must be in the song already, since they choose which pointers are followed.
void read_pointed_patterns(Reader& stream, const PatternPointers& table, PatternReader read,
                           Song& song) {
    constexpr uint32_t paragraph = 16;
    const bool paragraphs = table.unit == PatternPointers::Unit::paragraph_16;
    const uint64_t width = paragraphs ? 2 : 4;
    std::vector<bool> played = played_patterns(song, table.count);
    // Sized for the whole table, so that an order's pattern number is its index here; patterns no
    // order plays stay at their defaults.
    song.patterns.resize(table.count);
    for (size_t n = 0; n < table.count; ++n) {
        if (!played[n]) continue;
        uint16_t short_pointer = 0;
        uint32_t pointer = 0;
        // Needed for every entry, because reading the pattern before has moved the stream away
        // from the table.
        stream.seek(table.at + n * width);
        bool got = paragraphs ? stream.u16le(short_pointer) : stream.u32le(pointer);
        // From here on one variable serves both widths. A paragraph pointer of 0x0123 leads to
        // byte 0x1230.
        if (paragraphs) pointer = short_pointer;
        if (!got)
            song.cut = true;
        else if (pointer != 0)
            song.patterns[n] =
                read(stream, paragraphs ? uint64_t(pointer) * paragraph : pointer, song);
    }
}

void add_protracker_timing(Pattern& p, uint16_t row, size_t channel, uint8_t effect, uint8_t param,
                           SpeedEffect speed) {
    uint8_t low = param & 0x0F;
    switch (effect) {
    case effect_jump:
        p.add(row, channel, Timing::position_jump, param);
        break;
    // D32 breaks to row 32, as 3 * 10 + 2, not to row 0x32.
    case effect_break:
        p.add(row, channel, Timing::pattern_break, decimal_row(param));
        break;
    // E60 marks the loop's start; E63 jumps back three times, so the section plays four times in
    // all. Other E effects add nothing.
    case effect_extended:
        if ((param >> 4) == extended_pattern_loop)
            p.add(row, channel, low == 0 ? Timing::loop_start : Timing::loop_repeat, low);
        else if ((param >> 4) == extended_pattern_delay)
            p.add(row, channel, Timing::row_delay, low);
        break;
    // Zero is tested first, as it would otherwise pass for a speed below 32. With speed_only, F7D
    // is speed 125 rather than a tempo.
    case effect_speed:
        if (param == 0)
            p.add(row, channel, Timing::song_stop, 0);
        else if (param < first_tempo_param || speed == SpeedEffect::speed_only)
            p.add(row, channel, Timing::set_speed, param);
        else
            p.add(row, channel, Timing::set_tempo, param);
        break;
    default:
        break;
    }
}

// The memory is the caller's and must last as long as slides are to be remembered; only the
// Impulse Tracker dialect reads or changes it.
void add_letter_effect(Pattern& p, uint16_t row, size_t channel, uint8_t command, uint8_t param,
                       LetterDialect dialect, LetterMemory& memory) {
    const bool impulse = dialect == LetterDialect::impulse_tracker;
    const bool hex_break = dialect != LetterDialect::scream_tracker_3;
    uint8_t low = param & 0x0F;
    switch (command) {
    case letter_speed:
        if (param != 0) p.add(row, channel, Timing::set_speed, param);
        break;
    case letter_jump:
        p.add(row, channel, Timing::position_jump, param);
        break;
    // Parameter 0x10 means row 10 in Scream Tracker 3 and row 16 in the other dialects.
    case letter_break:
        p.add(row, channel, Timing::pattern_break, hex_break ? param : decimal_row(param));
        break;
    case letter_extended:
        if ((param >> 4) == extended_loop)
            p.add(row, channel, low == 0 ? Timing::loop_start : Timing::loop_repeat, low);
        else if ((param >> 4) == extended_row_delay)
            p.add(row, channel, Timing::row_delay, low);
        else if ((param >> 4) == extended_tick_delay && impulse)
            p.add(row, channel, Timing::tick_delay, low);
        break;
    case letter_tempo: {
        if (param >= first_tempo) {
            p.add(row, channel, Timing::set_tempo, param);
            break;
        }
        if (!impulse) break;
        uint8_t& last = memory.tempo_slide[channel % max_channels];
        // T05 followed by T00 slides down by 5 twice. A T00 with no slide before it on the channel
        // stays 0 and adds no event.
        if (param == 0) param = last;
        last = param;
        if (param >= slide_up)
            p.add(row, channel, Timing::tempo_slide_up, param & 0x0F);
        else if (param != 0)
            p.add(row, channel, Timing::tempo_slide_down, param);
        break;
    }
    default:
        break;
    }
}

// Looks at the command alone: an extended command counts even when its parameter turns out to hold
// no timing.
bool changes_timing(TimingCommands table, uint8_t command) {
    return std::any_of(table.begin(), table.end(),
                       [command](const TimingCommand& t) { return t.command == command; });
}

// Rewrites the command as a lettered effect and hands it to add_letter_effect, so both share one
// set of rules. The first table entry for a command decides.
void add_timing_command(Pattern& p, uint16_t row, size_t channel, TimingCommands table,
                        uint8_t command, uint8_t param) {
    auto found = std::find_if(table.begin(), table.end(),
                              [command](const TimingCommand& t) { return t.command == command; });
    if (found == table.end()) return;
    // Taken before the switch rewrites param. With low 3, extended(extended_loop) gives 0xB3, the
    // lettered loop of three.
    const uint8_t low = param & 0x0F;
    const auto extended = [low](uint8_t which) { return static_cast<uint8_t>(which << 4 | low); };
    // The loop and delay roles keep this letter and change only the parameter.
    uint8_t letter = letter_extended;
    switch (found->role) {
    case TimingRole::speed:
        letter = letter_speed;
        break;
    // A parameter below 32 adds nothing, because the translated dialect drops tempo slides.
    case TimingRole::tempo:
        letter = letter_tempo;
        break;
    case TimingRole::position_jump:
        letter = letter_jump;
        break;
    // Parameters 6 and 7 both lead to order 3.
    case TimingRole::jump_in_halves:
        letter = letter_jump;
        param = static_cast<uint8_t>(param / 2);
        break;
    case TimingRole::pattern_break:
        letter = letter_break;
        break;
    case TimingRole::break_to_first_row:
        letter = letter_break;
        param = 0;
        break;
    case TimingRole::pattern_loop:
        param = extended(extended_loop);
        break;
    case TimingRole::row_delay:
        param = extended(extended_row_delay);
        break;
    // 0x62 becomes 0xB2. Other high digits return here, before an unrelated S effect could be
    // added.
    case TimingRole::protracker_extended:
        if ((param >> 4) == extended_pattern_loop)
            param = extended(extended_loop);
        else if ((param >> 4) == extended_pattern_delay)
            param = extended(extended_row_delay);
        else
            return;
        break;
    // The digits overlap with the lettered ones: 0xB3 is a row delay here and must become 0xE3,
    // since SB3 would loop.
    case TimingRole::orpheus_extended: {
        constexpr uint8_t orpheus_loop = 0xA;
        constexpr uint8_t orpheus_row_delay = 0xB;
        if ((param >> 4) == orpheus_loop)
            param = extended(extended_loop);
        else if ((param >> 4) == orpheus_row_delay)
            param = extended(extended_row_delay);
        else
            return;
        break;
    }
    }
    LetterMemory unused; // no tempo slides in these formats
    add_letter_effect(p, row, channel, letter, param, LetterDialect::translated, unused);
}

PackedData::PackedData(Reader& stream, uint64_t offset, size_t length) {
    // An offset at or past the file's end gives 0; the unsigned subtraction would wrap around.
    uint64_t in_file = offset < stream.size() ? stream.size() - offset : 0;
    cut_short_ = in_file < length;
    // Limited to what the file holds, so an overlong claimed length allocates no more than that.
    bytes_.resize(static_cast<size_t>(std::min<uint64_t>(length, in_file)));
    // In block-sized pieces, so that the reads go through the block cache
    // and patterns sharing a block cost one read of it.
    for (size_t done = 0; done < bytes_.size();) {
        size_t piece = std::min(bytes_.size() - done, CachedSource::block_size);
        size_t got = stream.read_at(offset + done, bytes_.data() + done, piece);
        done += got;
        if (got < piece) {
            // Shrinking to the bytes received also ends the loop, as done now equals the size.
            bytes_.resize(done);
            cut_short_ = true;
        }
    }
}

// With 40 of 64 rows done in a cut file, the pattern shrinks to 40; events already added for the
// half-read row 40 lie past its end and are not walked. With no row done it has 0 rows, and the
// walk passes over it.
void finish_pattern(Pattern& p, uint16_t rows_done, const PackedData& data, Song& song) {
    if (rows_done >= p.rows || !data.cut_short()) return;
    p.rows = rows_done;
    song.cut = true;
}

} // namespace sondrix
