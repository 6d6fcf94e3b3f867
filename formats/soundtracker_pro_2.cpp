// Soundtracker Pro II modules (Amiga, "STP3"): a 204-byte header with the
// order list and the timing, the sample records one after the other, then
// the patterns, each (from version 1 on) with its own number, length and
// channel count. The files have no song name.
#include <algorithm>
#include <array>
#include <cmath>
#include <string_view>

#include "formats/format.h"
#include "formats/module_info.h"
#include "formats/song_decoders.h"

namespace sondrix {

namespace {

// Recognises Soundtracker Pro II modules, finds their sample names and turns their pattern effects
// into the timing events that walk_song follows. The sample records have no fixed total size, so
// read_samples must step through them to learn where the patterns begin, and walk_patterns goes on
// from there. The name reader and the song decoder both take this path; the first wants each
// pattern's channel count, the second its effects. While decoding, the speed fraction passes from
// one pattern to the next, so patterns must be read in file order.
constexpr std::string_view magic = "STP3";
constexpr uint64_t version_offset = 4;
constexpr uint64_t order_count_offset = 6;
constexpr uint64_t order_list_offset = 8;
constexpr size_t order_entries = 128;
constexpr uint64_t speed_offset = 136;
constexpr uint64_t timer_offset = 140;
constexpr uint64_t midi_count_offset = 148;
constexpr uint64_t sample_count_offset = 200;
constexpr uint64_t samples_offset = 204;
constexpr uint16_t last_version = 2;
constexpr uint16_t midi_count = 50;
constexpr uint16_t max_samples = 3999;
constexpr uint16_t max_channels = 127;
constexpr size_t max_patterns = 128;
constexpr uint16_t end_of_patterns = 0xFFFF;
constexpr size_t cell_size = 4;

// Before version 2 a record holds a 31-byte file name, a byte, then the
// 30-byte name; version 2 keeps both as texts ending in a zero.
constexpr uint32_t old_name_in_record = 32;
constexpr uint32_t old_name_width = 30;
constexpr size_t max_file_name = 257;
constexpr uint32_t new_name_width = 31;
constexpr uint32_t loop_size = 8;

struct Header {
    uint16_t version = 0;
    uint8_t orders = 0;
    // Rows in every pattern of version 0; later versions store a row count with each pattern.
    uint8_t pattern_length = 0;
    uint16_t speed = 0;
    uint16_t speed_fraction = 0;
    uint16_t timer = 0;
    uint16_t samples = 0;
    // Bytes in a sample record before version 2, where each record brings its own size.
    uint16_t record_size = 0;
};

// Speed, fraction and timer lie side by side from 136, as do the two sample fields from 200, so
// one seek serves each run. A failed read gives none, never a half-filled header.
std::optional<Header> read_header(Reader& stream) {
    Header h;
    if (!stream.seek(version_offset) || !stream.u16be(h.version) || !stream.u8(h.orders) ||
        !stream.u8(h.pattern_length) || !stream.seek(speed_offset) || !stream.u16be(h.speed) ||
        !stream.u16be(h.speed_fraction) || !stream.u16be(h.timer) ||
        !stream.seek(sample_count_offset) || !stream.u16be(h.samples) ||
        !stream.u16be(h.record_size))
        return std::nullopt;
    return h;
}

// The sample records: the name of each in place of its number, and where
// the patterns begin. None when the records run past the file.
struct Samples {
    NameList names;
    uint64_t end = 0;
};

std::optional<Samples> read_samples(Reader& stream, const Header& h) {
    Samples s;
    uint64_t at = samples_offset;
    for (uint32_t i = 0; i < h.samples; ++i) {
        uint16_t number = 0;
        uint32_t size = h.record_size;
        stream.seek(at);
        // The number counts from one and becomes an index below, so zero would wrap; the upper
        // limit also bounds how far the name list can grow.
        if (!stream.u16be(number) || number == 0 || number > max_samples) return std::nullopt;
        if (h.version == last_version) {
            if (!stream.u32be(size) || size < 2) return std::nullopt;
            // The stored size counts two bytes more than follow it: 100 means the record ends 98
            // bytes on. Sizes under 2 were refused above because the subtraction would wrap.
            size -= 2;
        }
        uint64_t record = stream.tell();
        NamePlace name{record + old_name_in_record, old_name_width};
        if (h.version == last_version) {
            uint8_t file_name[max_file_name];
            size_t got = stream.read(file_name, sizeof file_name);
            size_t length = std::find(file_name, file_name + got, 0) - file_name;
            // The name starts one byte past the file name's zero: "abc" has length 3, so it is at
            // record + 5. With no zero found, length equals got and the minimum keeps to the bytes
            // read.
            name = NamePlace{record + std::min(length + 1, got) + 1, new_name_width};
        }
        // Numbers may leave gaps or come out of order, so the list grows to the highest one; a
        // repeated number replaces the earlier name.
        if (s.names.size() < number) s.names.resize(number);
        s.names[number - 1u] = name;
        at = record + size;
        if (h.version >= 1) {
            uint16_t loops = 0;
            stream.seek(at);
            if (!stream.u16be(loops)) return std::nullopt;
            // Three loops, for example, move on by 2 + 3 * 8 = 26 bytes.
            at += 2 + uint64_t{loops} * loop_size;
        }
        if (at > stream.size()) return std::nullopt;
    }
    s.end = at;
    return s;
}

// One stored pattern: its number, rows, channels and cells.
struct StoredPattern {
    uint16_t number = 0;
    uint16_t rows = 0;
    uint16_t channels = 4;
    uint64_t cells_at = 0;
    uint64_t size() const { return uint64_t{rows} * channels * cell_size; }
};

// Calls on(pattern) for each pattern the file stores whole.
template <typename OnPattern>
void walk_patterns(Reader& stream, const Header& h, uint64_t at, OnPattern on) {
    // From version 1 on no count is stored, and this limit holds if no end mark comes first.
    // Version 0 replaces it with the count from the file.
    uint16_t count = max_patterns;
    if (h.version == 0) {
        stream.seek(at);
        if (!stream.u16be(count)) return;
        at += 2;
    }
    for (uint16_t n = 0; n < count; ++n) {
        // Filled in as version 0 has it, numbered by place; later versions overwrite all but the
        // rule that cells follow at once.
        StoredPattern p{n, h.pattern_length, 4, at};
        if (h.version > 0) {
            stream.seek(at);
            if (!stream.u16be(p.number) || p.number == end_of_patterns || !stream.u16be(p.rows) ||
                !stream.u16be(p.channels) || p.channels > max_channels)
                return;
            p.cells_at = at + 6;
        }
        // A pattern that runs past the file ends the walk, since the next one's place depends on
        // this one's full size.
        if (p.cells_at + p.size() > stream.size()) return;
        on(p);
        at = p.cells_at + p.size();
    }
}

bool detect_soundtracker_pro_2(const Probe& probe) {
    if (!probe.is(0, magic) || !probe.has(samples_offset)) return false;
    const uint8_t* b = probe.head();
    return get_u16be(b + version_offset) <= last_version &&
           b[order_count_offset] <= order_entries &&
           get_u16be(b + sample_count_offset) <= max_samples && get_u16be(b + timer_offset) != 0 &&
           get_u16be(b + midi_count_offset) == midi_count;
}

NamePlan read_soundtracker_pro_2(Reader& stream, ModuleInfo& info, MessageLocator&) {
    FormatDescriptor& d = info.current_descriptor;
    std::optional<Header> h = read_header(stream);
    if (!h) return NameList{};
    // Set before the sample records are read, so the length is kept even when they fail.
    d.song_length = std::min<uint8_t>(h->orders, order_entries);
    std::optional<Samples> samples = read_samples(stream, *h);
    if (!samples) return NameList{};
    uint16_t channels = 4;
    if (h->version > 0) {
        // Starting from zero lets a file whose patterns all have fewer than four channels show its
        // true width.
        channels = 0;
        walk_patterns(stream, *h, samples->end,
                      [&](const StoredPattern& p) { channels = std::max(channels, p.channels); });
    }
    d.channel_count = static_cast<uint8_t>(channels);
    return std::move(samples->names);
}

// The song: the header's speed and a CIA timer count for the tempo. A
// speed's fraction (1 to 3 quarters) lengthens some rows by a tick, as
// libraries play it. Effects: 0F speed and fraction, 12 break, 14 jump,
// 4E the Protracker loop and delay, 4F speed or tempo, Fxxx a timer count.
constexpr double cia_tempo_factor = 125.0 * 3546.0;
constexpr uint8_t effect_speed = 0x0F;
constexpr uint8_t effect_break = 0x12;
constexpr uint8_t effect_jump = 0x14;
constexpr uint8_t effect_protracker_extended = 0x4E;
constexpr uint8_t effect_speed_or_tempo = 0x4F;
constexpr uint8_t timer_effects = 0xF0;

// The timer must not be zero. 3546 gives 125; 1000 would give 443 and is held to 255, the most an
// event's byte can carry.
uint8_t tempo_of_timer(uint32_t timer) {
    return static_cast<uint8_t>(std::min(std::lround(cia_tempo_factor / timer), 255L));
}

// Whether a row of a pattern lasts a tick longer for the fraction.
bool row_delayed(uint8_t fraction, uint16_t row) {
    // Fraction 1 picks rows 0, 4, 8; 2 picks the even rows; 3 picks all but every fourth. At speed
    // 6, fraction 2 alternates 7 and 6 ticks, 6.5 on average.
    switch (fraction & 3) {
    case 1:
        return (row & 3) == 0;
    case 2:
        return (row & 1) == 0;
    case 3:
        return (row & 3) != 3;
    default:
        return false;
    }
}

// Leaves in fraction the value in force after the last row, for the next stored pattern.
Pattern read_pattern(Reader& stream, const StoredPattern& stored, uint8_t& fraction, Song& song) {
    Pattern p;
    p.rows = stored.rows;
    PackedData data(stream, stored.cells_at, static_cast<size_t>(stored.size()));
    const std::vector<uint8_t>& cells = data.bytes();
    for (uint16_t row = 0; row < p.rows; ++row) {
        // Decided before the cells are read, so a fraction set on this row counts from the next.
        bool delay = row_delayed(fraction, row);
        for (size_t c = 0; c < stored.channels; ++c) {
            size_t at = (size_t{row} * stored.channels + c) * cell_size;
            if (at + cell_size > cells.size()) {
                finish_pattern(p, row, data, song);
                return p;
            }
            uint8_t command = cells[at + 2];
            uint8_t param = cells[at + 3];
            bool has_effect = true;
            if ((command & timer_effects) == timer_effects) {
                // Twelve bits, the command's low digit on top: FD DA is 0xDDA, or 3546, a tempo of
                // 125.
                uint32_t timer = uint32_t(command & 0x0F) << 8 | param;
                if (timer != 0) p.add(row, c, Timing::set_tempo, tempo_of_timer(timer));
            } else if (command == effect_speed) {
                // Changes even when the high digit is zero: 62 sets speed 6 and fraction 2, 02 the
                // fraction alone.
                fraction = param & 0x0F;
                if ((param >> 4) != 0) p.add(row, c, Timing::set_speed, param >> 4);
            } else if (command == effect_break) {
                p.add(row, c, Timing::pattern_break, param);
            } else if (command == effect_jump) {
                p.add(row, c, Timing::position_jump, param);
            } else if (command == effect_protracker_extended) {
                add_protracker_effect(p, row, c, 0xE, param, SpeedEffect::speed_or_tempo);
            } else if (command == effect_speed_or_tempo) {
                // A whole speed drops the fraction, a tempo keeps it. Zero drops it too but adds
                // no speed event.
                if (param < 0x20) fraction = 0;
                if (param != 0)
                    p.add(row, c, param < 0x20 ? Timing::set_speed : Timing::set_tempo, param);
            } else {
                has_effect = command != 0 || param != 0;
            }
            // The extra tick goes to the row's first cell without an effect, once; a row with
            // effects in every cell gets none.
            if (delay && !has_effect) {
                p.add(row, c, Timing::tick_delay, 1);
                delay = false;
            }
        }
    }
    return p;
}

std::optional<Song> decode_soundtracker_pro_2_song(Reader& stream, const ModuleInfo&) {
    Song song;
    std::optional<Header> h = read_header(stream);
    uint8_t orders[order_entries] = {};
    std::optional<Samples> samples;
    if (!h || !stream.seek(order_list_offset) || !stream.read_exact(orders, sizeof orders) ||
        !(samples = read_samples(stream, *h))) {
        song.cut = true;
        return song;
    }
    // Limited before the cast, which would turn 256 into 0.
    if (h->speed != 0) song.speed = static_cast<uint8_t>(std::min<uint16_t>(h->speed, 255));
    // Unlike the effects' tempo this keeps its fraction: 3500 gives about 126.64.
    if (h->timer != 0) song.tempo = cia_tempo_factor / h->timer;
    for (size_t i = 0; i < std::min<size_t>(h->orders, order_entries); ++i)
        song.orders.push_back({OrderType::play, orders[i]});
    // Patterns in the order of the file: a speed effect's fraction holds
    // for those stored after it.
    std::vector<bool> stored(max_patterns, false);
    // Full size from the start, so patterns can arrive in any order of number.
    song.patterns.resize(max_patterns);
    auto fraction = static_cast<uint8_t>(h->speed_fraction);
    walk_patterns(stream, *h, samples->end, [&](const StoredPattern& p) {
        // Such a pattern is not read at all, so its speed effects leave the fraction alone.
        if (p.number >= max_patterns) return;
        stored[p.number] = true;
        song.patterns[p.number] = read_pattern(stream, p, fraction, song);
    });
    // Without this, an order naming a pattern the file lacks would play 64 empty rows and lengthen
    // the song.
    for (OrderEntry& o : song.orders)
        if (o.pattern >= max_patterns || !stored[o.pattern]) o.type = OrderType::skip;
    return song;
}

constexpr std::array<std::string_view, 1> extensions = {"stp"};

} // namespace

// A const at namespace scope is private to its source file unless declared extern.
extern const Format soundtracker_pro_2_format = {
    .kind = Kind::soundtracker_pro_2,
    .id = "stp",
    .descriptor = {.type_name = "Soundtracker Pro II",
                   .channel_count = 4,
                   .names = {.width = old_name_width},
                   .charset = TextCharset::iso_8859_1},
    .extensions = extensions,
    .detect = detect_soundtracker_pro_2,
    .read = read_soundtracker_pro_2,
    .decode_song = decode_soundtracker_pro_2_song,
};

} // namespace sondrix
