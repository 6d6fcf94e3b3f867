// Digital Symphony modules (Acorn Archimedes). The sample names lie behind
// the packed order sequence and tracks, each behind the data of the sample
// before it, and a packed block does not say how long it is: the handler
// passes over each block as it is coded to find the next.
#include <algorithm>
#include <array>
#include <string_view>

#include "formats/digital_symphony_packing.h"
#include "formats/format.h"
#include "formats/module_facts.h"
#include "formats/module_info.h"
#include "formats/offset32.h"
#include "formats/song_decoders.h"
#include "text/text.h"

namespace sondrix {

namespace {

// The fixed header, the 63 sample heads behind it, the song name and the
// allowed effects: what the handler and the pattern decoder both read.
constexpr size_t sample_count = 63;
// A name length with this bit set: the sample has no data and no head.
constexpr uint8_t no_sample_data = 0x80;
// The low six bits are the length, at most 63; a byte of 0x85 is a 5-character name without data.
constexpr uint8_t name_length_bits = 0x3F;
constexpr uint32_t track_rows = 64;
constexpr uint32_t track_size = track_rows * 4;
// Each group of up to 2000 tracks is packed on its own: 2500 tracks make a block of 2000 and one
// of 500.
constexpr uint32_t tracks_per_block = 2000;
constexpr size_t allowed_command_bytes = 8;

struct Layout {
    uint8_t version = 0;
    uint8_t channels = 0;
    uint16_t orders = 0;
    uint16_t tracks = 0;
    uint32_t info_length = 0;
    std::array<uint8_t, sample_count> name_lengths{};
    std::array<uint32_t, sample_count> sample_points{};
    uint64_t song_name_at = 0; // its length byte
    uint8_t song_name_length = 0;
    std::array<uint8_t, allowed_command_bytes> allowed_commands{};
    uint64_t sequence_at = 0; // the order sequence's block, or the tracks' without orders

