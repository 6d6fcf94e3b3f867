// Imago Orpheus (.imf). A header of 576 bytes with 32 channel records,
// the order list of 256 bytes, then the patterns one after the other, then
// each instrument followed by its own samples, each sample header by its
// data.
#include <algorithm>
#include <array>
#include <optional>

#include "formats/format.h"
#include "formats/module_info.h"
#include "formats/song_decoders.h"

namespace sondrix {

namespace {

constexpr uint64_t counts_offset = 32; // orders, patterns, instruments
constexpr uint64_t speed_offset = 48;  // speed, tempo, master volume, amplification
constexpr uint64_t signature_offset = 60;
constexpr uint64_t channels_offset = 64;
constexpr size_t channel_records = 32;
constexpr uint64_t channel_record_size = 16;
// The last byte of a record: channel 0's status is at 64 + 15 = 79, channel 31's at 575, just
// before the order list.
constexpr uint64_t status_in_channel = 15;
constexpr uint64_t order_list_offset = 576;
constexpr size_t order_list_size = 256;
// The list takes its full 256 bytes however many orders are in use, so the first pattern is always
// at 832.
constexpr uint64_t patterns_offset = order_list_offset + order_list_size;
constexpr uint64_t pattern_head_size = 4; // length (counting the head), rows

constexpr uint64_t instrument_header_size = 384;
constexpr uint32_t instrument_name_width = 32;
constexpr uint64_t sample_count_in_instrument = 378;
constexpr uint64_t sample_header_size = 64;
constexpr uint32_t sample_file_name_width = 13; // a sample's only text
constexpr uint64_t length_in_sample = 16;

constexpr uint8_t slowest_tempo = 32;
constexpr uint8_t loudest = 64;
constexpr uint8_t least_amplification = 4;
constexpr uint8_t most_amplification = 127;
constexpr uint16_t most_orders = 256;
constexpr uint16_t most_instruments = 255;

// A channel's status: playing, muted, or off, whose global effects are
// not played either. Other values are not Orpheus's.
enum class ChannelStatus : uint8_t { enabled = 0, muted = 1, disabled = 2 };

// The header's values as stored; range checks are left to plausible(), except for the statuses,
// which channel_count() checks.
struct ImfHeader {
    uint16_t orders = 0;
    uint16_t patterns = 0;
    uint16_t instruments = 0;
    uint8_t speed = 0;
    uint8_t tempo = 0;
    uint8_t master_volume = 0;
    uint8_t amplification = 0;
    std::array<uint8_t, channel_records> status{};
};

// Returns nothing when the source ends before a field. It reads nothing beyond byte 575, so the
// 576 bytes that detection passes in are enough.
std::optional<ImfHeader> read_header(Reader& stream) {
    ImfHeader h;
    stream.seek(counts_offset);
    if (!stream.u16le(h.orders) || !stream.u16le(h.patterns) || !stream.u16le(h.instruments) ||
        !stream.seek(speed_offset) || !stream.u8(h.speed) || !stream.u8(h.tempo) ||
        !stream.u8(h.master_volume) || !stream.u8(h.amplification))
        return std::nullopt;
    for (size_t c = 0; c < channel_records; ++c) {
        stream.seek(channels_offset + c * channel_record_size + status_in_channel);
        if (!stream.u8(h.status[c])) return std::nullopt;
    }
    return h;
}

// The channels up to the last one that is not off; none when a status is
// not Orpheus's.
uint8_t channel_count(const ImfHeader& h) {
    // The highest used index plus one, so gaps count: with only channels 0 and 5 enabled the
    // result is 6. A muted channel counts as used.
    uint8_t count = 0;
    for (size_t c = 0; c < channel_records; ++c) {
        if (h.status[c] > uint8_t(ChannelStatus::disabled)) return 0;
        if (h.status[c] != uint8_t(ChannelStatus::disabled)) count = uint8_t(c + 1);
    }
    return count;
}

// The channel count of 0 turns away two cases at once: a header with every channel off and one
// with an unknown status. Speed and the pattern count are not checked.
bool plausible(const ImfHeader& h) {
    return h.orders <= most_orders && h.instruments <= most_instruments &&
           h.tempo >= slowest_tempo && h.master_volume <= loudest &&
           h.amplification >= least_amplification && h.amplification <= most_amplification &&
           channel_count(h) > 0;
}

bool detect_imago_orpheus(const Probe& probe) {
    // The size must be known before the head is wrapped below as a source of 576 bytes.
    if (!probe.is(signature_offset, "IM10") || !probe.has(order_list_offset)) return false;
    MemorySource head(probe.head(), order_list_offset);
    Reader header(head);
    std::optional<ImfHeader> h = read_header(header);
    return h && plausible(*h);
}

// Where the instruments begin: behind the last pattern.
uint64_t instruments_offset(Reader& stream, uint16_t patterns) {
    uint64_t at = patterns_offset;
    // No table gives the patterns' offsets, so each length leads to the next pattern.
    for (uint16_t n = 0; n < patterns; ++n) {
        uint16_t length = 0;
        stream.seek(at);
        if (!stream.u16le(length)) break;
        // A length below 4 still moves past the head: lengths of 100 and 0 lead from 832 to 932,
        // then 936. The decoder takes the same step, and the two must agree.
        at += std::max<uint64_t>(length, pattern_head_size);
    }
    return at;
}

NamePlan read_imago_orpheus(Reader& stream, ModuleInfo& info, MessageLocator&) {
    FormatDescriptor& d = info.current_descriptor;
    std::optional<ImfHeader> h = read_header(stream);
    if (!h) return GroupedNames{};
    d.channel_count = channel_count(*h);
    d.song_length = static_cast<int16_t>(h->orders);

    // One group per instrument, made up front, so instruments behind a cut keep their place
    // without a name.
    GroupedNames names(h->instruments);
    uint64_t at = instruments_offset(stream, h->patterns);
    for (uint16_t i = 0; i < h->instruments; ++i) {
        names.instrument(i, NamePlace{at, instrument_name_width});
        uint16_t samples = 0;
        stream.seek(at + sample_count_in_instrument);
        // Without the sample count the next instrument cannot be found; the names placed so far
        // are kept.
        if (!stream.u16le(samples)) break;
        // From here on the offset points at a sample header, and after the last sample at the next
        // instrument.
        at += instrument_header_size;
        for (uint16_t s = 0; s < samples; ++s) {
            uint32_t length = 0;
            stream.seek(at + length_in_sample);
            if (!stream.u32le(length) || !names.sample(i, NamePlace{at, sample_file_name_width}))
                return names;
            // The data follows its header directly: a length of 1000 moves on by 1064 bytes. The
            // sum is made in 64 bits, so a huge length does not wrap.
            at += sample_header_size + length;
        }
    }
    return names;
}

// A row entry's first byte: the channel, and what follows it.
constexpr uint8_t channel_bits = 0x1F;
constexpr uint8_t has_note = 0x20; // note and instrument
constexpr uint8_t effect_bits = 0xC0;
constexpr uint8_t has_two_effects = 0xC0; // else one, when either bit is set
constexpr uint16_t most_rows = 1024;

// Orpheus's own effect numbers; X holds the pattern loop (XAx) and the
// row delay (XBx).
constexpr TimingCommand imf_timing[] = {
    {0x01, TimingRole::speed},
    {0x02, TimingRole::tempo},
    {0x1D, TimingRole::position_jump},
    {0x1E, TimingRole::pattern_break},
    {0x21, TimingRole::orpheus_extended},
};

// Keeps only timing effects. An entry of 0xE3 is channel 3 with a note and two effects, so 2 + 4
// bytes follow; 0x45 is channel 5 with one effect and 2 bytes.
Pattern read_pattern(PackedData& data, uint16_t rows, const ImfHeader& h, Song& song) {
    Pattern p;
    p.rows = rows == 0 ? default_pattern_rows : std::min(rows, most_rows);
    read_packed_rows(data, p, song, [&](uint8_t what, uint16_t row) {
        // Five bits give 0 to 31, which matches the 32 statuses indexed below.
        size_t channel = what & channel_bits;
        if ((what & has_note) != 0 && !data.skip(2)) return false;
        int effects = (what & effect_bits) == has_two_effects ? 2 : (what & effect_bits) ? 1 : 0;
        for (int i = 0; i < effects; ++i) {
            uint8_t command;
            uint8_t param;
            // Both bytes are taken even for a disabled channel, or the next entry would start in
            // the wrong place.
            if (!data.next(command) || !data.next(param)) return false;
            if (h.status[channel] != uint8_t(ChannelStatus::disabled))
                add_timing_command(p, row, channel, imf_timing, command, param);
        }
        return true;
    });
    return p;
}

std::optional<Song> decode_imago_orpheus_song(Reader& stream, const ModuleInfo&) {
    Song song;
    song.flow = libopenmpt_flow;
    std::optional<ImfHeader> h = read_header(stream);
    if (!h) {
        song.cut = true;
        return song;
    }
    set_speed_and_tempo(song, h->speed, h->tempo);

    // 255 plays nothing; the list has no end mark.
    constexpr uint8_t no_pattern = 255;
    stream.seek(order_list_offset);
    // The limit keeps a larger count from reading pattern data as orders.
    for (uint16_t i = 0; i < std::min(h->orders, most_orders); ++i) {
        uint8_t order = 0;
        if (!stream.u8(order)) {
            song.cut = true;
            break;
        }
        // A 255 stays in the list as a skipped entry, so the entries after it keep their index.
        song.orders.push_back({order == no_pattern ? OrderType::skip : OrderType::play, order});
    }

    // Needs the finished order list.
    std::vector<bool> played = played_patterns(song, h->patterns);
    // Sized for all patterns, so an order's number is its index; patterns not played stay empty.
    song.patterns.resize(h->patterns);
    uint64_t at = patterns_offset;
    for (uint16_t n = 0; n < h->patterns; ++n) {
        uint16_t length = 0;
        uint16_t rows = 0;
        stream.seek(at);
        if (!stream.u16le(length) || !stream.u16le(rows)) {
            song.cut = true;
            break;
        }
        // At least the head's size, so the subtraction below cannot go under zero: a length of 2
        // gives 0 bytes of data.
        uint64_t stored = std::max<uint64_t>(length, pattern_head_size);
        if (played[n]) {
            PackedData data(stream, at + pattern_head_size,
                            static_cast<size_t>(stored - pattern_head_size));
            song.patterns[n] = read_pattern(data, rows, *h, song);
        }
        // Done for unplayed patterns too, since the next one is found only through this length.
        at += stored;
    }
    return song;
}

constexpr std::string_view imago_orpheus_extensions[] = {"imf"};

} // namespace

// The names have a width but no fixed place here, because the instruments' offsets depend on the
// file; reading also fills in the channel count and song length.
extern const Format imago_orpheus_format = {
    .kind = Kind::imago_orpheus,
    .id = "imago_orpheus",
    .descriptor = {.type_name = "Imago Orpheus",
                   .song_name_length = 32,
                   .names = {.width = instrument_name_width}},
    .extensions = imago_orpheus_extensions,
    .detect = detect_imago_orpheus,
    .read = read_imago_orpheus,
    .decode_song = decode_imago_orpheus_song,
};

} // namespace sondrix
