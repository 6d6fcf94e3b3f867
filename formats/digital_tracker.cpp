// Digital Tracker and Digital Home Studio modules (Atari Falcon, "D.T."):
// a header with the song name, then big-endian chunks. "PATT" holds the
// channels and the pattern layout, "S.Q." the order list, "INST" the
// 50-byte sample records, "TEXT" the song text, each "DAPT" one pattern.
#include <algorithm>
#include <array>
#include <string_view>

#include "formats/chunks.h"
#include "formats/format.h"
#include "formats/module_facts.h"
#include "formats/module_info.h"
#include "formats/offset32.h"
#include "formats/song_decoders.h"
#include "text/text.h"

namespace sondrix {

namespace {

constexpr std::string_view magic = "D.T.";
constexpr uint64_t header_size_offset = 4; // of the header after these 8 bytes
constexpr uint64_t type_offset = 8;
constexpr uint64_t speed_offset = 14;
constexpr uint64_t song_name_offset = 22;
constexpr uint32_t fixed_header_size = 14; // the fields before the song name
constexpr uint32_t max_header_size = 256;
constexpr uint16_t module_type = 0;

// How "PATT" says the cells are stored.
enum class CellLayout : uint32_t {
    protracker = 0,          // 4-byte cells as the Amiga modules keep them
    packed_204 = 0x322E3034, // "2.04": note, instrument and volume, command
    ticks_206 = 0x322E3036,  // "2.06": events per channel, timed in ticks
};

constexpr uint32_t sample_record_size = 50;
constexpr uint32_t sample_name_in_record = 18;
constexpr uint32_t sample_name_width = 22;
constexpr uint16_t numbered_samples = 0x8000; // each record has its number before it
constexpr size_t max_listed_samples = 255;

constexpr uint32_t text_head_size = 12;
constexpr uint64_t text_odd_length_in_head = 10;
constexpr uint16_t odd_length_pad = 0xFFFF;

struct Header {
    uint32_t size = 0; // of the header from offset 8 on
    uint16_t speed = 0;
    uint16_t tempo = 0;
    uint64_t first_chunk() const { return 8 + uint64_t{size}; }
};

std::optional<Header> read_header(Reader& stream) {
    Header h;
    if (!stream.seek(header_size_offset) || !stream.u32be(h.size) || !stream.seek(speed_offset) ||
        !stream.u16be(h.speed) || !stream.u16be(h.tempo))
        return std::nullopt;
    return h;
}

// The chunks of which a file has one: a second of the same kind is not
// read, as the trackers read only the first.
constexpr std::array<std::string_view, 5> single_chunks = {"PATT", "S.Q.", "SV19", "TEXT", "INST"};

// Calls on(chunk) for each chunk but the repeated single ones.
template <typename OnChunk> void walk_dtm_chunks(Reader& stream, const Header& h, OnChunk on) {
    std::array<bool, single_chunks.size()> seen{};
    walk_chunks(stream, ChunkLayout{h.first_chunk(), 4, true}, [&](const Chunk& chunk) {
        for (size_t i = 0; i < single_chunks.size(); ++i)
            if (single_chunks[i] == chunk.id) {
                if (seen[i]) return ChunkStep::next;
                seen[i] = true;
            }
        return on(chunk);
    });
}

bool detect_digital_tracker(const Probe& probe) {
    if (!probe.is(0, magic) || !probe.has(type_offset + 2)) return false;
    uint32_t size = get_u32be(probe.head() + header_size_offset);
    return size >= fixed_header_size && size <= max_header_size &&
           get_u16be(probe.head() + type_offset) == module_type;
}

NamePlan read_digital_tracker(Reader& stream, ModuleInfo& info, MessageLocator& locator) {
    FormatDescriptor& d = info.current_descriptor;
    std::optional<Header> h = read_header(stream);
    if (!h) return NameList{};
    place_song_name(d, song_name_offset, h->size - fixed_header_size);
    NameList names;
    walk_dtm_chunks(stream, *h, [&](const Chunk& chunk) {
        uint16_t value = 0;
        if (chunk.is("PATT")) {
            if (stream.u16be(value))
                d.channel_count = static_cast<uint8_t>(std::min(value, uint16_t{255}));
        } else if (chunk.is("S.Q.")) {
            if (stream.u16be(value))
                d.song_length = static_cast<int16_t>(std::min(value, uint16_t{0x7FFF}));
        } else if (chunk.is("TEXT") && chunk.length > text_head_size) {
            uint16_t odd = 0;
            stream.seek(chunk.data_start + text_odd_length_in_head);
            stream.u16be(odd);
            uint32_t skip = text_head_size + (odd == odd_length_pad ? 1 : 0);
            if (chunk.length > skip) {
                locator.offset = offset32(chunk.data_start + skip).value_or(0);
                locator.length = chunk.length - skip;
                locator.line_end = line_end_cr_lf;
            }
        } else if (chunk.is("INST") && chunk.length >= 2 && stream.u16be(value)) {
            const bool numbered = (value & numbered_samples) != 0;
            const uint32_t count = value & uint16_t(~numbered_samples);
            const uint32_t record = sample_record_size + (numbered ? 2 : 0);
            const uint32_t fitting = std::min((chunk.length - 2) / record, count);
            names.resize(std::min<size_t>(count, max_listed_samples));
            for (uint32_t i = 0; i < fitting; ++i) {
                uint64_t at = chunk.data_start + 2 + uint64_t{i} * record;
                size_t index = i;
                if (numbered) {
                    uint16_t number = 0;
                    stream.seek(at);
                    if (!stream.u16be(number)) break;
                    index = number;
                    at += 2;
                }
                if (index >= max_listed_samples) continue;
                if (index >= names.size()) names.resize(index + 1);
                names[index] = NamePlace{at + sample_name_in_record, sample_name_width};
            }
        }
        return ChunkStep::next;
    });
    return names;
}

// The song: header speed and tempo (0 keeps the default), the order list
// and restart of "S.Q.", and the Protracker effects of each pattern.
constexpr size_t max_patterns = 256;
constexpr size_t cell_size = 4;
constexpr uint32_t pattern_head_size = 8; // FF FF FF FF, number, rows
constexpr uint32_t tick_channels_skip = 4;
constexpr size_t event_size = 6;
constexpr uint8_t long_delay = 0x80;

// F00 does nothing: Digital Tracker does not stop on it.
void add_dtm_effect(Pattern& p, uint16_t row, size_t channel, uint8_t effect, uint8_t param) {
    constexpr uint8_t effect_speed = 0xF;
    if (effect == effect_speed && param == 0) return;
    add_protracker_effect(p, row, channel, effect, param, SpeedEffect::speed_or_tempo);
}

// Both cell layouts keep the command in the low bits of byte 2.
Pattern read_cell_pattern(Reader& stream, const Chunk& chunk, uint16_t rows, size_t channels,
                          Song& song) {
    Pattern p;
    p.rows = rows;
    size_t row_size = channels * cell_size;
    uint64_t stored = chunk.length > pattern_head_size ? chunk.length - pattern_head_size : 0;
    PackedData data(stream, chunk.data_start + pattern_head_size,
                    static_cast<size_t>(std::min<uint64_t>(stored, row_size * rows)));
    const std::vector<uint8_t>& cells = data.bytes();
    auto rows_done = static_cast<uint16_t>(std::min<size_t>(cells.size() / row_size, rows));
    for (uint16_t row = 0; row < rows_done; ++row)
        for (size_t c = 0; c < channels; ++c) {
            const uint8_t* cell = &cells[row * row_size + c * cell_size];
            add_dtm_effect(p, row, c, cell[2] & 0x0F, cell[3]);
        }
    finish_pattern(p, rows_done, data, song);
    return p;
}

// "2.06": per channel a length, then events of note, volume, instrument,
// command, parameter and the ticks to the next event.
Pattern read_tick_pattern(Reader& stream, const Chunk& chunk, uint16_t rows, size_t channels,
                          uint8_t speed, Song& song) {
    Pattern p;
    p.rows = rows;
    PackedData data(stream, chunk.data_start + pattern_head_size,
                    chunk.length > pattern_head_size ? chunk.length - pattern_head_size : 0);
    if (data.cut_short()) song.cut = true;
    if (!data.skip(tick_channels_skip)) return p;
    for (size_t c = 0; c < channels; ++c) {
        uint8_t high = 0;
        uint8_t low = 0;
        if (!data.next(high) || !data.next(low)) break;
        size_t length = size_t(high) << 8 | low;
        length += length % 2;
        std::vector<uint8_t> events;
        for (size_t i = 0; i < length; ++i) {
            uint8_t b;
            if (!data.next(b)) break;
            events.push_back(b);
        }
        uint32_t tick = 0;
        for (size_t at = 0; at + event_size <= events.size() && tick / speed < rows;) {
            const uint8_t* e = &events[at];
            add_dtm_effect(p, static_cast<uint16_t>(tick / speed), c, e[3] & 0x0F, e[4]);
            uint8_t delay = e[5];
            at += event_size;
            if (delay & long_delay) {
                uint8_t more = at < events.size() ? events[at++] : 0;
                tick += uint32_t(delay & 0x7F) << 8 | more;
            } else {
                tick += delay;
            }
        }
    }
    std::stable_sort(p.events.begin(), p.events.end(),
                     [](const TimingEvent& a, const TimingEvent& b) { return a.row < b.row; });
    return p;
}

std::optional<Song> decode_digital_tracker_song(Reader& stream, const ModuleInfo& info) {
    Song song;
    song.flow = libopenmpt_flow;
    std::optional<Header> h = read_header(stream);
    if (!h) {
        song.cut = true;
        return song;
    }
    if (h->speed != 0) song.speed = static_cast<uint8_t>(std::min<uint16_t>(h->speed, 255));
    if (h->tempo != 0) song.tempo = h->tempo;
    size_t channels = std::max<size_t>(info.current_descriptor.channel_count, 1);
    CellLayout layout = CellLayout::protracker;
    std::vector<uint8_t> orders;
    uint16_t restart = 0;
    std::vector<bool> stored(max_patterns, false);
    song.patterns.resize(max_patterns);
    walk_dtm_chunks(stream, *h, [&](const Chunk& chunk) {
        if (chunk.is("PATT")) {
            uint32_t value = 0;
            stream.skip(4);
            if (stream.u32be(value)) layout = static_cast<CellLayout>(value);
        } else if (chunk.is("S.Q.")) {
            uint16_t length = 0;
            if (!stream.u16be(length) || !stream.u16be(restart) || !stream.skip(4))
                return ChunkStep::next;
            orders.resize(std::min<uint32_t>(length, chunk.length > 8 ? chunk.length - 8 : 0));
            orders.resize(stream.read(orders.data(), orders.size()));
        } else if (chunk.is("SV19")) {
            uint16_t ticks = 0;
            uint32_t fraction = 0;
            if (stream.u16be(ticks) && stream.u32be(fraction) && h->tempo != 0)
                song.tempo = h->tempo + fraction / 4294967296.0;
        } else if (chunk.is("DAPT")) {
            uint16_t number = 0;
            uint16_t rows = 0;
            if (!stream.skip(4) || !stream.u16be(number) || !stream.u16be(rows) ||
                number >= max_patterns)
                return ChunkStep::next;
            stored[number] = true;
            if (layout == CellLayout::ticks_206)
                song.patterns[number] =
                    read_tick_pattern(stream, chunk, static_cast<uint16_t>(rows / song.speed),
                                      channels, song.speed, song);
            else
                song.patterns[number] = read_cell_pattern(stream, chunk, rows, channels, song);
        }
        return ChunkStep::next;
    });
    // An order naming a pattern the file does not store plays nothing.
    for (uint8_t o : orders)
        song.orders.push_back({stored[o] ? OrderType::play : OrderType::skip, o});
    if (restart < song.orders.size() && restart != 0) song.restart = restart;
    return song;
}

// Who made the file: Digital Home Studio wrote the tick layout; the
// Protracker layout is Digital Tracker 2.3's; the others say their version
// in "VERS" as two nibbles.
void read_digital_tracker_facts(Reader& stream, const ModuleInfo&, ModuleFacts& facts) {
    std::optional<Header> h = read_header(stream);
    if (!h) return;
    std::optional<CellLayout> layout;
    std::optional<uint32_t> version;
    walk_dtm_chunks(stream, *h, [&](const Chunk& chunk) {
        uint32_t value = 0;
        if (chunk.is("PATT") && stream.skip(4) && stream.u32be(value))
            layout = static_cast<CellLayout>(value);
        else if (chunk.is("VERS") && stream.u32be(value))
            version = value;
        return ChunkStep::next;
    });
    if (layout == CellLayout::ticks_206)
        facts.tracker = "Digital Home Studio";
    else if (layout == CellLayout::protracker)
        facts.tracker = "Digital Tracker 2.3";
    else if (version)
        facts.tracker = format_text("Digital Tracker %u.%u", *version >> 4, *version & 0x0F);
    else
        facts.tracker = "Digital Tracker";
}

constexpr std::array<std::string_view, 1> extensions = {"dtm"};

} // namespace

extern const Format digital_tracker_format = {
    .kind = Kind::digital_tracker,
    .id = "dtm",
    .descriptor = {.type_name = "Digital Tracker",
                   .song_name_offset = song_name_offset,
                   .names = {.width = sample_name_width},
                   .charset = TextCharset::iso_8859_1},
    .extensions = extensions,
    .detect = detect_digital_tracker,
    .read = read_digital_tracker,
    .decode_song = decode_digital_tracker_song,
    .read_facts = read_digital_tracker_facts,
};

} // namespace sondrix
