// MadTracker 2 modules ("MT20"). Behind the 126-byte header and the order
// list come the drum settings, a block of extra chunks (the song message
// among them), the patterns, the drum patterns and the automation; the
// 255 instrument and 256 sample records follow, each a 32-byte name, a
// data length and its data, so that each name is found by passing over
// everything before it.
#include <algorithm>
#include <array>
#include <bit>
#include <string_view>

#include "formats/chunks.h"
#include "formats/format.h"
#include "formats/module_facts.h"
#include "formats/module_info.h"
#include "formats/offset32.h"
#include "formats/song_decoders.h"

namespace sondrix {

namespace {

// Recognises MT20 modules, finds where their names and message lie, and turns their patterns into
// a song of orders, speed and tempo events. The reading and decoding paths both start from
// read_layout, which yields the header and the place of the first pattern, and both hop from
// pattern to pattern with read_pattern_head, since there is no table of offsets. The reading path
// goes on over the drum patterns and automation to the name records; the decoding path returns to
// the patterns that the orders play and keeps just their timing effects. A flag raised while
// decoding those effects decides afterwards whether the exact tempo chunk counts.
constexpr std::string_view magic = "MT20";
constexpr uint64_t version_offset = 8;
constexpr uint64_t tracker_name_offset = 10;
constexpr size_t tracker_name_width = 32;
constexpr uint64_t song_name_offset = 42;
constexpr uint32_t song_name_length = 64;
// The counts are read in one run from here: orders at 106, restart 108, patterns 110, channels
// 112, samples per tick 114, two single bytes, flags at 118, instruments 122 and samples 124,
// ending where the order list begins at 126.
constexpr uint64_t counts_offset = 106;
constexpr uint64_t order_list_offset = 126;
constexpr size_t order_entries = 256;
constexpr uint64_t drums_flag_offset = order_list_offset + order_entries;
// Counted from just after the two-byte drums flag, so it includes the drum pattern count that
// opens the drum data.
constexpr uint64_t drum_data_size = 274;
constexpr uint8_t drum_channels = 8;
constexpr uint32_t drum_row_size = 32;

constexpr uint16_t first_version = 0x200;
constexpr uint16_t last_version = 0x2FF;
constexpr uint16_t max_channels = 64;
constexpr uint16_t max_instruments = 255;
constexpr uint16_t max_samples = 3999;

constexpr uint32_t packed_patterns = 0x01;
constexpr uint32_t has_automation = 0x02;
constexpr uint32_t drums_automation = 0x08;
constexpr uint32_t master_automation = 0x10;

// These are the records stored in the file, whatever counts the header gives; the header may
// announce up to 3999 samples, but only 256 sample records are walked.
constexpr size_t instrument_records = 255;
constexpr size_t sample_records = 256;
constexpr uint32_t record_name_width = 32;
constexpr uint32_t cell_size = 7;

struct Header {
    uint16_t version = 0;
    uint16_t orders = 0;
    uint16_t restart = 0;
    uint16_t patterns = 0;
    uint16_t channels = 0;
    uint16_t samples_per_tick = 0;
    uint8_t ticks_per_line = 0;
    uint8_t lines_per_beat = 0;
    uint32_t flags = 0;
    uint16_t instruments = 0;
    uint16_t samples = 0;
};

// Where the parts after the header lie.
struct Layout {
    Header h;
    bool drums = false;
    uint16_t drum_patterns = 0;
    uint64_t extra_at = 0; // the extra chunks
    uint32_t extra_length = 0;
    uint64_t patterns_at = 0;
};

// Tests only the fields that detect_madtracker_2 fills in. The order limit matches the 256-byte
// list that decode_madtracker_2_song indexes with this count, so the two must change together.
bool valid(const Header& h) {
    return h.version >= first_version && h.version <= last_version && h.channels >= 1 &&
           h.channels <= max_channels && h.orders <= order_entries &&
           h.instruments <= max_instruments && h.samples <= max_samples;
}

// Reads the header fields in file order and then works out the positions that depend on them;
// returns nothing if one of the reads fails. It does not apply valid().
std::optional<Layout> read_layout(Reader& stream) {
    Layout l;
    Header& h = l.h;
    uint16_t drums = 0;
    if (!stream.seek(version_offset) || !stream.u16le(h.version) || !stream.seek(counts_offset) ||
        !stream.u16le(h.orders) || !stream.u16le(h.restart) || !stream.u16le(h.patterns) ||
        !stream.u16le(h.channels) || !stream.u16le(h.samples_per_tick) ||
        !stream.u8(h.ticks_per_line) || !stream.u8(h.lines_per_beat) || !stream.u32le(h.flags) ||
        !stream.u16le(h.instruments) || !stream.u16le(h.samples) ||
        !stream.seek(drums_flag_offset) || !stream.u16le(drums))
        return std::nullopt;
    // The value should be the drum data's size, but MadTracker reads the
    // whole of it whenever it is not 0.
    l.drums = drums != 0;
    if (l.drums && !stream.u16le(l.drum_patterns)) return std::nullopt;
    // Seeks from the flag again, not from the current position, because the drum pattern count may
    // already have been read. The extra block's length is thus at 384 without drums and at 658
    // with them.
    stream.seek(drums_flag_offset + 2 + (l.drums ? drum_data_size : 0));
    if (!stream.u32le(l.extra_length)) return std::nullopt;
    l.extra_at = stream.tell();
    // The sum is made in 64 bits, so a large length cannot wrap. Without drums and with a length
    // of 100, the chunks start at 388 and the patterns at 488.
    l.patterns_at = l.extra_at + l.extra_length;
    return l;
}

// Calls on(chunk) for the chunks of the extra block.
template <typename OnChunk> void walk_extra_chunks(Reader& stream, const Layout& l, OnChunk on) {
    // The end given here stops the walk at the first pattern, whose bytes would otherwise be taken
    // for chunk heads.
    walk_chunks(stream,
                ChunkLayout{.first_chunk = l.extra_at,
                            .id_size = 4,
                            .big_endian_length = false,
                            .end = l.extra_at + l.extra_length},
                on);
}

// A pattern: its row count and the length of its data, padded to even.
struct PatternHead {
    uint16_t rows = 0;
    uint64_t data_at = 0;
    uint32_t length = 0;
    uint64_t end() const { return data_at + length; }
};

std::optional<PatternHead> read_pattern_head(Reader& stream, uint64_t at) {
    PatternHead p;
    uint32_t length = 0;
    if (!stream.seek(at) || !stream.u16le(p.rows) || !stream.u32le(length)) return std::nullopt;
    // Rounds up to even: 7 becomes 8 and 8 stays 8. The next pattern's head is found through
    // end(), so an unpadded length would put each later pattern one byte off.
    p.length = static_cast<uint32_t>((uint64_t{length} + 1) & ~uint64_t{1});
    p.data_at = stream.tell();
    return p;
}

// The automation of each pattern: per envelope a mask, then 260 bytes for
// each bit set. Returns where the instrument records begin.
uint64_t pass_automation(Reader& stream, const Layout& l, uint64_t at, uint32_t vsts) {
    const Header& h = l.h;
    if ((h.flags & has_automation) == 0) return at;
    constexpr uint64_t envelope_size = 4 + 4 * 64;
    // One envelope per channel, plus eight for drums if both the flag and the drum data are
    // present, one per VST from version 0x250, and one for the master. Four channels, drums, two
    // VSTs and a master give 4 + 8 + 2 + 1 = 15.
    const uint32_t envelopes =
        ((h.flags & drums_automation) != 0 ? h.channels + (l.drums ? drum_channels : 0)
                                           : h.channels) +
        (h.version >= 0x250 ? vsts : 0) + ((h.flags & master_automation) != 0 ? 1 : 0);
    // From 0x203 the mask is 32 bits in an 8-byte head; before that it is 16 bits in a 4-byte
    // head. In both, the bytes after the mask are passed over unread.
    const bool wide = h.version >= 0x203;
    for (uint32_t p = 0; p < h.patterns; ++p)
        for (uint32_t e = 0; e < envelopes && at + 4 <= stream.size(); ++e) {
            uint32_t mask = 0;
            uint16_t narrow = 0;
            stream.seek(at);
            // Returning the stream's size makes the caller's record loops end at once, so no names
            // are taken from a wrong place.
            if (wide ? !stream.u32le(mask) : !stream.u16le(narrow)) return stream.size();
            if (!wide) mask = narrow;
            at += wide ? 8 : 4;
            // A wide mask of 0x05 has two bits set, so this envelope takes 8 + 2 * 260 = 528 bytes
            // in all.
            at += uint64_t(std::popcount(mask)) * envelope_size;
        }
    return at;
}

// Stays 0 when there is no VST2 chunk or its number cannot be read. It relies on walk_chunks
// leaving the stream at the chunk's data when it calls back.
uint32_t vst_count(Reader& stream, const Layout& l) {
    uint32_t count = 0;
    walk_extra_chunks(stream, l, [&](const Chunk& chunk) {
        if (chunk.is("VST2")) stream.u32le(count);
        return ChunkStep::next;
    });
    return count;
}

// The has() test covers the whole header, so the direct reads below stay inside the probed bytes;
// the last one, the sample count, ends at 126.
bool detect_madtracker_2(const Probe& probe) {
    if (!probe.is(0, magic) || !probe.has(order_list_offset)) return false;
    const uint8_t* b = probe.head();
    Header h;
    h.version = get_u16le(b + version_offset);
    h.orders = get_u16le(b + counts_offset);
    h.channels = get_u16le(b + counts_offset + 6);
    h.instruments = get_u16le(b + counts_offset + 16);
    h.samples = get_u16le(b + counts_offset + 18);
    return valid(h);
}

// Finds the name records by adding up the sizes of all that precedes them. The channel count, song
// length and message are set first, so they remain even when a later step gives up and returns
// empty lists.
NamePlan read_madtracker_2(Reader& stream, ModuleInfo& info, MessageLocator& locator) {
    FormatDescriptor& d = info.current_descriptor;
    std::optional<Layout> l = read_layout(stream);
    if (!l) return SideBySide{};
    d.channel_count = static_cast<uint8_t>(std::min<unsigned>(
        l->h.channels + (l->drums ? drum_channels : 0), max_channels + drum_channels));
    d.song_length = static_cast<int16_t>(l->h.orders);
    walk_extra_chunks(stream, *l, [&](const Chunk& chunk) {
        // The message: a byte saying whether to show it on loading, then
        // lines ending in CR LF.
        if (chunk.is("MSG") && chunk.length > 1) {
            // The first byte is the show flag, not text, so the place moves on by one and the
            // length shrinks by one; a chunk of one byte holds no message.
            locator.offset = offset32(chunk.data_start + 1).value_or(0);
            locator.length = chunk.length - 1;
            locator.line_end = line_end_cr_lf;
        }
        return ChunkStep::next;
    });

    uint64_t at = l->patterns_at;
    for (uint32_t p = 0; p < l->h.patterns && at < stream.size(); ++p) {
        std::optional<PatternHead> head = read_pattern_head(stream, at);
        if (!head) return SideBySide{};
        at = head->end();
    }
    for (uint32_t p = 0; p < l->drum_patterns && at < stream.size(); ++p) {
        uint16_t rows = 0;
        if (!stream.seek(at) || !stream.u16le(rows)) return SideBySide{};
        // The row count takes two bytes and each row 32, so a drum pattern of 64 rows takes 2050
        // bytes. No length is stored to skip by.
        at += 2 + uint64_t{rows} * drum_row_size;
    }
    // vst_count moves the stream, which does no harm because the position is carried in at and
    // each later step seeks before it reads.
    at = pass_automation(stream, *l, at, vst_count(stream, *l));

    SideBySide lists;
    // All 255 records are passed over, even when the header counts fewer instruments, because the
    // samples start only after the last of them. Names are listed just for the counted ones.
    for (size_t i = 0; i < instrument_records && at < stream.size(); ++i) {
        uint32_t length = 0;
        if (!stream.seek(at + record_name_width) || !stream.u32le(length)) break;
        if (i < l->h.instruments) lists.instruments.push_back(NamePlace{at, record_name_width});
        // A stored length of 32 stands for 32 + 108 + 288 = 428 bytes. This test must come before
        // the next line, which would change the 32 it looks for.
        if (length == 32) length += 108 + 72 * 4; // an instrument of the first versions
        // Later versions have four more bytes that the length leaves out, but an empty record has
        // none and takes just its 36 bytes of name and length.
        if (l->h.version > 0x201 && length != 0) length += 4;
        at += record_name_width + 4 + uint64_t{length};
    }
    for (size_t i = 0; i < std::min<size_t>(l->h.samples, sample_records) && at < stream.size();
         ++i) {
        uint32_t length = 0;
        if (!stream.seek(at + record_name_width) || !stream.u32le(length)) break;
        lists.samples.push_back(NamePlace{at, record_name_width});
        at += record_name_width + 4 + uint64_t{length};
    }
    // When the file ends early, this fills the lists up with default places, so their sizes still
    // agree with the header's counts.
    lists.instruments.resize(l->h.instruments);
    lists.samples.resize(std::min<size_t>(l->h.samples, sample_records));
    return lists;
}

// The song: ticks per line as the speed; the tempo a tick of samples per
// tick at 44,100 Hz (or the "BPM+" chunk's exact value). Cells of note,
// instrument, volume, panning, effect and two parameters; effect 0 is a
// FastTracker 2 effect, 0x10 an Impulse Tracker one, 0x0F MadTracker's
// own tempo and speed.
constexpr uint8_t fx_fasttracker = 0x00;
constexpr uint8_t fx_tempo = 0x0F;
constexpr uint8_t fx_impulse = 0x10;
constexpr uint8_t repeat_marker = 0xFF;
// A tick lasts 2.5 / tempo seconds: samples_per_tick samples at 44,100 Hz.
constexpr double tick_seconds_times_bpm = 2.5;
constexpr double sample_rate = 44100;

// The last three of a cell's seven fields, in stored order, as both callers fill it by position.
// Notes, volume and panning have no part in timing and are dropped.
struct Mt2Cell {
    uint8_t fx = 0;
    uint8_t param1 = 0;
    uint8_t param2 = 0;
};

// Adds the timing event of one cell, if it has one. For the FastTracker and Impulse Tracker kinds,
// param2 holds the effect and param1 its value. legacy_tempo is only ever raised here, never
// cleared, so one such speed or tempo effect in a played pattern settles it for the song.
void add_mt2_effect(Pattern& p, uint16_t row, size_t channel, const Mt2Cell& c,
                    LetterMemory& memory, bool& legacy_tempo) {
    if (c.fx == fx_fasttracker) {
        if (c.param2 == 0xF) legacy_tempo = true;
        if (c.param2 == 0xF && c.param1 == 0) return; // no stop here
        add_protracker_effect(p, row, channel, c.param2, c.param1, SpeedEffect::speed_or_tempo);
    } else if (c.fx == fx_tempo) {
        // A param2 other than 0 is the tempo and hides param1; otherwise the low four bits of
        // param1 are the speed, so 0x16 sets speed 6. When both are 0 nothing is added.
        if (c.param2 != 0)
            p.add(row, channel, Timing::set_tempo, c.param2);
        else if ((c.param1 & 0x0F) != 0)
            p.add(row, channel, Timing::set_speed, c.param1 & 0x0F);
    } else if (c.fx == fx_impulse) {
        constexpr uint8_t letter_speed = 1;
        // Letters count from A = 1, which makes T 20.
        constexpr uint8_t letter_tempo = 'T' - '@';
        if (c.param2 == letter_speed || c.param2 == letter_tempo) legacy_tempo = true;
        add_letter_effect(p, row, channel, c.param2, c.param1, LetterDialect::impulse_tracker,
                          memory);
    }
}

Pattern read_pattern(Reader& stream, const PatternHead& head, const Header& h, Song& song,
                     bool& legacy_tempo) {
    Pattern p;
    p.rows = head.rows;
    PackedData data(stream, head.data_at, head.length);
    if (data.cut_short()) song.cut = true;
    LetterMemory memory;
    if ((h.flags & packed_patterns) == 0) {
        const std::vector<uint8_t>& bytes = data.bytes();
        for (uint16_t row = 0; row < p.rows; ++row)
            for (size_t c = 0; c < h.channels; ++c) {
                // Unpacked cells lie row by row: with four channels, row 2 of channel 1 is cell 9,
                // at byte 63. Data that ends early leaves the remaining rows without events.
                size_t at = (size_t{row} * h.channels + c) * cell_size;
                if (at + cell_size > bytes.size()) return p;
                add_mt2_effect(p, row, c, {bytes[at + 4], bytes[at + 5], bytes[at + 6]}, memory,
                               legacy_tempo);
            }
        return p;
    }
    // Packed: channel after channel, each cell an info byte saying which
    // of the seven fields follow, 0xFF first giving a repeat count.
    uint32_t row = 0;
    size_t channel = 0;
    // Packed cells arrive channel by channel, so their events are gathered per row and joined at
    // the end, giving the same row order as the unpacked form.
    std::vector<std::vector<TimingEvent>> by_row(p.rows);
    uint8_t info = 0;
    while (channel < h.channels && data.next(info)) {
        uint8_t repeat = 0;
        // The byte after the marker counts the extra rows, so 3 means four rows in all; the real
        // info byte comes after it.
        if (info == repeat_marker && (!data.next(repeat) || !data.next(info))) break;
        Mt2Cell cell;
        uint8_t fields[7] = {};
        for (int f = 0; f < 7; ++f)
            if ((info & (1 << f)) != 0 && !data.next(fields[f])) break;
        cell = {fields[4], fields[5], fields[6]};
        if ((info & 0x7F) != 0 && (cell.fx || cell.param1 || cell.param2)) {
            // The effect helpers append to a pattern, so a scratch one catches the events of the
            // repeated rows before they are sorted into by_row.
            Pattern one;
            uint32_t last = std::min<uint32_t>(row + repeat, p.rows - 1u);
            for (uint32_t r = row; r <= last; ++r)
                add_mt2_effect(one, static_cast<uint16_t>(r), channel, cell, memory, legacy_tempo);
            for (const TimingEvent& e : one.events) by_row[e.row].push_back(e);
        }
        // In a pattern of 64 rows, a cell at row 60 with a repeat of 3 leads to row 64, which
        // becomes row 0 of the next channel. The step is a loop because a repeat may span more
        // than one short channel.
        row += repeat + 1u;
        while (p.rows > 0 && row >= p.rows) {
            row -= p.rows;
            ++channel;
        }
        if (p.rows == 0) break;
    }
    for (const std::vector<TimingEvent>& events : by_row)
        p.events.insert(p.events.end(), events.begin(), events.end());
    return p;
}

// Always returns a song; where the data ends too soon it holds what was read up to then and is
// marked as cut.
std::optional<Song> decode_madtracker_2_song(Reader& stream, const ModuleInfo&) {
    Song song;
    std::optional<Layout> l = read_layout(stream);
    uint8_t orders[order_entries] = {};
    if (!l || !stream.seek(order_list_offset) || !stream.read_exact(orders, sizeof orders)) {
        song.cut = true;
        return song;
    }
    const Header& h = l->h;
    song.speed = std::clamp<uint8_t>(h.ticks_per_line, 1, 31);
    for (size_t i = 0; i < h.orders; ++i) song.orders.push_back({OrderType::play, orders[i]});
    // A restart of 0 is the plain start, and one past the last order is ignored.
    if (h.restart != 0 && h.restart < song.orders.size()) song.restart = h.restart;

    // Every head is read, even for patterns that are never played, since each gives the place of
    // the next.
    std::vector<PatternHead> heads;
    uint64_t at = l->patterns_at;
    for (uint32_t p = 0; p < h.patterns; ++p) {
        std::optional<PatternHead> head = read_pattern_head(stream, at);
        if (!head) {
            song.cut = true;
            break;
        }
        heads.push_back(*head);
        at = head->end();
    }
    // Only patterns reached by the orders are decoded; the others stay empty but keep their index.
    // This must run before the tempo is chosen, as it may raise legacy_tempo.
    std::vector<bool> played = played_patterns(song, heads.size());
    song.patterns.resize(heads.size());
    bool legacy_tempo = false;
    for (size_t n = 0; n < heads.size(); ++n)
        if (played[n]) song.patterns[n] = read_pattern(stream, heads[n], h, song, legacy_tempo);
    // An order past the stored patterns plays nothing.
    for (OrderEntry& o : song.orders)
        if (o.pattern >= heads.size()) o.type = OrderType::skip;

    double samples_per_tick = 0;
    // Values outside 2 to 4999 leave this at 0, and then the song's tempo is not set here unless
    // the chunk supplies a value.
    if (h.samples_per_tick > 1 && h.samples_per_tick < 5000) samples_per_tick = h.samples_per_tick;
    if (!legacy_tempo)
        walk_extra_chunks(stream, *l, [&](const Chunk& chunk) {
            uint8_t raw[8];
            if (chunk.is("BPM+") && stream.read_exact(raw, sizeof raw)) {
                // The chunk holds a double in little-endian order, low word first. The range test
                // below also turns away a NaN, since comparisons with it are false.
                uint64_t bits = uint64_t{get_u32le(raw + 4)} << 32 | get_u32le(raw);
                double exact = std::bit_cast<double>(bits);
                if (exact > 0.00000001 && exact < 1e9) samples_per_tick = exact;
            }
            return ChunkStep::next;
        });
    // With 882 samples per tick this gives 2.5 * 44100 / 882 = 125.
    if (samples_per_tick > 0) song.tempo = tick_seconds_times_bpm * sample_rate / samples_per_tick;
    return song;
}

// The tracker names itself in the header; a Windows program.
void read_madtracker_2_facts(Reader& stream, const ModuleInfo&, ModuleFacts& facts) {
    uint8_t name[tracker_name_width];
    // With fewer than 32 bytes to read, both facts are left as they were.
    if (stream.read_at(tracker_name_offset, name, sizeof name) != sizeof name) return;
    facts.tracker = field_text(name, sizeof name, TextCharset::iso_8859_1);
    facts.windows_texts = true;
}

constexpr std::array<std::string_view, 1> extensions = {"mt2"};

} // namespace

// A const object at namespace scope is local to its file by default; extern lets other files refer
// to it. The functions above have internal linkage and are reached through these pointers.
extern const Format madtracker_2_format = {
    .kind = Kind::madtracker_2,
    .id = "mt2",
    .descriptor = {.type_name = "MadTracker 2",
                   .song_name_offset = song_name_offset,
                   .song_name_length = song_name_length,
                   .names = {.width = record_name_width},
                   .charset = TextCharset::iso_8859_1},
    .extensions = extensions,
    .detect = detect_madtracker_2,
    .read = read_madtracker_2,
    .decode_song = decode_madtracker_2_song,
    .read_facts = read_madtracker_2_facts,
};

} // namespace sondrix
