// HSC-Tracker songs (HSC Adlib Composer), which carry no mark: 128
// instruments of 12 bytes, the 51-entry order list, whose first entry out of
// range (0xFF as a rule) ends the song, then patterns of 64 lines of nine
// 2-byte cells. Only a file whose size is that of whole patterns (with at
// most a zero byte more), and whose order list plays stored patterns up to
// an end mark, is taken for one; the test comes after every other.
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

constexpr std::string_view hsc_extensions[] = {"hsc"};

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
