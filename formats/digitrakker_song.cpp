// The song of Digitrakker: the information chunk ("IN") holds the timing
// and the order list, the pattern chunk ("PA") each pattern's rows and
// the track it plays on each channel, the track chunk ("TR") the tracks,
// each packed by rows. A cell has two effect columns, each with its own
// parameter.
#include <algorithm>
#include <vector>

#include "formats/chunks.h"
#include "formats/digitrakker_layout.h"
#include "formats/song_decoders.h"

namespace sondrix {

namespace {

using namespace digitrakker_layout;

// "IN": song name, composer, then these.

// "PA": the pattern count, then per pattern its channels, its last row and
// a name, then a track number per channel. Version 0 patterns have 32
// channels of 64 rows and only the track numbers.
constexpr size_t pattern_name_size = 16;
constexpr uint16_t version_0_channels = 32;

// "TR": the track count, then each track's packed length and data; track
// 0 is the empty track and not stored. The chunk is read at once; a track
// is its place in it.
struct TrackData {
    size_t offset = 0;
    uint16_t length = 0;
};
// A pattern has at most 256 rows.
constexpr size_t max_rows = 256;

// A packed track byte: the low two bits say what it is, the others a count
// or a row or which fields of a new cell follow.
enum class Packing : uint8_t { empty_rows, repeat_cell, copy_row, new_cell };
constexpr uint8_t has_note = 0x01;
constexpr uint8_t has_sample = 0x02;
constexpr uint8_t has_volume = 0x04;
constexpr uint8_t has_effects = 0x08; // the two commands, one nibble each
constexpr uint8_t has_param_1 = 0x10;
constexpr uint8_t has_param_2 = 0x20;

struct Effects {
    uint8_t commands = 0; // the first column in the low nibble
    uint8_t param_1 = 0;
    uint8_t param_2 = 0;
};

// The commands of the first column; the second has its own slides below
// 7 and shares these from 7 on.
constexpr uint8_t command_tempo = 0x7;
constexpr uint8_t command_jump = 0xB;
constexpr uint8_t command_break = 0xD;
constexpr uint8_t command_speed = 0xF;
constexpr uint8_t first_shared_command = 0x7;

bool changes_timing(uint8_t command) {
    return command == command_tempo || command == command_jump || command == command_break ||
           command == command_speed;
}

bool changes_timing(const Effects& e) {
    uint8_t second = e.commands >> 4;
    return changes_timing(e.commands & 0x0F) ||
           (second >= first_shared_command && changes_timing(second));
}

void add_command(Pattern& p, uint16_t row, size_t channel, uint8_t command, uint8_t param) {
    switch (command) {
    case command_tempo:
        p.add(row, channel, Timing::set_tempo, param);
        break;
    case command_jump:
        p.add(row, channel, Timing::position_jump, param);
        break;
    case command_break:
        p.add(row, channel, Timing::pattern_break, decimal_row(param));
        break;
    case command_speed:
        p.add(row, channel, Timing::set_speed, param);
        break;
    default:
        break;
    }
}

struct TrackCell {
    uint16_t row;
    Effects effects;
};

// The cells of one track whose effects change the timing, by row; false
// when its data ran out inside a cell.
bool unpack_track(const uint8_t* data, size_t length, std::vector<TrackCell>& cells) {
    Effects rows[max_rows] = {};
    size_t at = 0;
    size_t row = 0;
    auto next = [&](uint8_t& b) {
        if (at >= length) return false;
        b = data[at++];
        return true;
    };
    bool whole = true;
    while (row < max_rows && at < length && whole) {
        uint8_t b = data[at++];
        uint8_t x = b >> 2;
        switch (static_cast<Packing>(b & 0x03)) {
        case Packing::empty_rows:
            row += x + 1u;
            break;
        case Packing::repeat_cell: {
            Effects last = row > 0 ? rows[row - 1] : Effects{};
            for (unsigned i = 0; i <= x && row < max_rows; ++i) rows[row++] = last;
            break;
        }
        case Packing::copy_row:
            if (x < row) rows[row] = rows[x];
            ++row;
            break;
        case Packing::new_cell: {
            uint8_t skipped = 0;
            Effects& e = rows[row++];
            whole = ((x & has_note) == 0 || next(skipped)) &&
                    ((x & has_sample) == 0 || next(skipped)) &&
                    ((x & has_volume) == 0 || next(skipped)) &&
                    ((x & has_effects) == 0 || next(e.commands)) &&
                    ((x & has_param_1) == 0 || next(e.param_1)) &&
                    ((x & has_param_2) == 0 || next(e.param_2));
            break;
        }
        }
    }
    for (size_t r = 0; r < std::min(row, max_rows); ++r)
        if (changes_timing(rows[r])) cells.push_back({static_cast<uint16_t>(r), rows[r]});
    return whole;
}

struct PatternHead {
    uint16_t rows = default_pattern_rows;
    std::vector<uint16_t> tracks; // by channel
};

std::vector<PatternHead> read_pattern_heads(Reader& stream, const Chunk& chunk, bool version_0,
                                            Song& song) {
    std::vector<PatternHead> heads;
    uint8_t count = 0;
    stream.seek(chunk.data_start);
    if (!stream.u8(count)) return heads;
    for (unsigned n = 0; n < count; ++n) {
        PatternHead h;
        uint8_t channels = 0;
        uint8_t last_row = 0;
        uint16_t tracks = version_0_channels;
        if (!version_0) {
            if (!stream.u8(channels) || !stream.u8(last_row) || !stream.skip(pattern_name_size)) {
                song.cut = true;
                break;
            }
            tracks = channels;
            h.rows = uint16_t(last_row + 1);
        }
        h.tracks.resize(tracks);
        for (uint16_t& t : h.tracks)
            if (!stream.u16le(t)) song.cut = true;
        heads.push_back(std::move(h));
    }
    return heads;
}

struct Tracks {
    std::vector<uint8_t> data;                                 // the chunk
    std::vector<TrackData> places = std::vector<TrackData>(1); // track 0 empty
    // Each track unpacked once, when a played pattern first names it.
    std::vector<std::vector<TrackCell>> cells = std::vector<std::vector<TrackCell>>(1);
    std::vector<bool> unpacked = std::vector<bool>(1, true);

