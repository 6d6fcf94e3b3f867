// The song of an MO3: each pattern's channels name a track, shared among
// patterns; a track is events of a byte (its low four bits the count of
// commands, its high four the rows it lasts) and commands of two bytes, a
// zero byte ending it. The commands keep the effects of the tracker the
// module came from, each with its own number.
#include <algorithm>
#include <array>

#include "formats/mo3_layout.h"
#include "formats/song_decoders.h"

namespace sondrix {

using namespace mo3_layout;

namespace {

// The commands of timing.
constexpr uint8_t jump = 0x0E;
constexpr uint8_t pattern_break = 0x10;
constexpr uint8_t protracker_extended = 0x11; // MOD, MTM, XM: Exy
constexpr uint8_t speed_or_tempo = 0x12;      // MOD, MTM, XM: Fxx
constexpr uint8_t speed = 0x21;               // S3M, IT: Axx
constexpr uint8_t s3m_extended = 0x2B;        // S3M, IT: Sxy
constexpr uint8_t tempo = 0x2C;               // S3M, IT: Txx

// 'A' gives 1, 'S' 19 and 'T' 20, the form in which add_letter_effect is handed its effect.
constexpr uint8_t letter(char c) {
    return static_cast<uint8_t>(c - '@');
}

constexpr size_t most_patterns = 1 << 16;
// An event takes at most 1 + 15 x 2 = 31 bytes, so 65535 events of one row each come to 2,031,585
// bytes, just under this limit of 2,097,152.
constexpr uint32_t longest_track = 0x200000; // 65535 rows of the most commands

// Turns a track's commands into timing events of the pattern. The origin decides which command
// numbers count; those that have nothing to do with timing are dropped.
struct Commands {
    Origin origin;
    bool vblank;
    LetterMemory memory;

