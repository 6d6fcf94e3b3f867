// The song of Digitrakker: the information chunk ("IN") holds the timing
// and the order list, the pattern chunk ("PA") each pattern's rows and
// the track it plays on each channel, the track chunk ("TR") the tracks,
// each packed by rows. A cell has two effect columns, each with its own
// parameter.
#include <algorithm>
#include <vector>

#include "formats/chunks.h"
#include "formats/song_decoders.h"

namespace sondrix {

namespace {

constexpr uint64_t version_at = 4;
constexpr ChunkLayout chunk_layout{5, 2, false};
constexpr uint8_t first_version_1 = 0x10;

// "IN": song name, composer, then these.
constexpr uint64_t order_count_at = 52; // then the restart position
constexpr uint64_t speed_at = 57;       // then the tempo
constexpr uint64_t orders_at = 91;

// "PA": the pattern count, then per pattern its channels, its last row and
// a name, then a track number per channel. Version 0 patterns have 32
// channels of 64 rows and only the track numbers.
constexpr size_t pattern_name_size = 16;
constexpr uint16_t version_0_channels = 32;

// "TR": the track count, then each track's packed length and data; track
// 0 is the empty track and not stored.
struct TrackData {
    uint64_t offset = 0;
    uint16_t length = 0;
};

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

// The effects of each row of one track; false when its data ran out.
bool unpack_track(const std::vector<uint8_t>& data, std::vector<Effects>& rows) {
    size_t at = 0;
    size_t row = 0;
    auto next = [&](uint8_t& b) {
        if (at >= data.size()) return false;
        b = data[at++];
        return true;
    };
    while (row < rows.size() && at < data.size()) {
        uint8_t b = data[at++];
        uint8_t x = b >> 2;
        switch (static_cast<Packing>(b & 0x03)) {
        case Packing::empty_rows:
            row += x + 1u;
            break;
        case Packing::repeat_cell: {
            Effects last = row > 0 ? rows[row - 1] : Effects{};
            for (unsigned i = 0; i <= x && row < rows.size(); ++i) rows[row++] = last;
            break;
        }
        case Packing::copy_row:
            if (x < row) rows[row] = rows[x];
            ++row;
            break;
        case Packing::new_cell: {
            uint8_t skipped = 0;
            Effects& e = rows[row++];
            if ((x & has_note) != 0 && !next(skipped)) return false;
            if ((x & has_sample) != 0 && !next(skipped)) return false;
            if ((x & has_volume) != 0 && !next(skipped)) return false;
            if ((x & has_effects) != 0 && !next(e.commands)) return false;
            if ((x & has_param_1) != 0 && !next(e.param_1)) return false;
            if ((x & has_param_2) != 0 && !next(e.param_2)) return false;
            break;
        }
        }
    }
    return true;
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

std::vector<TrackData> read_track_places(Reader& stream, const Chunk& chunk, Song& song) {
    std::vector<TrackData> tracks(1); // the empty track 0
    uint16_t count = 0;
    stream.seek(chunk.data_start);
    if (!stream.u16le(count)) return tracks;
    uint64_t at = chunk.data_start + 2;
    for (uint16_t n = 0; n < count; ++n) {
        TrackData t;
        stream.seek(at);
        if (!stream.u16le(t.length)) {
            song.cut = true;
            break;
        }
        t.offset = at + 2;
        tracks.push_back(t);
        at = t.offset + t.length;
    }
    return tracks;
}

Pattern read_pattern(Reader& stream, const PatternHead& head, const std::vector<TrackData>& tracks,
                     Song& song) {
    Pattern p;
    p.rows = head.rows;
    std::vector<std::vector<Effects>> channels;
    for (uint16_t number : head.tracks) {
        std::vector<Effects> rows(head.rows);
        if (number != 0 && number < tracks.size()) {
            PackedData data(stream, tracks[number].offset, tracks[number].length);
            if (!unpack_track(data.bytes(), rows) || data.cut_short()) song.cut = true;
        }
        channels.push_back(std::move(rows));
    }
    for (uint16_t row = 0; row < head.rows; ++row)
        for (size_t c = 0; c < channels.size(); ++c) {
            const Effects& e = channels[c][row];
            add_command(p, row, c, e.commands & 0x0F, e.param_1);
            uint8_t second = e.commands >> 4;
            if (second >= first_shared_command) add_command(p, row, c, second, e.param_2);
        }
    return p;
}

} // namespace

std::optional<Song> decode_digitrakker_song(Reader& stream) {
    Song song;
    uint8_t version = 0;
    if (!stream.seek(version_at) || !stream.u8(version)) {
        song.cut = true;
        return song;
    }
    const bool version_0 = version < first_version_1;
    std::vector<PatternHead> heads;
    std::vector<TrackData> tracks(1);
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
        } else if (chunk.is("TR") && tracks.size() == 1) {
            tracks = read_track_places(stream, chunk, song);
        }
        return ChunkStep::next;
    });

    // An order naming a pattern the file does not have plays nothing.
    for (OrderEntry& o : song.orders)
        if (o.pattern >= heads.size()) o.type = OrderType::skip;
    std::vector<bool> played = played_patterns(song, heads.size());
    song.patterns.resize(heads.size());
    for (size_t n = 0; n < heads.size(); ++n)
        if (played[n]) song.patterns[n] = read_pattern(stream, heads[n], tracks, song);
    return song;
}

} // namespace sondrix
