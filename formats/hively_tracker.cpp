// AHX ("THX") and HivelyTracker ("HVL") songs: synthesised instruments, so
// no samples, and tracks of one channel that the position list combines.
// Behind the 14- or 16-byte header: the subsong list, the positions (a
// track and a transpose per channel), the tracks, the instruments; the song
// name and then each instrument's name, each ending in a zero byte, lie at
// the offset the header names.
#include <algorithm>
#include <vector>

#include "formats/format.h"
#include "formats/module_facts.h"
#include "formats/module_info.h"
#include "formats/reader.h"
#include "formats/song_decoders.h"
#include "formats/zero_strings.h"

namespace sondrix {

namespace {

enum class HivelyForm : uint8_t { ahx, hvl };

constexpr uint64_t names_offset_at = 4;   // 16 bits, big-endian
constexpr uint64_t positions_word_at = 6; // flags and the position count
constexpr uint16_t track_0_empty_flag = 0x8000;
constexpr uint16_t position_count_mask = 0x0FFF;
constexpr int speed_multiplier_shift = 13;
constexpr uint64_t restart_at = 8; // AHX: 16 bits; HVL: channels above 10 bits
constexpr uint64_t counts_at = 10; // track length, last track, instruments, subsongs
constexpr uint64_t ahx_header_size = 14;
constexpr uint64_t hvl_header_size = 16; // mixing gain and stereo added
constexpr uint8_t ahx_channels = 4;
constexpr uint8_t hvl_first_channels = 4;
constexpr size_t max_track_rows = 64;
constexpr size_t ahx_cell_size = 3;
constexpr size_t hvl_cell_size = 5;
constexpr uint8_t hvl_empty_cell = 0x3F; // a cell of one byte
constexpr uint32_t max_name_width = 127;

// The player's clock: 50 frames a second, times the multiplier, which is
// a tempo of 125 in the walk's measure.
constexpr double frames_tempo = 125;

struct HivelyHeader {
    HivelyForm form = HivelyForm::ahx;
    uint16_t names_at = 0;
    bool track_0_empty = false;
    uint8_t speed_multiplier = 1;
    uint16_t positions = 0;
    uint16_t restart = 0;
    uint8_t channels = ahx_channels;
    uint8_t track_length = 0;
    uint8_t last_track = 0;
    uint8_t instruments = 0;
    uint8_t subsongs = 0;

