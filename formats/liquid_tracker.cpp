// Liquid Tracker modules, in their early "NO" form and as "Liquid Module:".
// The early form: the song name behind its length byte, the pattern and
// channel counts, the 256-entry order list that ends at 0xFF, then 63
// instrument records of 46 bytes, each beginning with its counted name.
// The later form: a header with the song name,
// the author and the tracker, the channel panning and volume tables and
// the order list; behind the header's length the patterns, each an "LP"
// record with its packed size, then the instruments, each an "LDSS" record
// (or "????" for an empty slot) with its name, its header's length and the
// sample bytes behind it.
#include <algorithm>
#include <bit>
#include <cstring>

#include "formats/format.h"
#include "formats/module_facts.h"
#include "formats/module_info.h"
#include "formats/order_list.h"
#include "formats/pascal_strings.h"
#include "formats/reader.h"
#include "formats/song_decoders.h"
#include "text/text.h"

namespace sondrix {

namespace {

constexpr uint64_t song_name_at = 14;
constexpr uint32_t song_name_size = 30;
constexpr uint64_t version_at = 85; // minor, then major
constexpr uint64_t channels_at = 95;
constexpr uint64_t flags_at = 97;
constexpr uint32_t scream_tracker_compatible = 0x02; // a flag
constexpr uint64_t counts_at = 101;                  // patterns, instruments, length, header size
constexpr uint32_t version_0_orders = 256;
constexpr uint64_t version_0_orders_at = 109 + 3 + 64 + 64;
constexpr uint8_t version_0_end_of_orders = 0xFF;
constexpr uint16_t max_count = 256;

constexpr uint64_t timing_at = 87;         // speed, tempo
constexpr uint64_t orders_at = 109 + 0;    // behind the header's fields, after the channel tables
constexpr uint64_t pattern_head_size = 44; // "LP\0\0", name, rows, packed size, reserved
constexpr uint64_t pattern_rows_in_head = 34;
constexpr uint64_t empty_pattern_size = 4; // "!!!!"
constexpr uint16_t max_rows = 256;
constexpr uint64_t instrument_name_in_record = 6;
constexpr uint32_t instrument_name_size = 30;
constexpr uint64_t sample_length_in_record = 77;
constexpr uint64_t record_header_size_in_record = 105;
constexpr uint64_t record_fields_size = 0x90; // what the header size counts from

struct LiquidHeader {
    bool version_0 = false;
    uint16_t speed = 0;
    uint16_t tempo = 0;
    uint16_t channels = 0;
    uint32_t flags = 0;
    uint16_t patterns = 0;
    uint16_t instruments = 0;
    uint16_t length = 0;
    uint16_t header_size = 0;
};

std::optional<LiquidHeader> read_header(Reader& stream) {
    LiquidHeader h;
    uint8_t version[2];
    if (stream.read_at(version_at, version, 2) != 2 || !stream.seek(channels_at) ||
        !stream.u16le(h.channels) || !stream.seek(flags_at) || !stream.u32le(h.flags) ||
        !stream.seek(counts_at) || !stream.u16le(h.patterns) || !stream.u16le(h.instruments) ||
        !stream.u16le(h.length) || !stream.u16le(h.header_size))
        return std::nullopt;
    h.version_0 = version[1] == 0;
    if (!stream.seek(timing_at) || !stream.u16le(h.speed) || !stream.u16le(h.tempo))
        return std::nullopt;
    if (h.version_0) {
        // No song length: the header's length stands in its place.
        h.header_size = h.length;
        h.length = static_cast<uint16_t>(count_entries_before(
            stream, version_0_orders_at, version_0_orders, version_0_end_of_orders));
    }
    return h;
}

// One pattern record: "LP\0\0" with its rows and packed data, or "!!!!",
// a pattern of no rows.
struct PatternRecord {
    uint16_t rows = 0;
    uint32_t packed = 0;
    uint64_t data_at = 0;
    uint64_t next = 0;
};

std::optional<PatternRecord> read_pattern_record(Reader& stream, uint64_t at) {
    char magic[4];
    if (stream.read_at(at, magic, sizeof magic) != sizeof magic) return std::nullopt;
    PatternRecord r;
    if (std::memcmp(magic, "!!!!", sizeof magic) == 0) {
        r.next = at + empty_pattern_size;
        return r;
    }
    if (!stream.seek(at + pattern_rows_in_head) || !stream.u16le(r.rows) || !stream.u32le(r.packed))
        return std::nullopt;
    r.data_at = at + pattern_head_size;
    r.next = r.data_at + r.packed;
    return r;
}

NamePlan read_liquid(Reader& stream, ModuleInfo& info, MessageLocator&) {
    FormatDescriptor& d = info.current_descriptor;
    std::optional<LiquidHeader> h = read_header(stream);
    if (!h) return NameList{};
    d.channel_count = static_cast<uint8_t>(std::min<uint16_t>(h->channels, 255));
    d.song_length = static_cast<int16_t>(h->length);

    uint64_t at = h->header_size;
    for (uint16_t p = 0; p < std::min(h->patterns, max_count); ++p) {
        std::optional<PatternRecord> record = read_pattern_record(stream, at);
        if (!record) return NameList{};
        at = record->next;
    }
    NameList names;
    for (uint16_t i = 0; i < std::min(h->instruments, max_count) && at < stream.size(); ++i) {
        char magic[4];
        if (stream.read_at(at, magic, sizeof magic) != sizeof magic) break;
        if (std::memcmp(magic, "LDSS", sizeof magic) != 0) {
            names.push_back(std::nullopt); // "????": an empty slot
            at += sizeof magic;
            continue;
        }
        names.push_back(NamePlace{at + instrument_name_in_record, instrument_name_size});
        uint32_t length = 0;
        uint16_t header_size = 0;
        stream.seek(at + sample_length_in_record);
        stream.u32le(length);
        stream.seek(at + record_header_size_in_record);
        stream.u16le(header_size);
        at += record_fields_size + std::max<uint64_t>(header_size, record_fields_size) -
              record_fields_size + length;
    }
    return names;
}

// The effects that time the song, as each form numbers them: the later
// form by letter (S speed, B tempo from 0x20, C break in decimal, J jump,
// M extended: M6x loop, MEx row delay), the early one from 0 (A speed, or
// from 0x20 the tempo, C break, J jump, M extended: MBx loop, MCx row
// delay).
struct LiquidEffects {
    uint8_t speed;
    uint8_t tempo; // the speed's own number where one effect sets both
    uint8_t pattern_break;
    uint8_t jump;
    uint8_t extended;
    uint8_t loop;      // an extended effect's high digit
    uint8_t row_delay; // the same
};
constexpr LiquidEffects liquid_effects{'S', 'B', 'C', 'J', 'M', 0x6, 0xE};
constexpr LiquidEffects liquid_no_effects{0x0, 0x0, 0x2, 0x9, 0xC, 0xB, 0xC};
constexpr uint8_t slowest_tempo = 0x20;

void add_liquid_effect(Pattern& p, uint16_t row, size_t channel, const LiquidEffects& form,
                       uint8_t effect, uint8_t param) {
    const uint8_t low = param & 0x0F;
    if (effect == form.tempo && param >= slowest_tempo)
        p.add(row, channel, Timing::set_tempo, param);
    else if (effect == form.speed && param != 0 &&
             (form.speed != form.tempo || param < slowest_tempo))
        p.add(row, channel, Timing::set_speed, param);
    else if (effect == form.pattern_break)
        p.add(row, channel, Timing::pattern_break, decimal_row(param));
    else if (effect == form.jump)
        p.add(row, channel, Timing::position_jump, param);
    else if (effect == form.extended && param >> 4 == form.loop)
        p.add(row, channel, low == 0 ? Timing::loop_start : Timing::loop_repeat, low);
    else if (effect == form.extended && param >> 4 == form.row_delay)
        p.add(row, channel, Timing::row_delay, low);
}

// The packed tracks: one channel's rows after the other's. A byte from
// 0xC1 to 0xDF holds one cell whose fields its bits name (note,
// instrument, volume, effect, parameter); 0xA1 to 0xBF the same with a
// count of rows that follow with cells of the same fields; 0x81 to 0x9F
// one cell the count of rows that follow repeat. 0x80 skips a row, 0xE0
// n+1 rows, 0xA0 ends the channel, 0xE1 skips n channels more, 0xC0 ends
// the pattern; any other byte is a note with four fields behind it, or
// when the instrument byte is past 100, a note alone.
constexpr uint8_t end_of_pattern = 0xC0;
constexpr uint8_t skip_channels = 0xE1;
constexpr uint8_t next_channel = 0xA0;
constexpr uint8_t skip_rows = 0xE0;
constexpr uint8_t next_row = 0x80;
constexpr uint8_t has_note = 0x01;
constexpr uint8_t has_instrument = 0x02;
constexpr uint8_t has_volume = 0x04;
constexpr uint8_t has_effect = 0x08;
constexpr uint8_t has_param = 0x10;
constexpr uint8_t last_instrument = 100;
constexpr uint8_t no_effect = 0xFF;
// A packed cell with an effect and no parameter field: B without one is
// the fastest tempo.
constexpr uint8_t param_left_out = 0xFF;

struct Cell {
    uint8_t effect = 0;
    uint8_t param = 0;
};

bool read_fields(PackedData& data, uint8_t fields, Cell& cell) {
    int skipped = std::popcount(unsigned(fields & (has_note | has_instrument | has_volume)));
    cell = Cell{.param = param_left_out};
    return data.skip(size_t(skipped)) && ((fields & has_effect) == 0 || data.next(cell.effect)) &&
           ((fields & has_param) == 0 || data.next(cell.param));
}

void read_tracks(PackedData& data, Pattern& p, uint16_t channels, Song& song) {
    uint32_t row = 0;
    uint16_t channel = 0;
    uint8_t fields = 0;
    uint8_t repeats = 0; // rows left that read cells of the same fields
    bool ended = false;
    auto add = [&](const Cell& cell) {
        if (row < p.rows)
            add_liquid_effect(p, uint16_t(row), channel, liquid_effects, cell.effect, cell.param);
    };
    auto advance = [&]() {
        if (++row >= p.rows) {
            row = 0;
            repeats = 0;
            ++channel;
        }
        if (channel >= channels) channel = 0;
    };
    for (uint32_t steps = 0; !ended && steps < uint32_t{max_rows} * max_channels * 4; ++steps) {
        Cell cell;
        if (repeats != 0) {
            if (!read_fields(data, fields, cell)) break;
            add(cell);
            --repeats;
            advance();
            continue;
        }
        uint8_t b;
        if (!data.next(b)) break;
        bool unpacked_note = false;
        do {
            unpacked_note = false;
            uint8_t n = 0;
            if (b == end_of_pattern) {
                ended = true;
            } else if (b == skip_channels || b == next_channel) {
                if (b == skip_channels && !data.next(n)) return finish_pattern(p, 0, data, song);
                channel =
                    static_cast<uint16_t>(std::min<uint32_t>(channel + n + 1u, channels - 1u));
                row = 0;
            } else if (b == skip_rows || b == next_row) {
                if (b == skip_rows && !data.next(n)) return finish_pattern(p, 0, data, song);
                row += n;
                advance();
            } else if (b > end_of_pattern && b < skip_rows) {
                if (!read_fields(data, b, cell)) return finish_pattern(p, 0, data, song);
                add(cell);
                advance();
            } else if (b > next_channel && b < end_of_pattern) {
                fields = b;
                if (!data.next(repeats) || !read_fields(data, b, cell))
                    return finish_pattern(p, 0, data, song);
                add(cell);
                advance();
            } else if (b > next_row && b < next_channel) {
                uint8_t count;
                if (!data.next(count) || !read_fields(data, b, cell))
                    return finish_pattern(p, 0, data, song);
                add(cell);
                for (; count != 0 && row + 1 < p.rows; --count) {
                    ++row;
                    add(cell);
                }
                advance();
            } else {
                uint8_t instrument;
                if (!data.next(instrument)) return finish_pattern(p, 0, data, song);
                if (instrument > last_instrument) {
                    ++row;
                    b = instrument;
                    unpacked_note = true;
                    continue;
                }
                uint8_t volume;
                if (!data.next(volume) || !data.next(cell.effect) || !data.next(cell.param))
                    return finish_pattern(p, 0, data, song);
                if (cell.effect == no_effect) cell.effect = 0;
                add(cell);
                advance();
            }
        } while (unpacked_note);
    }
    sort_events_by_row(p);
    if (!ended) finish_pattern(p, data.cut_short() ? 0 : p.rows, data, song);
}

// Liquid Tracker's pattern loops, as libxmp plays them: each channel's
// start and count carry on from pattern to pattern (in the Scream Tracker
// compatible mode they begin anew in each), M60 is passed over in a
// channel whose loop runs, a loop that ends takes back the jumps of the
// loops before it on the row, and a break or jump on the row is taken
// rather than the loop's jump, to the row of a loop that jumps after it;
// a jump after a break on the row goes to the first row.
FlowRules liquid_flow(uint32_t flags) {
    return {.memory = flags & scream_tracker_compatible ? FlowRules::Memory::pattern
                                                        : FlowRules::Memory::song,
            .meeting = FlowRules::Meeting::break_to_loop_row,
            .start_ignored_while_looping = true,
            .end_cancels_jumps = true,
            .jump_clears_break_row = true};
}

std::optional<Song> decode_liquid_song(Reader& stream, const ModuleInfo&) {
    Song song;
    std::optional<LiquidHeader> h = read_header(stream);
    if (!h) {
        song.cut = true;
        return song;
    }
    song.flow = liquid_flow(h->flags);
    if (h->speed != 0) song.speed = static_cast<uint8_t>(std::min<uint16_t>(h->speed, 255));
    if (h->tempo != 0) song.tempo = std::min<uint16_t>(h->tempo, 255);
    if (h->version_0) {
        stream.seek(version_0_orders_at);
        read_marked_orders(stream, static_cast<uint16_t>(h->length), song);
    } else {
        stream.seek(orders_at + 2 * uint64_t{h->channels});
        read_marked_orders(stream, std::min(h->length, max_count), song);
    }
    uint16_t patterns = std::min(h->patterns, max_count);
    std::vector<bool> played = played_patterns(song, patterns);
    song.patterns.resize(patterns);
    uint64_t at = h->header_size;
    for (uint16_t n = 0; n < patterns; ++n) {
        std::optional<PatternRecord> record = read_pattern_record(stream, at);
        if (!record) {
            if (std::find(played.begin() + n, played.end(), true) != played.end()) song.cut = true;
            break;
        }
        Pattern& p = song.patterns[n];
        p.rows = std::min(record->rows, max_rows);
        if (played[n] && p.rows != 0) {
            PackedData data(stream, record->data_at, record->packed);
            read_tracks(data, p, std::max<uint16_t>(h->channels, 1), song);
        }
        at = record->next;
    }
    return song;
}

bool detect_liquid(const Probe& probe) {
    return probe.is(0, "Liquid Module:");
}

constexpr uint64_t no_name_length_at = 4;
constexpr uint8_t no_max_name_length = 29;
constexpr uint64_t no_patterns_at = 34;
constexpr uint64_t no_channels_at = 36;
constexpr uint8_t no_max_channels = 16;
constexpr uint64_t no_orders_at = 43;
constexpr uint32_t no_order_entries = 256;
constexpr uint8_t no_end_of_orders = 0xFF;
constexpr uint64_t no_instruments_at = no_orders_at + no_order_entries;
constexpr uint32_t no_instrument_size = 46;
constexpr uint32_t no_instrument_count = 63;
constexpr uint8_t no_max_instrument_name = 30;

NamePlan read_liquid_no(Reader& stream, ModuleInfo& info, MessageLocator&) {
    FormatDescriptor& d = info.current_descriptor;
    uint8_t name_length = 0;
    uint8_t channels = 0;
    stream.read_at(no_name_length_at, &name_length, 1);
    place_song_name(d, no_name_length_at + 1, std::min(name_length, no_max_name_length));
    if (stream.read_at(no_channels_at, &channels, 1) == 1) d.channel_count = channels;
    d.song_length = count_entries_before(stream, no_orders_at, no_order_entries, no_end_of_orders);
    return counted_name_records(stream, no_instruments_at, no_instrument_size, no_instrument_count,
                                no_max_instrument_name);
}

// The early form's song, as libxmp reads it: the orders up to 0xFF, the
// patterns behind the instrument records, 64 rows of one 32-bit cell per
// channel with the effect in bits 20 to 23 (F none) and its parameter in
// the top byte; played from speed 6 at 125 BPM by the later form's loop
// rules.
constexpr uint64_t no_pattern_data_at =
    no_instruments_at + no_instrument_count * no_instrument_size;
constexpr size_t no_cell_size = 4;

std::optional<Song> decode_liquid_no_song(Reader& stream, const ModuleInfo&) {
    Song song;
    song.flow = liquid_flow(0);
    uint8_t patterns = 0;
    uint8_t channels = 0;
    if (stream.read_at(no_patterns_at, &patterns, 1) != 1 ||
        stream.read_at(no_channels_at, &channels, 1) != 1 || channels == 0) {
        song.cut = true;
        return song;
    }
    uint8_t orders[no_order_entries];
    size_t stored = stream.read_at(no_orders_at, orders, sizeof orders);
    size_t length = 0;
    while (length < stored && orders[length] != no_end_of_orders) ++length;
    if (length == stored && stored < sizeof orders) song.cut = true;
    for (size_t i = 0; i < length; ++i)
        song.orders.push_back(
            {orders[i] < patterns ? OrderType::play : OrderType::skip, orders[i]});
    std::vector<bool> played = played_patterns(song, patterns);
    song.patterns.resize(patterns);
    const size_t pattern_size = size_t{channels} * no_cell_size * default_pattern_rows;
    for (uint8_t n = 0; n < patterns; ++n) {
        if (!played[n]) continue;
        PackedData data(stream, no_pattern_data_at + n * pattern_size, pattern_size);
        read_cell_rows(data, song.patterns[n], channels, no_cell_size, song,
                       [&](uint16_t row, size_t channel, const uint8_t* cell) {
                           add_liquid_effect(song.patterns[n], row, channel, liquid_no_effects,
                                             cell[2] >> 4, cell[3]);
                       });
    }
    return song;
}

// The mark, a name without zero bytes, at least one pattern, 1 to 16
// channels.
bool detect_liquid_no(const Probe& probe) {
    if (!probe.is(0, std::string_view("NO\0\0", 4)) || !probe.has(no_channels_at + 1)) return false;
    uint8_t name_length = probe.at(no_name_length_at);
    if (name_length > no_max_name_length) return false;
    for (size_t i = 0; i < name_length; ++i)
        if (probe.at(no_name_length_at + 1 + i) == 0) return false;
    uint8_t channels = probe.at(no_channels_at);
    return probe.at(no_patterns_at) != 0 && channels != 0 && channels <= no_max_channels;
}

constexpr std::string_view liquid_extensions[] = {"liq"};

constexpr uint64_t tracker_at = 65;
constexpr size_t tracker_size = 20;
constexpr uint64_t speed_at = 87; // then the tempo

// The tracker's name and the format's version from the header; the
// early form names neither.
void read_liquid_facts(Reader& stream, const ModuleInfo& info, ModuleFacts& facts) {
    std::optional<LiquidHeader> h = read_header(stream);
    uint8_t tracker[tracker_size];
    uint8_t version[2];
    uint16_t speed;
    uint16_t tempo;
    if (!h || stream.read_at(tracker_at, tracker, sizeof tracker) != sizeof tracker ||
        stream.read_at(version_at, version, 2) != 2 || !stream.seek(speed_at) ||
        !stream.u16le(speed) || !stream.u16le(tempo))
        return;
    facts.tracker = field_text(tracker, sizeof tracker);
    facts.format_version = format_text("%u.%02u", version[1], version[0]);
    facts.patterns = h->patterns;
    facts.orders = h->length;
    facts.initial_speed = speed;
    facts.initial_tempo = tempo;
    count_used_slots(info.names, facts);
}

void read_liquid_no_facts(Reader& stream, const ModuleInfo& info, ModuleFacts& facts) {
    uint8_t patterns;
    if (stream.read_at(no_patterns_at, &patterns, 1) != 1) return;
    facts.tracker = "Liquid Tracker";
    facts.patterns = patterns;
    facts.orders = info.current_descriptor.song_length;
    count_used_slots(info.names, facts);
}

} // namespace

extern const Format liquid_tracker_format = {
    .kind = Kind::liquid_tracker,
    .id = "liquid_tracker",
    .descriptor = {.type_name = "Liquid Tracker",
                   .song_name_offset = song_name_at,
                   .song_name_length = song_name_size,
                   .names = {.width = instrument_name_size}},
    .extensions = liquid_extensions,
    .detect = detect_liquid,
    .read = read_liquid,
    .decode_song = decode_liquid_song,
    .read_facts = read_liquid_facts,
};

extern const Format liquid_tracker_no_format = {
    .kind = Kind::liquid_tracker_no,
    .id = "liquid_tracker_no",
    .descriptor = {.type_name = "Liquid Tracker NO", .names = {.width = no_max_instrument_name}},
    .extensions = liquid_extensions,
    .detect = detect_liquid_no,
    .read = read_liquid_no,
    .decode_song = decode_liquid_no_song,
    .read_facts = read_liquid_no_facts,
};

} // namespace sondrix