    const std::vector<TrackCell>& of(uint16_t number, Song& song) {
        if (!unpacked[number]) {
            unpacked[number] = true;
            const TrackData& t = places[number];
            if (!unpack_track(data.data() + t.offset, t.length, cells[number])) song.cut = true;
        }
        return cells[number];
    }
};

Tracks read_tracks(Reader& stream, const Chunk& chunk, Song& song) {
    Tracks tracks;
    PackedData chunk_data(stream, chunk.data_start, chunk.length);
    tracks.data = chunk_data.bytes();
    const std::vector<uint8_t>& d = tracks.data;
    if (d.size() >= 2) {
        uint16_t count = get_u16le(d.data());
        size_t at = 2;
        for (uint16_t n = 0; n < count; ++n) {
            if (d.size() - at < 2) {
                song.cut = true;
                break;
            }
            TrackData t;
            t.offset = at + 2;
            t.length = static_cast<uint16_t>(
                std::min<size_t>(get_u16le(d.data() + at), d.size() - t.offset));
            if (t.length != get_u16le(d.data() + at)) song.cut = true;
            tracks.places.push_back(t);
            at = t.offset + t.length;
        }
    }
    tracks.cells.resize(tracks.places.size());
    tracks.unpacked.resize(tracks.places.size(), false);
    return tracks;
}

struct ChannelEffects {
    uint16_t row;
    uint8_t channel;
    Effects effects;
};

Pattern read_pattern(const PatternHead& head, Tracks& tracks, Song& song) {
    Pattern p;
    p.rows = head.rows;
    std::vector<ChannelEffects> cells;
    for (size_t c = 0; c < head.tracks.size(); ++c) {
        uint16_t number = head.tracks[c];
        if (number >= tracks.places.size()) continue;
        for (const TrackCell& t : tracks.of(number, song))
            if (t.row < head.rows) cells.push_back({t.row, static_cast<uint8_t>(c), t.effects});
    }
    std::stable_sort(
        cells.begin(), cells.end(),
        [](const ChannelEffects& a, const ChannelEffects& b) { return a.row < b.row; });
    for (const ChannelEffects& c : cells) {
        add_command(p, c.row, c.channel, c.effects.commands & 0x0F, c.effects.param_1);
        uint8_t second = c.effects.commands >> 4;
        if (second >= first_shared_command)
            add_command(p, c.row, c.channel, second, c.effects.param_2);
    }
    return p;
}

} // namespace

std::optional<Song> decode_digitrakker_song(Reader& stream, const ModuleInfo&) {
    Song song;
    uint8_t version = 0;
    if (!stream.seek(version_at) || !stream.u8(version)) {
        song.cut = true;
        return song;
    }
    const bool version_0 = version < first_version_1;
    std::vector<PatternHead> heads;
    Tracks tracks;
    bool have_tracks = false;
    bool have_information = false;
    walk_chunks(stream, chunk_layout, [&](const Chunk& chunk) {
        if (chunk.is("IN") && !have_information) {
            have_information = true;
            uint16_t orders = 0;
            uint16_t restart = 0;
            uint8_t speed = 0;
            uint8_t tempo = 0;
            stream.seek(chunk.data_start + order_count_at);
            if (!stream.u16le(orders) || !stream.u16le(restart) ||
                !stream.seek(chunk.data_start + speed_at) || !stream.u8(speed) ||
                !stream.u8(tempo)) {
                song.cut = true;
                return ChunkStep::next;
            }
            if (speed != 0) song.speed = speed;
            if (tempo != 0) song.tempo = tempo;
            std::vector<uint8_t> list(orders);
            if (stream.read_at(chunk.data_start + orders_at, list.data(), orders) != orders)
                song.cut = true;
            for (uint8_t o : list) song.orders.push_back({OrderType::play, o});
            if (restart != 0 && restart < orders) song.restart = restart;
        } else if (chunk.is("PA") && heads.empty()) {
            heads = read_pattern_heads(stream, chunk, version_0, song);
        } else if (chunk.is("TR") && !have_tracks) {
            have_tracks = true;
            tracks = read_tracks(stream, chunk, song);
        }
        return ChunkStep::next;
    });

    // An order naming a pattern the file does not have plays nothing.
    for (OrderEntry& o : song.orders)
        if (o.pattern >= heads.size()) o.type = OrderType::skip;
    std::vector<bool> played = played_patterns(song, heads.size());
    song.patterns.resize(heads.size());
    for (size_t n = 0; n < heads.size(); ++n)
        if (played[n]) song.patterns[n] = read_pattern(heads[n], tracks, song);
    return song;
}

} // namespace sondrix