    // Two bytes for each channel of each order; at the limits detection sets, 4096 * 8 * 2 = 65536
    // bytes.
    uint32_t sequence_size() const { return uint32_t{orders} * channels * 2; }
};

constexpr std::string_view magic{"\x02\x01\x13\x13\x14\x12\x01\x0B", 8};
constexpr uint64_t version_offset = 8;
constexpr uint64_t sample_heads_offset = 17;
constexpr uint8_t last_version = 1;
constexpr uint8_t max_channels = 8;
constexpr uint16_t max_orders = 4096;
constexpr uint16_t max_tracks = 4096;

bool valid(uint8_t version, uint8_t channels, uint16_t orders, uint16_t tracks) {
    return version <= last_version && channels >= 1 && channels <= max_channels &&
           orders <= max_orders && tracks <= max_tracks;
}

// Must read straight through, because the sample heads vary in size and the place of everything
// behind them is known only by passing over them. Any short read gives none.
std::optional<Layout> read_layout(Reader& stream) {
    Layout l;
    uint8_t info[3];
    if (!stream.seek(version_offset) || !stream.u8(l.version) || !stream.u8(l.channels) ||
        !stream.u16le(l.orders) || !stream.u16le(l.tracks) || !stream.read_exact(info, 3))
        return std::nullopt;
    l.info_length = uint32_t(info[0]) | uint32_t(info[1]) << 8 | uint32_t(info[2]) << 16;
    for (size_t i = 0; i < sample_count; ++i) {
        if (!stream.u8(l.name_lengths[i])) return std::nullopt;
        // Such a sample takes one byte here, with no 3-byte length behind it, and its point count
        // stays 0.
        if ((l.name_lengths[i] & no_sample_data) != 0) continue;
        uint8_t length[3];
        if (!stream.read_exact(length, 3)) return std::nullopt;
        // The stored 24-bit value is half the number of points: bytes 10 00 00 in hex mean 32
        // points. Doubled, it still fits 32 bits.
        l.sample_points[i] =
            (uint32_t(length[0]) | uint32_t(length[1]) << 8 | uint32_t(length[2]) << 16) * 2;
    }
    l.song_name_at = stream.tell();
    if (!stream.u8(l.song_name_length) || !stream.skip(l.song_name_length) ||
        !stream.read_exact(l.allowed_commands.data(), allowed_command_bytes))
        return std::nullopt;
    l.sequence_at = stream.tell();
    return l;
}

// What follows a sample's name and head: a packing byte, then its data.
enum class SamplePacking : uint8_t {
    mu_law = 0,
    lzw_deltas = 1,
    signed_8 = 2,
    signed_16 = 3,
    sigma_delta_linear = 4,
    sigma_delta_log = 5,
};
constexpr uint64_t sample_head_size = 8; // loop start and length, volume, finetune

// Where a sample's data ends, or none when it cannot be passed over.
std::optional<uint64_t> sample_end(Reader& stream, uint64_t at, uint32_t points) {
    uint8_t packing = 0;
    stream.seek(at);
    if (!stream.u8(packing)) return std::nullopt;
    switch (static_cast<SamplePacking>(packing)) {
    case SamplePacking::mu_law:
    case SamplePacking::signed_8:
        // The 1 is the packing byte; these two kinds store one byte a point.
        return at + 1 + points;
    case SamplePacking::signed_16:
        return at + 1 + uint64_t{points} * 2;
    case SamplePacking::lzw_deltas: {
        // This data does not state its packed length, so it is run through the unpacker with no
        // output buffer, just to learn where it ends.
        Unpacked u = unpack_dsym_lzw(stream, at + 1, points, nullptr);
        return u.complete ? std::optional<uint64_t>(u.end) : std::nullopt;
    }
    case SamplePacking::sigma_delta_linear:
    case SamplePacking::sigma_delta_log: {
        Unpacked u = skip_dsym_sigma_delta(stream, at + 1, points);
        return u.complete ? std::optional<uint64_t>(u.end) : std::nullopt;
    }
    }
    // Reached for a packing byte outside the known kinds, whose size cannot be told.
    return std::nullopt;
}

bool detect_digital_symphony(const Probe& probe) {
    // The length test covers the whole fixed header, so the direct reads from the head below stay
    // inside it.
    if (!probe.is(0, magic) || !probe.has(sample_heads_offset)) return false;
    const uint8_t* h = probe.head();
    return valid(h[version_offset], h[version_offset + 1], get_u16le(h + 10), get_u16le(h + 12));
}

NamePlan read_digital_symphony(Reader& stream, ModuleInfo& info, MessageLocator& locator) {
    FormatDescriptor& d = info.current_descriptor;
    std::optional<Layout> l = read_layout(stream);
    if (!l) return NameList{};
    d.channel_count = l->channels;
    d.song_length = static_cast<int16_t>(l->orders);
    place_song_name(d, l->song_name_at + 1, l->song_name_length);

    // Starts with 63 empty places. Each early return below keeps the names found so far and leaves
    // the rest empty, since one block that cannot be passed hides all that follows.
    NameList names(sample_count);
    uint64_t at = l->sequence_at;
    // A song without orders has no sequence block, and reading one here would consume the first
    // block of tracks.
    if (l->orders > 0) {
        Unpacked sequence = read_dsym_block(stream, at, l->sequence_size(), nullptr);
        if (!sequence.complete) return names;
        at = sequence.end;
    }
    for (uint32_t first = 0; first < l->tracks; first += tracks_per_block) {
        uint32_t count = std::min<uint32_t>(l->tracks - first, tracks_per_block);
        Unpacked tracks = read_dsym_block(stream, at, count * track_size, nullptr);
        if (!tracks.complete) return names;
        at = tracks.end;
    }
    for (size_t i = 0; i < sample_count; ++i) {
        if (at >= stream.size()) return names;
        uint8_t length = l->name_lengths[i];
        // The place is recorded before the sample's data is passed over, so a sample that cannot
        // be passed still has its own name.
        names[i] = NamePlace{at, uint32_t(length & name_length_bits)};
        at += length & name_length_bits;
        // Without data there is no head either: the next name follows this one directly.
        if ((length & no_sample_data) != 0) continue;
        at += sample_head_size;
        // A sample of no points has its 8-byte head but no packing byte, so the position is
        // already at the next name.
        if (l->sample_points[i] == 0) continue;
        std::optional<uint64_t> end = sample_end(stream, at, l->sample_points[i]);
        if (!end) return names;
        at = *end;
    }
    uint8_t packing = 0;
    // The info text lies behind the last sample, so it is looked for only when all 63 were passed.
    // Its packing byte comes first and the text starts one byte later.
    if (l->info_length > 0 && stream.seek(at) && stream.u8(packing)) {
        locator.offset = offset32(at + 1).value_or(0);
        locator.length = l->info_length;
        locator.line_end = '\n';
        // Packing 0 leaves the text as it lies, 1 is LZW, and for any other value the offset goes
        // back to 0, as it does for a place too far for 32 bits.
        if (packing == 1)
            locator.packed = message_packing::dsym_lzw;
        else if (packing != 0)
            locator.offset = 0;
    }
    return names;
}

// The song: order n plays pattern n, whose channels each play one track
// of 64 rows of 4 bytes, named by the sequence. A cell holds a 6-bit
// command and a 12-bit parameter; commands the header does not allow are
// not played.
constexpr uint8_t command_jump = 0x0B;
constexpr uint8_t command_break = 0x0D;
constexpr uint8_t command_speed = 0x0F;
constexpr uint8_t command_loop = 0x16;
constexpr uint8_t command_row_delay = 0x1E;
constexpr uint8_t command_line_jump = 0x2B; // to a row of this pattern
constexpr uint8_t command_tempo = 0x2F;     // in eighths of a beat per minute
constexpr uint16_t last_break_row = 63;
constexpr uint16_t last_small_param = 15;

void add_dsym_effect(Pattern& p, uint16_t row, size_t channel, uint8_t command, uint16_t param,
                     size_t order) {
    // The 12-bit parameter is limited rather than cut down to its low byte: 0x100 becomes 255, not
    // 0.
    auto byte = static_cast<uint8_t>(std::min<uint16_t>(param, 255));
    auto small = static_cast<uint8_t>(std::min(param, last_small_param));
    switch (command) {
    case command_jump:
        p.add(row, channel, Timing::position_jump, byte);
        break;
    case command_break:
        // Takes the low byte, and a row past 63 means row 0: 0x105 gives row 5, 70 gives row 0.
        p.add(row, channel, Timing::pattern_break,
              static_cast<uint8_t>((param & 0xFF) > last_break_row ? 0 : param & 0xFF));
        break;
    case command_speed:
        if (byte != 0) p.add(row, channel, Timing::set_speed, byte);
        break;
    case command_loop:
        // A parameter of 0 marks the loop's start; otherwise it is the repeat count, held to 15.
        p.add(row, channel, small == 0 ? Timing::loop_start : Timing::loop_repeat, small);
        break;
    case command_row_delay:
        p.add(row, channel, Timing::row_delay, small);
        break;
    case command_line_jump:
        // Made of two events, a jump to the order being played and a break to the row: in order 5
        // with parameter 12 they are jump 5 and break 12. It works because each order has its own
        // pattern, so the order number is known here.
        p.add(row, channel, Timing::position_jump,
              static_cast<uint8_t>(std::min<size_t>(order, 255)));
        p.add(row, channel, Timing::pattern_break, static_cast<uint8_t>(param & 0xFF));
        break;
    case command_tempo:
        // Rounds to the nearest whole beat: 1000 gives 1004 / 8 = 125. The lower bound of 8 keeps
        // small values at 1, and 0 sets nothing.
        if (param > 0)
            p.add(row, channel, Timing::set_tempo,
                  static_cast<uint8_t>(std::min(std::max(8, param + 4) / 8, 255)));
        break;
    default:
        break;
    }
}

std::optional<Song> decode_digital_symphony_song(Reader& stream, const ModuleInfo&) {
    Song song;
    std::optional<Layout> l = read_layout(stream);
    if (!l) {
        song.cut = true;
        return song;
    }
    std::vector<uint8_t> sequence;
    std::vector<uint8_t> tracks;
    uint64_t at = l->sequence_at;
    if (l->orders > 0) {
        Unpacked u = read_dsym_block(stream, at, l->sequence_size(), &sequence);
        // The size is checked as well as completeness, because the pattern loop indexes the
        // sequence without further tests.
        if (!u.complete || sequence.size() < l->sequence_size()) {
            song.cut = true;
            return song;
        }
        at = u.end;
    }
    for (uint32_t first = 0; first < l->tracks; first += tracks_per_block) {
        uint32_t count = std::min<uint32_t>(l->tracks - first, tracks_per_block);
        std::vector<uint8_t> block;
        Unpacked u = read_dsym_block(stream, at, count * track_size, &block);
        if (!u.complete || block.size() < count * track_size) {
            song.cut = true;
            return song;
        }
        // Blocks are joined end to end, so track t starts at t * 256 whichever block it came from.
        tracks.insert(tracks.end(), block.begin(), block.end());
        at = u.end;
    }
    song.patterns.resize(l->orders);
    for (size_t order = 0; order < l->orders; ++order) {
        song.orders.push_back({OrderType::play, static_cast<uint16_t>(order)});
        Pattern& p = song.patterns[order];
        for (size_t c = 0; c < l->channels; ++c) {
            // With 4 channels, order 2 and channel 1 use entry 9, at byte 18.
            uint16_t track = get_u16le(&sequence[(order * l->channels + c) * 2]);
            // A track number past the file's tracks leaves the channel without events and keeps
            // the cell reads inside the joined tracks.
            if (track >= l->tracks) continue;
            for (uint16_t row = 0; row < track_rows; ++row) {
                const uint8_t* cell = &tracks[size_t{track} * track_size + row * 4u];
                // The command's low two bits are the top of byte 1 and its high four the bottom of
                // byte 2. Bytes 1 to 3 of C0 53 01 in hex give command 3 + 12 = 0x0F and parameter
                // 5 + 16 = 21.
                auto command = static_cast<uint8_t>(cell[1] >> 6 | (cell[2] & 0x0F) << 2);
                auto param = static_cast<uint16_t>(cell[2] >> 4 | cell[3] << 4);
                // The header's 8 bytes are a bitmap of the 64 commands: 0x0F is bit 7 of byte 1.
                if ((l->allowed_commands[command >> 3] & (1u << (command & 7))) == 0) continue;
                add_dsym_effect(p, row, c, command, param, order);
            }
        }
        // Events were gathered channel by channel. The stable sort puts them in row order and
        // keeps a line jump's two events in the order they were added.
        std::stable_sort(p.events.begin(), p.events.end(),
                         [](const TimingEvent& a, const TimingEvent& b) { return a.row < b.row; });
    }
    return song;
}

// Each order is a pattern of its own.
void read_digital_symphony_facts(Reader& stream, const ModuleInfo&, ModuleFacts& facts) {
    // Needs only the header, so these facts are available even when the packed blocks behind it
    // cannot be read.
    std::optional<Layout> l = read_layout(stream);
    if (!l) return;
    facts.tracker = "Digital Symphony";
    facts.format_version = format_text("%u", l->version);
    facts.orders = l->orders;
    facts.patterns = l->orders;
}

constexpr std::array<std::string_view, 1> extensions = {"dsym"};

} // namespace

extern const Format digital_symphony_format = {
    .kind = Kind::digital_symphony,
    .id = "dsym",
    .descriptor = {.type_name = "Digital Symphony", .charset = TextCharset::iso_8859_1},
    .extensions = extensions,
    .detect = detect_digital_symphony,
    .read = read_digital_symphony,
    .decode_song = decode_digital_symphony_song,
    .read_facts = read_digital_symphony_facts,
};

} // namespace sondrix
