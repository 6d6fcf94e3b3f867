// Reality AdLib Tracker songs ("RAD by REALiTY!!", versions 1.0 and 2.1):
// nine FM channels, instruments that are synthesiser settings (named from
// version 2.1 on), an order list whose entries at 0x80 and up jump to
// another entry, and patterns of 64 lines of which only the lines that hold
// notes are stored.
#include <algorithm>
#include <array>
#include <vector>

#include "formats/adlib_songs.h"
#include "formats/format.h"
#include "formats/module_facts.h"
#include "formats/module_info.h"
#include "formats/reader.h"
#include "formats/song_decoders.h"
#include "formats/zero_strings.h"

namespace sondrix {

namespace {

constexpr uint64_t version_at = 16;
constexpr uint8_t version_1 = 0x10;
constexpr uint8_t version_2 = 0x21;
constexpr uint64_t flags_at = 17;
constexpr uint8_t description_flag = 0x80; // version 1; version 2 always has one
constexpr uint8_t slow_timer_flag = 0x40;
constexpr uint8_t bpm_flag = 0x20; // version 2: a 16-bit BPM follows
constexpr uint8_t speed_mask = 0x1F;
constexpr uint8_t channels = 9;
constexpr size_t pattern_lines = 64;
constexpr size_t version_1_patterns = 32;
constexpr size_t version_2_patterns = 100;
constexpr uint64_t version_1_instrument_size = 11;
constexpr uint8_t midi_algorithm = 7;
constexpr uint64_t midi_instrument_size = 7; // the algorithm byte included
constexpr uint64_t fm_instrument_size = 24;
constexpr uint8_t riff_flag = 0x80; // in the algorithm byte
constexpr uint8_t last_line_flag = 0x80;
constexpr uint8_t last_channel_flag = 0x80;
// Serves twice: it strips the last-line flag from a line id, and as 127 it caps how many
// instruments are listed.
constexpr uint8_t number_mask = 0x7F;

// Version 2 notes say which of their parts follow.
constexpr uint8_t has_note = 0x40;
constexpr uint8_t has_instrument = 0x20;
constexpr uint8_t has_effect = 0x10;
constexpr uint8_t version_1_effect_mask = 0x0F;

constexpr uint8_t effect_jump_to_line = 0xD;
constexpr uint8_t effect_set_speed = 0xF;

// The player is called 50 times a second, or BPM * 2 / 5 times, or 18.2
// times with the slow timer.
constexpr double default_calls = 50;
constexpr double slow_timer_calls = 18.2;

enum class RadVersion : uint8_t { v1, v2 };

// What both the song reader and the facts need from the start of the file. The defaults stand when
// no flag changes them, and the description stays unset for a version 1 song without its flag.
struct RadHeader {
    RadVersion version = RadVersion::v1;
    uint8_t speed = 0;
    double calls_per_second = default_calls;
    std::optional<ZeroString> description;
    uint64_t instruments_at = 0;
};

// The fields have no fixed places after the flags: an optional BPM, then an optional description,
// then the instruments. They must be read in this order, since each one's start depends on whether
// the one before was there. Gives nothing when the version, the flags or an announced BPM can't be
// read.
std::optional<RadHeader> read_header(Reader& stream) {
    RadHeader h;
    uint8_t version;
    uint8_t flags;
    if (!stream.seek(version_at) || !stream.u8(version) || !stream.seek(flags_at) ||
        !stream.u8(flags))
        return std::nullopt;
    // Any byte but 0x21 counts as version 1, which relies on detect_rad having let only the two
    // known versions through.
    h.version = version == version_2 ? RadVersion::v2 : RadVersion::v1;
    h.speed = flags & speed_mask;
    if (h.version == RadVersion::v2 && (flags & bpm_flag) != 0) {
        uint16_t bpm;
        if (!stream.u16le(bpm)) return std::nullopt;
        // For example, 125 BPM gives 125 * 2 / 5 = 50 calls a second, the same as the default.
        h.calls_per_second = bpm * 2.0 / 5.0;
    }
    // Tested after the BPM, so the slow timer wins when both flags are set, while the BPM's two
    // bytes have still been passed over.
    if ((flags & slow_timer_flag) != 0) h.calls_per_second = slow_timer_calls;
    if (h.version == RadVersion::v2 || (flags & description_flag) != 0)
        h.description = next_zero_string(stream);
    h.instruments_at = stream.tell();
    return h;
}

struct RadInstrument {
    uint8_t number = 0;
    std::optional<NamePlace> name; // version 2 only
};

// Reads the instrument list, leaving the stream at the order list.
std::vector<RadInstrument> read_instruments(Reader& stream, const RadHeader& h) {
    std::vector<RadInstrument> found;
    // Starts from the header's stored position, so callers needn't care where the stream stands.
    stream.seek(h.instruments_at);
    uint8_t number;
    // Numbers rise, so at most 127 instruments come before the end mark.
    while (stream.u8(number) && number != 0 && found.size() < number_mask) {
        RadInstrument instrument{number, std::nullopt};
        if (h.version == RadVersion::v1) {
            stream.skip(version_1_instrument_size);
        } else {
            uint8_t name_length = 0;
            // Leaving the loop here, or at the breaks below, drops the instrument being read,
            // since it joins the list only at the end of the pass.
            if (!stream.u8(name_length)) break;
            instrument.name = NamePlace{stream.tell(), name_length};
            stream.skip(name_length);
            uint8_t algorithm;
            if (!stream.u8(algorithm)) break;
            // The algorithm byte is already read but counted in both sizes, hence the 1 taken off:
            // 6 more bytes for a MIDI instrument, 23 for an FM one.
            stream.skip(
                ((algorithm & 7) == midi_algorithm ? midi_instrument_size : fm_instrument_size) -
                1);
            // The riff's data follows a 16-bit length and must be skipped for the next instrument
            // number to be found.
            if ((algorithm & riff_flag) != 0) {
                uint16_t riff_size;
                if (!stream.u16le(riff_size)) break;
                stream.skip(riff_size);
            }
        }
        found.push_back(instrument);
    }
    return found;
}

NamePlan read_rad(Reader& stream, ModuleInfo& info, MessageLocator&) {
    FormatDescriptor& d = info.current_descriptor;
    std::optional<RadHeader> h = read_header(stream);
    if (!h) return NameList{};
    NameList names;
    for (const RadInstrument& instrument : read_instruments(stream, *h)) {
        // Slots go by instrument number, counted from 1, and the list only grows. Numbers 1 and 4
        // give four slots, with the second and third left as resize made them. The number is at
        // least 1 here because 0 ends the instrument list.
        names.resize(std::max<size_t>(names.size(), instrument.number));
        names[instrument.number - 1] = instrument.name;
    }
    uint8_t orders;
    if (stream.u8(orders)) d.song_length = orders;
    return names;
}

// The effects on one line that change the timing.
void add_effect(Pattern& p, uint16_t line, size_t channel, uint8_t effect, uint8_t param) {
    if (effect == effect_set_speed && param != 0)
        p.add(line, channel, Timing::set_speed, param);
    else if (effect == effect_jump_to_line && param < pattern_lines)
        p.add(line, channel, Timing::pattern_break, param);
}

// The lines of one pattern, each a line number and its notes.
Pattern read_pattern(Reader& stream, RadVersion version, uint64_t end, Song& song) {
    Pattern p;
    p.rows = pattern_lines;
    uint8_t line_id = 0;
    do {
        if (stream.tell() >= end || !stream.u8(line_id)) {
            song.cut = true;
            break;
        }
        auto line = static_cast<uint16_t>(line_id & number_mask);
        uint8_t channel_id = 0;
        do {
            uint8_t parts[4] = {};
            if (!stream.u8(channel_id)) {
                song.cut = true;
                return p;
            }
            uint8_t effect = 0;
            uint8_t param = 0;
            if (version == RadVersion::v2) {
                // Notes and instruments aren't kept, but their bytes must be consumed to stay in
                // step. An id of 0xD3 is channel 3, the last of its line, with a note and an
                // effect but no instrument: one byte here, then effect and parameter.
                size_t n = ((channel_id & has_note) != 0) + ((channel_id & has_instrument) != 0);
                if (!stream.read_exact(parts, n)) break;
                if ((channel_id & has_effect) != 0 && !(stream.u8(effect) && stream.u8(param)))
                    break;
            } else {
                if (!stream.read_exact(parts, 2)) break;
                // Version 1 always stores two bytes per note, and a parameter byte only when the
                // low nibble of the second isn't 0.
                effect = parts[1] & version_1_effect_mask;
                if (effect != 0 && !stream.u8(param)) break;
            }
            // Line numbers have seven bits, so 64 to 127 can occur; such lines are parsed to keep
            // the position but add nothing.
            if (line < pattern_lines) add_effect(p, line, channel_id & 0x0F, effect, param);
        } while ((channel_id & last_channel_flag) == 0);
    } while ((line_id & last_line_flag) == 0);
    sort_events_by_row(p);
    return p;
}

std::optional<Song> decode_rad_song(Reader& stream, const ModuleInfo&) {
    Song song;
    std::optional<RadHeader> h = read_header(stream);
    if (!h) {
        song.cut = true;
        return song;
    }
    song.speed = h->speed;
    song.tempo = tempo_of_rate(h->calls_per_second);
    // Called only to move the stream to the order list; the instruments themselves aren't needed.
    read_instruments(stream, *h);
    uint8_t order_count = 0;
    std::vector<uint8_t> list;
    if (!stream.u8(order_count)) {
        song.cut = true;
        return song;
    }
    list.resize(order_count);
    if (!stream.read_exact(list.data(), list.size())) song.cut = true;
    // Has to come before played_patterns below, which works from the song filled in here.
    follow_order_jumps(list, 0, song);

    if (h->version == RadVersion::v1) {
        song.patterns.resize(version_1_patterns);
        // One 16-bit file position per pattern, directly behind the order list. Positions the file
        // ends before stay 0 and so are skipped.
        std::array<uint8_t, version_1_patterns * 2> offsets{};
        if (!stream.read_exact(offsets.data(), offsets.size())) song.cut = true;
        std::vector<bool> played = played_patterns(song, version_1_patterns);
        for (size_t n = 0; n < version_1_patterns; ++n) {
            uint16_t at = get_u16le(&offsets[n * 2]);
            if (!played[n] || at == 0) continue;
            stream.seek(at);
            // Version 1 stores no pattern size, so the file's end is the only bound and the
            // last-line flag ends the pattern.
            song.patterns[n] = read_pattern(stream, h->version, stream.size(), song);
        }
        return song;
    }
    song.patterns.resize(version_2_patterns);
    uint8_t number;
    // Each pattern brings its own number and size, so they may come in any order; a number of 100
    // or more ends the list.
    while (stream.u8(number) && number < version_2_patterns) {
        uint16_t size;
        if (!stream.u16le(size)) {
            song.cut = true;
            break;
        }
        uint64_t end = stream.tell() + size;
        song.patterns[number] = read_pattern(stream, h->version, end, song);
        // Goes by the stored size, not by where read_pattern stopped, so the next pattern number
        // is found even after a pattern that ended early.
        stream.seek(end);
    }
    return song;
}

bool detect_rad(const Probe& probe) {
    // The version byte comes right behind the 16-byte signature and is looked at only once the
    // probe is known to hold it.
    return probe.is(0, "RAD by REALiTY!!") && probe.has(version_at + 1) &&
           (probe.at(version_at) == version_1 || probe.at(version_at) == version_2);
}

constexpr std::string_view rad_extensions[] = {"rad"};

// The tracker's own version is the format's: 1.0 or 2.1.
void read_rad_facts(Reader& stream, const ModuleInfo&, ModuleFacts& facts) {
    std::optional<RadHeader> h = read_header(stream);
    if (!h) return;
    facts.format_version = h->version == RadVersion::v2 ? "2.1" : "1.0";
    facts.tracker = "Reality AdLib Tracker " + facts.format_version;
    facts.initial_speed = h->speed;
    // The cast cuts off the fraction, so adding 0.5 first rounds to the nearest: 45.5 becomes 46.
    facts.initial_tempo = static_cast<int>(tempo_of_rate(h->calls_per_second) + 0.5);
    // Every instrument listed holds a synthesiser's settings.
    facts.instruments_used = static_cast<int>(read_instruments(stream, *h).size());
    // Relies on read_instruments just above having left the stream at the order count.
    uint8_t orders;
    if (stream.u8(orders)) facts.orders = orders;
}

} // namespace

// A const object at namespace scope is local to its source file by default; extern lets other
// files refer to it.
extern const Format reality_adlib_tracker_format = {
    .kind = Kind::reality_adlib_tracker,
    .id = "reality_adlib_tracker",
    .descriptor = {.type_name = "Reality AdLib Tracker", .channel_count = channels},
    .extensions = rad_extensions,
    .detect = detect_rad,
    .read = read_rad,
    .decode_song = decode_rad_song,
    .read_facts = read_rad_facts,
};

} // namespace sondrix
