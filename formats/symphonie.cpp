// Symphonie modules (Amiga, "SymM"): a 16-byte header with the channel
// count, then hunks, each a negative 32-bit type and either a value or a
// block (a length and data, perhaps packed in runs): the track length and
// tempo; the positions, the sequences that play them, the pattern events,
// the instrument list of 256-byte records whose first 128 bytes are the
// name, the song text, and the samples.
#include <algorithm>
#include <array>
#include <map>
#include <string_view>
#include <tuple>

#include "formats/format.h"
#include "formats/module_facts.h"
#include "formats/module_info.h"
#include "formats/offset32.h"
#include "formats/song_decoders.h"
#include "formats/symphonie_packing.h"

namespace sondrix {

namespace {

// Walks a chain of typed hunks and draws from it the names, the text, the song and the tracker's
// edition. read_hunks keeps only values and the places of blocks; each reader unpacks the blocks
// it needs. The name reader, the song decoder and the facts reader seek for themselves and walk
// the hunks anew, so none relies on another having run. play_sequences gives the name reader its
// song length and the decoder its order list, so both follow the same playing order.
constexpr std::string_view magic = "SymM";
constexpr uint64_t version_offset = 4;
constexpr uint64_t channels_offset = 12;
constexpr uint64_t first_hunk = 16;
constexpr uint32_t format_version = 1;
constexpr uint32_t first_hunk_type = 0xFFFFFFFF; // -1, the channel count
constexpr uint32_t max_file_channels = 256;
constexpr uint8_t max_channels = 127;

enum class Hunk : int32_t {
    channels = -1,
    track_length = -2,
    pattern_size = -3,
    instrument_count = -4,
    event_size = -5,
    tempo = -6,
    external_samples = -7,
    positions = -10,
    sample_file = -11,
    empty_sample = -12,
    pattern_events = -13,
    instruments = -14,
    sequences = -15,
    info_text = -16,
    sample_packed = -17,
    sample_packed_16 = -18,
    info_type = -19,
    info_binary = -20,
    info_string = -21,
    sample_boost = 10,
    stereo_detune = 11,
    stereo_phase = 12,
};

enum class HunkShape : uint8_t { value, block, nothing, unknown };

// The file does not say which shape a hunk has, so this table decides how far read_hunks moves. A
// type added to Hunk needs a case here, or its contents would be read as further hunk types.
HunkShape shape_of(Hunk h) {
    switch (h) {
    case Hunk::channels:
    case Hunk::track_length:
    case Hunk::pattern_size:
    case Hunk::instrument_count:
    case Hunk::event_size:
    case Hunk::tempo:
    case Hunk::external_samples:
    case Hunk::sample_boost:
    case Hunk::stereo_detune:
    case Hunk::stereo_phase:
        return HunkShape::value;
    case Hunk::positions:
    case Hunk::sample_file:
    case Hunk::pattern_events:
    case Hunk::instruments:
    case Hunk::sequences:
    case Hunk::info_text:
    case Hunk::sample_packed:
    case Hunk::sample_packed_16:
    case Hunk::info_type:
    case Hunk::info_binary:
    case Hunk::info_string:
        return HunkShape::block;
    case Hunk::empty_sample:
        return HunkShape::nothing;
    }
    // Hunk has a fixed underlying type, so it can hold any 32-bit number from the file; those
    // without an enumerator end here.
    return HunkShape::unknown;
}

// What the hunks hold: values, and where the blocks lie (the first of
// each kind, as the tracker reads them).
struct Hunks {
    // Rows in a pattern; it stays 0 without its hunk, and the decoder then returns a cut song.
    uint32_t track_length = 0;
    std::optional<uint32_t> tempo;
    std::optional<SymphonieBlock> positions, events, instruments, sequences, text;
    bool pro = false; // hunks only Symphonie Pro writes
};

// The walk ends at the end of the stream or at the first value or block that is not whole, and
// returns what it has kept until then, so a shortened file still gives its earlier hunks.
Hunks read_hunks(Reader& stream) {
    Hunks h;
    uint64_t at = first_hunk;
    uint32_t raw = 0;
    while (stream.seek(at) && stream.u32be(raw)) {
        auto type = static_cast<Hunk>(static_cast<int32_t>(raw));
        at += 4;
        switch (shape_of(type)) {
        case HunkShape::value: {
            uint32_t value = 0;
            if (!stream.u32be(value)) return h;
            // A repeated value replaces the earlier one, whereas of repeated blocks the first is
            // kept.
            if (type == Hunk::track_length) h.track_length = value;
            if (type == Hunk::tempo) h.tempo = value;
            if (type == Hunk::sample_boost || type == Hunk::stereo_detune ||
                type == Hunk::stereo_phase)
                h.pro = true;
            at += 4;
            break;
        }
        case HunkShape::block: {
            SymphonieBlock b = symphonie_block(stream, at);
            if (!b.whole) return h;
            // Blocks of other types, such as samples, have no place to be kept, but must still be
            // measured to find the next hunk.
            std::optional<SymphonieBlock>* keep = type == Hunk::positions        ? &h.positions
                                                  : type == Hunk::pattern_events ? &h.events
                                                  : type == Hunk::instruments    ? &h.instruments
                                                  : type == Hunk::sequences      ? &h.sequences
                                                  : type == Hunk::info_text      ? &h.text
                                                                                 : nullptr;
            if (keep && !*keep) *keep = b;
            at = b.end();
            break;
        }
        // Only the four bytes of the type have been passed. After an unknown type at 100, the word
        // at 104 is tried as the next type.
        case HunkShape::nothing:
        case HunkShape::unknown:
            break;
        }
    }
    return h;
}

bool detect_symphonie(const Probe& probe) {
    if (!probe.is(0, magic) || !probe.has(first_hunk)) return false;
    const uint8_t* b = probe.head();
    uint32_t channels = get_u32be(b + channels_offset);
    // The channel count is a hunk of its own, with its type at offset 8 and its value at 12, which
    // is why the walk can start at 16.
    return get_u32be(b + version_offset) == format_version &&
           get_u32be(b + channels_offset - 4) == first_hunk_type && channels > 0 &&
           channels <= max_file_channels;
}

constexpr size_t instrument_record = 256;
constexpr uint32_t instrument_name_width = 128;
// Holds the unpacked instrument list to 255 * 256 = 65,280 bytes.
constexpr size_t max_instruments = 255;
// The first byte after the name. It is read as signed, so 0x80 and above count as negative and
// leave the slot without a name.
constexpr uint64_t instrument_type_in_record = 128;
constexpr std::string_view virtual_mark = "ViRT";

// Symphonie's sequences: each plays a stretch of the position list.
struct Sequence {
    uint16_t start = 0;
    uint16_t length = 0;
    int16_t info = 0; // 1 skipped, -1 the end
};
constexpr size_t sequence_size = 16;
constexpr int16_t sequence_skipped = 1;
constexpr int16_t sequence_end = -1;

struct Position {
    uint16_t repeats = 0;
    uint16_t pattern = 0;
    uint16_t start = 0;
    uint16_t length = 0;
    uint16_t speed = 0;
    // The repeats are left out, so positions that differ only in them share one decoded pattern.
    // The tuple refers to the fields and must not outlive the position; the decoder's map stores
    // copies of the values.
    auto key() const { return std::tie(pattern, start, length, speed); }
};
constexpr size_t position_size = 32;
// 16 MiB, the limit given when unpacking sequences, positions or events.
constexpr size_t max_block = size_t{16} << 20;

std::vector<Sequence> read_sequences(Reader& stream, const Hunks& h) {
    std::vector<Sequence> out;
    if (!h.sequences) return out;
    std::vector<uint8_t> bytes = unpack_symphonie_block(stream, *h.sequences, max_block);
    // An incomplete last record is dropped: 40 bytes give two sequences. Of the 16 bytes only the
    // words at 0, 2 and 6 are used.
    for (size_t at = 0; at + sequence_size <= bytes.size(); at += sequence_size)
        out.push_back({get_u16be(&bytes[at]), get_u16be(&bytes[at + 2]),
                       static_cast<int16_t>(get_u16be(&bytes[at + 6]))});
    return out;
}

std::vector<Position> read_positions(Reader& stream, const Hunks& h) {
    std::vector<Position> out;
    if (!h.positions) return out;
    std::vector<uint8_t> bytes = unpack_symphonie_block(stream, *h.positions, max_block);
    for (size_t at = 0; at + position_size <= bytes.size(); at += position_size) {
        const uint8_t* p = &bytes[at];
        out.push_back({get_u16be(p + 4), get_u16be(p + 8), get_u16be(p + 10), get_u16be(p + 12),
                       get_u16be(p + 14)});
    }
    return out;
}

// Calls on(position) for each position the sequences play, in order, and
// on_gap() between two sequences.
template <typename OnPosition, typename OnGap>
void play_sequences(const std::vector<Sequence>& sequences, const std::vector<Position>& positions,
                    OnPosition on_position, OnGap on_gap) {
    bool any = false;
    for (const Sequence& s : sequences) {
        if (s.info == sequence_skipped) continue;
        if (s.info == sequence_end) break;
        // The start is tested first so that the subtraction cannot wrap. With 10 positions, a
        // start of 8 allows a length of 2, while 3 drops the whole sequence rather than trimming
        // it.
        if (s.start >= positions.size() || s.length == 0 || s.length > positions.size() - s.start)
            continue;
        // The gap waits for the next playable sequence, so none comes before the first or after
        // the last, and skipped or invalid ones add none.
        if (any) on_gap();
        any = true;
        for (size_t i = s.start; i < size_t{s.start} + s.length; ++i) on_position(positions[i]);
    }
}

NamePlan read_symphonie(Reader& stream, ModuleInfo& info, MessageLocator& locator) {
    FormatDescriptor& d = info.current_descriptor;
    uint32_t channels = 0;
    stream.seek(channels_offset);
    stream.u32be(channels);
    // Detection lets through up to 256 channels, but at most 127 are reported.
    d.channel_count = static_cast<uint8_t>(std::min<uint32_t>(channels, max_channels));
    Hunks h = read_hunks(stream);

    // The order list: each position as often as it repeats, a gap between
    // two sequences.
    uint32_t orders = 0;
    // A position with 0 repeats still counts once. Two sequences of one position each, with
    // repeats of 2 and 0, give 2 + 1 + 1 = 4 orders, the gap included.
    play_sequences(
        read_sequences(stream, h), read_positions(stream, h),
        [&](const Position& p) { orders += std::max<uint16_t>(p.repeats, 1); }, [&] { ++orders; });
    d.song_length = static_cast<int16_t>(std::min<uint32_t>(orders, 0x7FFF));

    if (h.text && !h.text->packed) {
        locator.offset = offset32(h.text->data_at).value_or(0);
        locator.length = h.text->stored_length;
        locator.line_end = '\n';
    } else if (h.text) {
        // Unpacked by the message loader, from the block's length on.
        locator.offset = offset32(h.text->data_at - 4).value_or(0);
        // The stored length is that of the packed data, so the message limit is given in its
        // place.
        locator.length = max_message_length;
        locator.packed = message_packing::symphonie_runs;
        locator.line_end = '\n';
    }

    // The places in names.names are offsets into names.bytes, so the two belong together.
    UnpackedNames names;
    if (!h.instruments) return names;
    names.bytes =
        unpack_symphonie_block(stream, *h.instruments, max_instruments * instrument_record);
    const size_t count = names.bytes.size() / instrument_record;
    for (size_t i = 0; i < count; ++i) {
        const uint8_t* record = &names.bytes[i * instrument_record];
        // An empty slot, or a virtual instrument made of others, has no name.
        bool empty = record[0] == 0 || static_cast<int8_t>(record[instrument_type_in_record]) < 0;
        // The mark stands where the name would begin. Such a record still adds an empty entry, so
        // that the instruments after it keep their numbers.
        bool made = std::equal(virtual_mark.begin(), virtual_mark.end(), record);
        if (empty || made)
            names.names.emplace_back();
        else
            names.names.push_back(NamePlace{i * instrument_record, instrument_name_width});
    }
    return names;
}

// The song: the tempo hunk in units of 1.24 BPM; each position plays
// `length` rows of a pattern from row `start` at its own speed; events of
// command 9 set the speed (0 is 4), key-on events of value 249 and 250
// raise and lower it by one.
constexpr double tempo_unit = 1.24;
constexpr uint32_t max_tempo_value = 800;
constexpr uint32_t max_track_length = 1024;
constexpr size_t event_size = 4;
constexpr uint8_t command_key_on = 0;
constexpr uint8_t command_set_speed = 9;
constexpr uint8_t speed_up = 249;
constexpr uint8_t speed_down = 250;
constexpr uint8_t speed_of_zero = 4;
// Rows decoded in all, at most: beyond them the song counts as cut.
constexpr uint32_t max_rows_decoded = 256 * 256;

// Makes a pattern whose rows count from 0 whatever the start row is. The speed is carried through
// the channels of a row and on to the next row, so each raise or lowering builds on the last
// change.
Pattern read_position(const Position& pos, const std::vector<uint8_t>& events, uint32_t channels,
                      uint32_t track_length, uint32_t& rows_left, Song& song) {
    Pattern p;
    p.rows = pos.length;
    // The allowance is shared by all positions of the song. With 100 rows left, a position of 128
    // gets 100 and later ones get none.
    if (pos.length > rows_left) {
        p.rows = static_cast<uint16_t>(rows_left);
        song.cut = true;
    }
    rows_left -= p.rows;
    auto speed = static_cast<uint8_t>(std::min<uint16_t>(pos.speed, 255));
    if (speed != 0) p.add(0, 0, Timing::set_speed, speed);
    // Neither factor may be 0, as the next line divides by the product; the decoder checks both
    // before calling. With 8 channels and 64 rows a pattern has 512 events, or 2,048 bytes.
    const uint64_t pattern_size = uint64_t{channels} * track_length;
    const size_t pattern_count = static_cast<size_t>(events.size() / event_size / pattern_size);
    // A pattern or start row out of range leaves the position its rows and starting speed, but no
    // events.
    if (pos.pattern >= pattern_count || pos.start >= track_length) return p;
    // With those 512 events, pattern 1 from row 16 starts at (512 + 16 * 8) * 4 = 2,560.
    uint64_t first = (pos.pattern * pattern_size + uint64_t{pos.start} * channels) * event_size;
    for (uint16_t row = 0; row < p.rows; ++row)
        for (size_t c = 0; c < std::min<uint32_t>(channels, max_channels); ++c) {
            // Rows are spaced by the file's full channel count, even though channels past the
            // first 127 are not read.
            uint64_t at = first + (uint64_t{row} * channels + c) * event_size;
            if (at + event_size > events.size()) return p;
            uint8_t command = events[at];
            uint8_t value = events[at + 2];
            if (command == command_set_speed)
                speed = value != 0 ? value : speed_of_zero;
            else if (command == command_key_on && value == speed_up && speed < 255)
                ++speed;
            else if (command == command_key_on && value == speed_down && speed > 1)
                --speed;
            else
                continue;
            // Reached only when one of the branches above set the speed; a raise at 255 or a
            // lowering at 1 goes to the continue and adds nothing.
            p.add(row, c, Timing::set_speed, speed);
        }
    return p;
}

std::optional<Song> decode_symphonie_song(Reader& stream, const ModuleInfo&) {
    Song song;
    uint32_t channels = 0;
    stream.seek(channels_offset);
    if (!stream.u32be(channels) || channels == 0) {
        song.cut = true;
        return song;
    }
    Hunks h = read_hunks(stream);
    // A value of 100 gives 124 BPM, and anything above 800 is held at 992.
    if (h.tempo) song.tempo = tempo_unit * std::min(*h.tempo, max_tempo_value);
    // Together with the channel test above, this keeps the division in read_position from meeting
    // a zero.
    if (h.track_length == 0 || h.track_length > max_track_length || !h.events) {
        song.cut = true;
        return song;
    }
    std::vector<uint8_t> events = unpack_symphonie_block(stream, *h.events, max_block);
    // Positions alike play one pattern, as the tracker keeps them.
    std::map<std::tuple<uint16_t, uint16_t, uint16_t, uint16_t>, uint16_t> made;
    uint32_t rows_left = max_rows_decoded;
    play_sequences(
        read_sequences(stream, h), read_positions(stream, h),
        [&](const Position& pos) {
            // A new key is given the index its pattern is about to take: with three patterns
            // stored, 3. A known key is not decoded again and uses up no rows.
            auto [it, is_new] =
                made.try_emplace(pos.key(), static_cast<uint16_t>(song.patterns.size()));
            if (is_new) {
                if (song.patterns.size() == 0xFFFF) return;
                song.patterns.push_back(
                    read_position(pos, events, channels, h.track_length, rows_left, song));
            }
            // Repeats only lengthen the order list: 3 repeats add three entries for the same
            // pattern.
            for (uint16_t r = 0; r < std::max<uint16_t>(pos.repeats, 1); ++r)
                song.orders.push_back({OrderType::play, it->second});
        },
        [&] {
            // One entry for each gap, matching the one read_symphonie counts into the song length.
            song.orders.push_back({OrderType::skip, 0});
        });
    return song;
}

// Symphonie Pro wrote the hunks of sample boost and stereo settings, and
// its 256-instrument edition more than 128 instruments.
void read_symphonie_facts(Reader& stream, const ModuleInfo&, ModuleFacts& facts) {
    Hunks h = read_hunks(stream);
    constexpr size_t pro_instruments = 128;
    // The count comes from the unpacked size: 32,768 bytes are 128 instruments, and one record
    // more makes it the larger edition.
    size_t instruments = h.instruments ? unpack_symphonie_block(stream, *h.instruments,
                                                                max_instruments * instrument_record)
                                                 .size() /
                                             instrument_record
                                       : 0;
    // Without a Pro hunk the number of instruments has no say.
    if (!h.pro)
        facts.tracker = "Symphonie";
    else if (instruments <= pro_instruments)
        facts.tracker = "Symphonie Pro";
    else
        facts.tracker = "Symphonie Pro 256";
}

constexpr std::array<std::string_view, 1> extensions = {"symmod"};

} // namespace

// The channel count and song length are not set here because read_symphonie fills them in from the
// file.
extern const Format symphonie_format = {
    .kind = Kind::symphonie,
    .id = "symmod",
    .descriptor = {.type_name = "Symphonie",
                   .names = {.width = instrument_name_width},
                   .charset = TextCharset::iso_8859_1},
    .extensions = extensions,
    .detect = detect_symphonie,
    .read = read_symphonie,
    .decode_song = decode_symphonie_song,
    .read_facts = read_symphonie_facts,
};

} // namespace sondrix