    uint64_t positions_at() const {
        return (form == HivelyForm::ahx ? ahx_header_size : hvl_header_size) + 2u * subsongs;
    }
    uint64_t tracks_at() const { return positions_at() + uint64_t{2} * channels * positions; }
};

std::optional<HivelyHeader> read_header(Reader& stream, HivelyForm form) {
    HivelyHeader h;
    h.form = form;
    uint16_t word;
    uint8_t restart[2];
    uint8_t counts[4];
    if (!stream.seek(names_offset_at) || !stream.u16be(h.names_at) ||
        !stream.seek(positions_word_at) || !stream.u16be(word) || !stream.seek(restart_at) ||
        !stream.read_exact(restart, 2) || !stream.seek(counts_at) || !stream.read_exact(counts, 4))
        return std::nullopt;
    h.track_0_empty = (word & track_0_empty_flag) != 0;
    h.speed_multiplier = static_cast<uint8_t>(((word >> speed_multiplier_shift) & 3) + 1);
    h.positions = word & position_count_mask;
    if (form == HivelyForm::ahx) {
        h.restart = get_u16be(restart);
    } else {
        h.channels = static_cast<uint8_t>((restart[0] >> 2) + hvl_first_channels);
        h.restart = static_cast<uint16_t>((restart[0] & 3) << 8 | restart[1]);
    }
    h.track_length = counts[0];
    h.last_track = counts[1];
    h.instruments = counts[2];
    h.subsongs = counts[3];
    return h;
}

NamePlan read_hively(Reader& stream, ModuleInfo& info, HivelyForm form) {
    FormatDescriptor& d = info.current_descriptor;
    std::optional<HivelyHeader> h = read_header(stream, form);
    if (!h) return NameList{};
    d.channel_count = h->channels;
    d.song_length = static_cast<int16_t>(h->positions);

    stream.seek(h->names_at);
    ZeroString song_name = next_zero_string(stream);
    place_song_name(d, song_name.offset,
                    static_cast<uint32_t>(std::min<uint64_t>(song_name.length, max_name_width)));
    NameList names;
    for (size_t i = 0; i < h->instruments; ++i) {
        if (stream.at_end()) {
            names.push_back(std::nullopt);
            continue;
        }
        names.push_back(zero_string_place(next_zero_string(stream), max_name_width));
    }
    return names;
}

NamePlan read_ahx(Reader& stream, ModuleInfo& info, MessageLocator&) {
    return read_hively(stream, info, HivelyForm::ahx);
}

NamePlan read_hvl(Reader& stream, ModuleInfo& info, MessageLocator&) {
    return read_hively(stream, info, HivelyForm::hvl);
}

// One cell's two effects (AHX has the first only).
struct HivelyCell {
    uint8_t effects[2][2] = {}; // command, parameter
};

using Track = std::vector<HivelyCell>;

// Every track's cells, read once: positions use a track many times. AHX
// cells are 3 bytes; an HVL cell is one byte when empty, else 5.
std::vector<Track> read_tracks(Reader& stream, const HivelyHeader& h, size_t rows, Song& song) {
    std::vector<Track> tracks(size_t{h.last_track} + 1, Track(rows));
    stream.seek(h.tracks_at());
    for (size_t t = h.track_0_empty ? 1 : 0; t < tracks.size(); ++t)
        for (HivelyCell& cell : tracks[t]) {
            uint8_t b[hvl_cell_size] = {};
            bool read = false;
            if (h.form == HivelyForm::ahx) {
                read = stream.read_exact(b, ahx_cell_size);
                cell.effects[0][0] = b[1] & 0x0F;
                cell.effects[0][1] = b[2];
            } else if (stream.u8(b[0])) {
                read = b[0] == hvl_empty_cell || stream.read_exact(b + 1, hvl_cell_size - 1);
                cell.effects[0][0] = b[2] >> 4;
                cell.effects[0][1] = b[3];
                cell.effects[1][0] = b[2] & 0x0F;
                cell.effects[1][1] = b[4];
            }
            if (!read) {
                cell = HivelyCell{};
                song.cut = true;
                return tracks;
            }
        }
    return tracks;
}

enum HivelyEffect : uint8_t {
    position_jump_hundreds = 0x0,
    position_jump = 0xB,
    pattern_break = 0xD,
    set_speed = 0xF,
};

// The timing effects of one row, channel by channel as the player takes
// them: the hundreds of a jump apply to a jump later in the row.
void add_row_effects(Pattern& p, uint16_t row, const std::vector<HivelyCell>& cells, size_t rows) {
    unsigned hundreds = 0;
    for (size_t c = 0; c < cells.size(); ++c)
        for (const auto& [command, param] : cells[c].effects) {
            if (command == position_jump_hundreds && (param & 0x0F) >= 1 && (param & 0x0F) <= 9)
                hundreds = param & 0x0F;
            else if (command == position_jump) {
                unsigned target = hundreds * 100 + decimal_row(param);
                // Jumps past 255 cannot be walked; such songs are rare.
                if (target <= 0xFF) p.add(row, c, Timing::position_jump, uint8_t(target));
            } else if (command == pattern_break) {
                uint8_t to = decimal_row(param);
                p.add(row, c, Timing::pattern_break, to > rows ? 0 : to);
            } else if (command == set_speed) {
                p.add(row, c, param == 0 ? Timing::song_stop : Timing::set_speed, param);
            }
        }
}

std::optional<Song> decode_hively(Reader& stream, HivelyForm form) {
    Song song;
    std::optional<HivelyHeader> h = read_header(stream, form);
    if (!h) {
        song.cut = true;
        return song;
    }
    song.tempo = frames_tempo * h->speed_multiplier;
    if (h->positions > 0) song.restart = std::min<uint16_t>(h->restart, h->positions - 1);
    size_t rows = std::clamp<size_t>(h->track_length, 1, max_track_rows);
    std::vector<Track> tracks = read_tracks(stream, *h, rows, song);

    // Each position is a pattern of its own: its tracks side by side.
    PackedData positions(stream, h->positions_at(), size_t{2} * h->channels * h->positions);
    if (positions.cut_short()) song.cut = true;
    const std::vector<uint8_t>& list = positions.bytes();
    size_t complete = list.size() / (size_t{2} * h->channels);
    const Track empty(rows);
    std::vector<const Track*> playing(h->channels);
    std::vector<HivelyCell> cells(h->channels);
    for (size_t n = 0; n < complete; ++n) {
        song.orders.push_back({OrderType::play, static_cast<uint16_t>(n)});
        Pattern& p = song.patterns.emplace_back();
        p.rows = static_cast<uint16_t>(rows);
        for (size_t c = 0; c < h->channels; ++c) {
            uint8_t track = list[(n * h->channels + c) * 2];
            playing[c] = track < tracks.size() ? &tracks[track] : &empty;
        }
        for (uint16_t row = 0; row < rows; ++row) {
            for (size_t c = 0; c < h->channels; ++c) cells[c] = (*playing[c])[row];
            add_row_effects(p, row, cells, rows);
        }
    }
    return song;
}

std::optional<Song> decode_ahx_song(Reader& stream, const ModuleInfo&) {
    return decode_hively(stream, HivelyForm::ahx);
}

std::optional<Song> decode_hvl_song(Reader& stream, const ModuleInfo&) {
    return decode_hively(stream, HivelyForm::hvl);
}

// Versions 0 and 1 of each form are known. Three letters say little, so
// the header must also hold together as the player checks it, and name
// its names behind the tables.
constexpr uint8_t last_version = 1;
constexpr uint16_t max_positions = 1000;
constexpr uint8_t max_instruments = 64;

bool detect_hively(const Probe& probe, std::string_view mark, HivelyForm form) {
    if (!probe.is(0, mark) || !probe.has(hvl_header_size) || probe.at(3) > last_version)
        return false;
    MemorySource head(probe.head(), hvl_header_size);
    Reader stream(head);
    std::optional<HivelyHeader> h = read_header(stream, form);
    return h && h->positions <= max_positions && h->track_length <= max_track_rows &&
           h->instruments <= max_instruments && h->names_at >= h->tracks_at() &&
           h->names_at < probe.size();
}

bool detect_ahx(const Probe& probe) {
    return detect_hively(probe, "THX", HivelyForm::ahx);
}

bool detect_hvl(const Probe& probe) {
    return detect_hively(probe, "HVL", HivelyForm::hvl);
}

constexpr std::string_view ahx_extensions[] = {"ahx", "thx"};
constexpr std::string_view hvl_extensions[] = {"hvl"};

// The version byte, the positions, the tracks stored and the clock: AHX
// files may come from AHX or from HivelyTracker, HVL files from
// HivelyTracker alone.
void read_hively_facts(Reader& stream, ModuleFacts& facts, HivelyForm form) {
    std::optional<HivelyHeader> h = read_header(stream, form);
    uint8_t version;
    if (!h || stream.read_at(3, &version, 1) != 1) return;
    facts.format_version = std::to_string(version);
    if (form == HivelyForm::hvl) facts.tracker = "HivelyTracker";
    facts.orders = h->positions;
    facts.patterns = h->last_track + 1;
    facts.initial_speed = 6;
    facts.initial_tempo = static_cast<int>(frames_tempo) * h->speed_multiplier;
    // The instruments are synthesised: each listed one makes sound.
    facts.instruments_used = h->instruments;
}

void read_ahx_facts(Reader& stream, const ModuleInfo&, ModuleFacts& facts) {
    read_hively_facts(stream, facts, HivelyForm::ahx);
}

void read_hvl_facts(Reader& stream, const ModuleInfo&, ModuleFacts& facts) {
    read_hively_facts(stream, facts, HivelyForm::hvl);
}

} // namespace

extern const Format ahx_format = {
    .kind = Kind::ahx,
    .id = "ahx",
    .descriptor = {.type_name = "AHX",
                   .channel_count = ahx_channels,
                   .charset = TextCharset::iso_8859_1},
    .extensions = ahx_extensions,
    .detect = detect_ahx,
    .read = read_ahx,
    .decode_song = decode_ahx_song,
    .read_facts = read_ahx_facts,
};

extern const Format hvl_format = {
    .kind = Kind::hively_tracker,
    .id = "hively_tracker",
    .descriptor = {.type_name = "HivelyTracker", .charset = TextCharset::iso_8859_1},
    .extensions = hvl_extensions,
    .detect = detect_hvl,
    .read = read_hvl,
    .decode_song = decode_hvl_song,
    .read_facts = read_hvl_facts,
};

} // namespace sondrix
