// DigiBooster Pro (Amiga): "DBM0", the tracker's version, then big-endian
// chunks from offset 8. NAME holds the song name; INFO the counts of
// instruments, samples, songs, patterns and channels; SONG each song's
// 44-byte name and its order list; INST 50-byte instrument records, each
// beginning with its 30-byte name; PATT each pattern's row count, packed
// size and packed rows.
#include <algorithm>
#include <cstdio>
#include <optional>

#include "formats/chunks.h"
#include "formats/format.h"
#include "formats/module_facts.h"
#include "formats/module_info.h"
#include "formats/song_decoders.h"

namespace sondrix {

namespace {

constexpr ChunkLayout dbm_chunks{8, 4, true};
constexpr uint8_t newest_version = 3;
constexpr uint32_t instrument_size = 50;
constexpr uint32_t instrument_name_width = 30;
constexpr uint32_t song_name_width = 44;
constexpr size_t max_names = 255;
constexpr uint16_t max_patterns = 1024;

struct DbmCounts {
    uint16_t instruments = 0;
    uint16_t samples = 0;
    uint16_t songs = 0;
    uint16_t patterns = 0;
    uint16_t channels = 0;
};

// The chunks the handler and the decoder read, found in one walk.
struct DbmLayout {
    DbmCounts counts;
    std::optional<Chunk> name, song, instruments, patterns;
};

DbmLayout read_layout(Reader& stream) {
    DbmLayout l;
    walk_chunks(stream, dbm_chunks, [&](const Chunk& chunk) {
        if (chunk.is("INFO")) {
            DbmCounts& c = l.counts;
            if (!stream.u16be(c.instruments) || !stream.u16be(c.samples) ||
                !stream.u16be(c.songs) || !stream.u16be(c.patterns) || !stream.u16be(c.channels))
                c = DbmCounts{};
        } else if (chunk.is("NAME") && !l.name) {
            l.name = chunk;
        } else if (chunk.is("SONG") && !l.song) {
            l.song = chunk;
        } else if (chunk.is("INST") && !l.instruments) {
            l.instruments = chunk;
        } else if (chunk.is("PATT") && !l.patterns) {
            l.patterns = chunk;
        }
        return ChunkStep::next;
    });
    return l;
}

// The first song's order count, after its name.
std::optional<uint16_t> first_song_orders(Reader& stream, const DbmLayout& l) {
    uint16_t orders;
    if (!l.song || l.counts.songs == 0) return std::nullopt;
    stream.seek(l.song->data_start + song_name_width);
    if (!stream.u16be(orders)) return std::nullopt;
    return orders;
}

bool byte_at_is_zero(Reader& stream, uint64_t at) {
    uint8_t b = 0;
    return stream.read_at(at, &b, 1) != 1 || b == 0;
}

NamePlan read_digibooster_pro(Reader& stream, ModuleInfo& info, MessageLocator&) {
    FormatDescriptor& d = info.current_descriptor;
    const DbmLayout l = read_layout(stream);
    d.channel_count = static_cast<uint8_t>(std::min<uint16_t>(l.counts.channels, 255));
    if (std::optional<uint16_t> orders = first_song_orders(stream, l))
        d.song_length = static_cast<int16_t>(std::min<uint16_t>(*orders, INT16_MAX));
    // A file without a song name shows its first song's.
    if (l.name && l.name->length > 0 && !byte_at_is_zero(stream, l.name->data_start))
        place_song_name(d, l.name->data_start, std::min<uint32_t>(l.name->length, 40));
    else if (l.song)
        place_song_name(d, l.song->data_start, std::min<uint32_t>(l.song->length, 40));
    // An instrument whose sample is past the file's samples is none.
    NameList names;
    if (l.instruments) {
        size_t count = std::min<size_t>(
            {l.counts.instruments, l.instruments->length / instrument_size, max_names});
        for (size_t i = 0; i < count; ++i) {
            uint64_t record = l.instruments->data_start + i * instrument_size;
            uint16_t sample = 0;
            stream.seek(record + instrument_name_width);
            if (stream.u16be(sample) && sample <= l.counts.samples)
                names.push_back(NamePlace{record, instrument_name_width});
            else
                names.push_back(std::nullopt);
        }
    }
    return names;
}

// Effects are numbered from 0 as Protracker's, with two columns a cell:
// B jump, D break, E6 loop, EE delay, F speed up to 1F and tempo above.
// F00 does nothing here.
constexpr uint8_t effect_speed = 0xF;

void add_dbm_effect(Pattern& p, uint16_t row, size_t channel, uint8_t effect, uint8_t param) {
    if (effect == effect_speed && param == 0) return;
    add_protracker_effect(p, row, channel, effect, param, SpeedEffect::speed_or_tempo);
}

// Packed rows: a channel byte (0 ends the row), a byte of flags, then the
// fields the flags name.
enum : uint8_t {
    has_note = 0x01,
    has_instrument = 0x02,
    has_effect_2 = 0x04,
    has_param_2 = 0x08,
    has_effect_1 = 0x10,
    has_param_1 = 0x20,
};

Pattern read_pattern(PackedData& data, uint16_t rows, Song& song) {
    Pattern p;
    p.rows = rows;
    uint16_t row = 0;
    uint8_t channel;
    while (row < rows && data.next(channel)) {
        if (channel == 0) {
            ++row;
            continue;
        }
        uint8_t flags;
        if (!data.next(flags)) break;
        if ((flags & has_note) && !data.skip(1)) break;
        if ((flags & has_instrument) && !data.skip(1)) break;
        uint8_t effect_1 = 0, param_1 = 0, effect_2 = 0, param_2 = 0;
        if ((flags & has_effect_2) && !data.next(effect_2)) break;
        if ((flags & has_param_2) && !data.next(param_2)) break;
        if ((flags & has_effect_1) && !data.next(effect_1)) break;
        if ((flags & has_param_1) && !data.next(param_1)) break;
        add_dbm_effect(p, row, channel - 1u, effect_1, param_1);
        add_dbm_effect(p, row, channel - 1u, effect_2, param_2);
    }
    finish_pattern(p, row, data, song);
    return p;
}

std::optional<Song> decode_digibooster_pro_song(Reader& stream, const ModuleInfo&) {
    const DbmLayout l = read_layout(stream);
    Song song;
    std::optional<uint16_t> orders = first_song_orders(stream, l);
    if (!orders) {
        song.cut = true;
        return song;
    }
    for (uint16_t i = 0; i < *orders; ++i) {
        uint16_t pattern;
        if (!stream.u16be(pattern)) {
            song.cut = true;
            break;
        }
        song.orders.push_back({OrderType::play, pattern});
    }
    const uint16_t count = l.patterns ? std::min(l.counts.patterns, max_patterns) : 0;
    std::vector<bool> played = played_patterns(song, count);
    song.patterns.resize(count);
    uint64_t at = l.patterns ? l.patterns->data_start : 0;
    for (uint16_t n = 0; n < count; ++n) {
        uint16_t rows;
        uint32_t packed;
        stream.seek(at);
        if (!stream.u16be(rows) || !stream.u32be(packed)) {
            song.cut = true;
            song.patterns.resize(n);
            break;
        }
        at = stream.tell();
        if (played[n]) {
            PackedData data(stream, at, packed);
            song.patterns[n] = read_pattern(data, rows, song);
        }
        at += packed;
    }
    // An order naming a pattern the file does not hold plays nothing.
    for (OrderEntry& o : song.orders)
        if (o.pattern >= song.patterns.size()) o.type = OrderType::skip;
    return song;
}

// The tracker's version in two bytes after the mark, as hex digits: 2.21.
void read_digibooster_pro_facts(Reader& stream, const ModuleInfo&, ModuleFacts& facts) {
    uint8_t version[2];
    if (stream.read_at(4, version, sizeof version) != sizeof version) return;
    char text[32];
    std::snprintf(text, sizeof text, "DigiBooster Pro %X.%02X", version[0], version[1]);
    facts.tracker = text;
    const DbmLayout l = read_layout(stream);
    if (l.patterns) facts.patterns = l.counts.patterns;
    if (std::optional<uint16_t> orders = first_song_orders(stream, l)) facts.orders = *orders;
    facts.initial_speed = default_speed;
    facts.initial_tempo = default_tempo;
}

constexpr std::string_view extensions[] = {"dbm"};

bool detect_digibooster_pro(const Probe& probe) {
    return probe.is(0, "DBM0") && probe.has(5) && probe.at(4) <= newest_version;
}

} // namespace

extern const Format digibooster_pro_format = {
    .kind = Kind::digibooster_pro,
    .id = "digibooster_pro",
    .descriptor = {.type_name = "DigiBooster Pro", .charset = TextCharset::iso_8859_1},
    .extensions = extensions,
    .detect = detect_digibooster_pro,
    .read = read_digibooster_pro,
    .decode_song = decode_digibooster_pro_song,
    .read_facts = read_digibooster_pro_facts,
};

} // namespace sondrix
