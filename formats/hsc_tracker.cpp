// HSC-Tracker songs (HSC Adlib Composer), which carry no mark: 128
// instruments of 12 bytes, the 51-entry order list, whose first entry out of
// range (0xFF as a rule) ends the song, then patterns of 64 lines of nine
// 2-byte cells. Only a file whose size is that of whole patterns (with at
// most a zero byte more), and whose order list plays stored patterns up to
// an end mark, is taken for one; the test comes after every other.
// Packed songs (HSP) keep the unpacked size in 16 bits, then pairs of a
// count and the byte repeated: they are taken when the unpacked size is
// one of a song, the pairs make up exactly that many bytes and the order
// list they unpack to passes the same test.
#include "formats/format.h"
#include "formats/module_info.h"
#include "formats/reader.h"

namespace sondrix {

namespace {

constexpr uint64_t orders_at = 128 * 12;
constexpr uint32_t order_entries = 51;
constexpr uint64_t patterns_at = orders_at + order_entries;
constexpr uint64_t pattern_size = 64 * 9 * 2;
constexpr uint64_t most_patterns = 50;
constexpr uint8_t end_of_orders = 0xFF;
constexpr uint8_t pattern_mask = 0x7F; // the top bit marks a key-off order
constexpr uint8_t channels = 9;

// The patterns the file's size holds; 0 when it is not a whole number of them.
uint64_t stored_patterns(uint64_t size, uint8_t last_byte) {
    if (size < patterns_at + pattern_size) return 0;
    uint64_t rest = (size - patterns_at) % pattern_size;
    if (rest > 1 || (rest == 1 && last_byte != 0)) return 0;
    uint64_t patterns = (size - patterns_at) / pattern_size;
    return patterns <= most_patterns ? patterns : 0;
}

// The entries before the end mark, or none when an entry before it names a
// pattern the file does not hold.
std::optional<int16_t> played_orders(const uint8_t* entries, uint64_t patterns) {
    for (uint32_t i = 0; i < order_entries; ++i) {
        if (entries[i] == end_of_orders) return static_cast<int16_t>(i);
        if ((entries[i] & pattern_mask) >= patterns) return std::nullopt;
    }
    return std::nullopt;
}

// A packed song's unpacked size and its order list, read by unpacking the
// pairs; none when the pairs do not make up the size they claim.
struct PackedSong {
    uint64_t size = 0;
    uint8_t entries[order_entries] = {};
};
constexpr uint64_t unpacked_size_field = 2;

std::optional<PackedSong> unpack_orders(Reader& stream) {
    PackedSong song;
    uint16_t size;
    if (!stream.seek(0) || !stream.u16le(size)) return std::nullopt;
    song.size = size;
    uint64_t made = 0;
    uint8_t pair[2];
    while (made < song.size && stream.read_exact(pair, sizeof pair)) {
        for (uint64_t at = std::max(made, orders_at); at < std::min(made + pair[0], patterns_at);
             ++at)
            song.entries[at - orders_at] = pair[1];
        made += pair[0];
    }
    if (made != song.size || !stream.at_end()) return std::nullopt;
    return song;
}

NamePlan read_hsc(Reader& stream, ModuleInfo& info, MessageLocator&) {
    uint8_t entries[order_entries];
    uint8_t last = 0;
    if (stream.size() > 0 && stream.seek(stream.size() - 1) && stream.u8(last) &&
        stream.seek(orders_at) && stream.read_exact(entries, sizeof entries))
        info.current_descriptor.song_length =
            played_orders(entries, stored_patterns(stream.size(), last)).value_or(0);
    return NameList{};
}

bool detect_hsc(const Probe& probe) {
    uint8_t last = 0;
    uint8_t entries[order_entries];
    if (probe.size() == 0 || !probe.bytes(probe.size() - 1, &last, 1) ||
        !probe.bytes(orders_at, entries, sizeof entries))
        return false;
    uint64_t patterns = stored_patterns(probe.size(), last);
    std::optional<int16_t> played = patterns ? played_orders(entries, patterns) : std::nullopt;
    return played && *played > 0;
}

NamePlan read_packed_hsc(Reader& stream, ModuleInfo& info, MessageLocator&) {
    if (std::optional<PackedSong> song = unpack_orders(stream))
        info.current_descriptor.song_length =
            played_orders(song->entries, stored_patterns(song->size, 0)).value_or(0);
    return NameList{};
}

bool detect_packed_hsc(const Probe& probe) {
    // The size alone turns most files away before any unpacking.
    if (!probe.has(unpacked_size_field) || stored_patterns(get_u16le(probe.head()), 0) == 0)
        return false;
    std::optional<PackedSong> song = unpack_orders(probe.file());
    if (!song) return false;
    std::optional<int16_t> played = played_orders(song->entries, stored_patterns(song->size, 0));
    return played && *played > 0;
}

constexpr std::string_view hsc_extensions[] = {"hsc"};
constexpr std::string_view packed_hsc_extensions[] = {"hsp"};

} // namespace

extern const Format hsc_tracker_format = {
    .kind = Kind::hsc_tracker,
    .id = "hsc_tracker",
    .descriptor = {.type_name = "HSC-Tracker", .channel_count = channels},
    .extensions = hsc_extensions,
    .detect = detect_hsc,
    .read = read_hsc,
    .decode_song = no_song_decoder,
};

} // namespace sondrix

namespace sondrix {

extern const Format hsc_packed_format = {
    .kind = Kind::hsc_packed,
    .id = "hsc_packed",
    .descriptor = {.type_name = "HSC-Tracker packed", .channel_count = channels},
    .extensions = packed_hsc_extensions,
    .detect = detect_packed_hsc,
    .read = read_packed_hsc,
    .decode_song = no_song_decoder,
};

} // namespace sondrix