    void add(Pattern& p, uint16_t row, size_t channel, uint8_t command, uint8_t param) {
        const bool letters = origin == Origin::it || origin == Origin::s3m;
        const LetterDialect dialect =
            origin == Origin::it ? LetterDialect::impulse_tracker : LetterDialect::scream_tracker_3;
        const SpeedEffect f = vblank ? SpeedEffect::speed_only : SpeedEffect::speed_or_tempo;
        switch (command) {
        case jump:
            p.add(row, channel, Timing::position_jump, param);
            break;
        case pattern_break:
            // Decimal digits everywhere but in IT.
            p.add(row, channel, Timing::pattern_break,
                  origin == Origin::it ? param : decimal_row(param));
            break;
        case protracker_extended:
            if (!letters) add_protracker_timing(p, row, channel, 0xE, param, f);
            break;
        case speed_or_tempo:
            // A zero parameter adds no event, whichever meaning f gives the effect.
            if (!letters && param != 0) add_protracker_timing(p, row, channel, 0xF, param, f);
            break;
        case speed:
        case s3m_extended:
        case tempo:
            // In a MOD, MTM or XM these three numbers are passed over, as the two above are in an
            // S3M or IT.
            if (letters) {
                const uint8_t l = command == speed   ? letter('A')
                                  : command == tempo ? letter('T')
                                                     : letter('S');
                add_letter_effect(p, row, channel, l, param, dialect, memory);
            }
            break;
        default:
            break;
        }
    }
};

struct Track {
    uint64_t at = 0;
    uint32_t length = 0;
};

// Walks one track from row 0 and adds its commands to p under the given channel. It ends at the
// pattern's last row, at a zero byte or where the data ends, whichever comes first: a longer track
// is cut off, a shorter one leaves the remaining rows without commands.
void read_track(Reader& bytes, const Track& t, uint16_t rows, size_t channel, Commands& commands,
                Pattern& p, Song& song) {
    PackedData data(bytes, t.at, t.length);
    if (data.cut_short()) song.cut = true;
    uint16_t row = 0;
    uint8_t event = 0;
    while (row < rows && data.next(event) && event != 0) {
        // For example, 0x42 is followed by two commands (four bytes), which apply to each of the
        // next four rows. With high bits of zero the commands are still read, to reach the next
        // event, but apply to no row.
        const unsigned count = event & 0x0F;
        const unsigned lasting = event >> 4;
        std::array<std::pair<uint8_t, uint8_t>, 15> cmds{};
        // The event's commands are all gathered before the first is applied, so an event cut off
        // in the middle adds nothing.
        for (unsigned c = 0; c < count; ++c)
            if (!data.next(cmds[c].first) || !data.next(cmds[c].second)) return;
        // The sum can pass 16 bits, as 65530 + 15 does; taking the minimum before the cast keeps
        // end from wrapping round below row.
        const uint16_t end = static_cast<uint16_t>(std::min<unsigned>(row + lasting, rows));
        for (; row < end; ++row)
            for (unsigned c = 0; c < count; ++c)
                commands.add(p, row, channel, cmds[c].first, cmds[c].second);
    }
}

} // namespace

std::optional<Song> decode_mo3_song(Reader& bytes, const ModuleInfo&) {
    std::optional<Music> m = read_music(bytes);
    if (!m || m->channels == 0) return std::nullopt;
    Song song;
    // A zero speed or tempo leaves the value a new Song starts with.
    if (m->speed != 0) song.speed = m->speed;
    if (m->tempo != 0) song.tempo = m->tempo;
    const Origin origin = m->origin();
    song.flow.start_follows_end = origin == Origin::it;
    song.flow.row_carries_over = origin == Origin::xm;
    // In a MOD or XM, 0xFE and 0xFF are plain pattern numbers.
    const bool markers = origin != Origin::mod && origin != Origin::xm;
    bytes.seek(m->order_list);
    for (uint16_t i = 0; i < m->orders; ++i) {
        uint8_t n = 0;
        if (!bytes.u8(n)) {
            song.cut = true;
            break;
        }
        OrderType type = markers && n == 0xFF   ? OrderType::end
                         : markers && n == 0xFE ? OrderType::skip
                                                : OrderType::play;
        song.orders.push_back({type, n});
    }
    // Compared with the orders really read, not the header's count, so the restart stays inside a
    // list that was cut short.
    if (m->restart != 0 && m->restart < song.orders.size()) song.restart = m->restart;

    std::vector<Track> tracks(m->tracks);
    bytes.seek(m->track_data);
    // A track's place is known only from the lengths before it, so the walk can't go on past a
    // length that is missing or too large; the tracks after it keep length 0 and are left out
    // below.
    for (Track& t : tracks) {
        if (!bytes.u32le(t.length) || t.length >= longest_track) {
            song.cut = true;
            break;
        }
        t.at = bytes.tell();
        bytes.skip(t.length);
    }

    const size_t count = std::min<size_t>(m->patterns, most_patterns);
    // Needs the order list filled in above. Patterns outside the played ones are not decoded, but
    // keep their empty place so that order numbers still index song.patterns.
    std::vector<bool> played = played_patterns(song, count);
    song.patterns.resize(count);
    Commands commands{origin, (m->flags & vblank_timing) != 0, {}};
    for (size_t n = 0; n < count; ++n) {
        if (!played[n]) continue;
        Pattern& p = song.patterns[n];
        uint16_t rows = 0;
        if (!bytes.seek(m->pattern_lengths + 2 * n) || !bytes.u16le(rows)) song.cut = true;
        p.rows = rows;
        for (size_t c = 0; c < m->channels; ++c) {
            uint16_t track = 0;
            // The map runs pattern by pattern: with 4 channels, channel 1 of pattern 2 is entry 2
            // x 4 + 1 = 9, at byte 18.
            if (!bytes.seek(m->track_map + (n * m->channels + c) * 2) || !bytes.u16le(track)) {
                song.cut = true;
                break;
            }
            if (track < tracks.size() && tracks[track].length > 0)
                read_track(bytes, tracks[track], rows, c, commands, p, song);
        }
        // Events were added a whole channel at a time, so the rows start again with each channel.
        // The sort must be stable: events on one row then keep the order of their channels, and
        // within a channel that of their commands.
        std::stable_sort(p.events.begin(), p.events.end(),
                         [](const TimingEvent& a, const TimingEvent& b) { return a.row < b.row; });
    }
    return song;
}

} // namespace sondrix
