// FM Tracker modules (Davey W Taylor, "FMTracker\x01\x01"): a header with
// the song name and eight channels, each a name and an FM patch; then the
// order list, one delay per order, the pattern numbers and the patterns.
// The channels' names are the instruments' names.
#include <algorithm>
#include <array>
#include <string_view>

#include "formats/format.h"
#include "formats/module_facts.h"
#include "formats/module_info.h"
#include "formats/song_decoders.h"

namespace sondrix {

namespace {

constexpr std::string_view magic{"FMTracker\x01\x01", 11};
constexpr size_t tracker_name_width = 20; // behind the mark
constexpr uint64_t song_name_offset = 31;
constexpr uint32_t song_name_length = 32;
constexpr uint64_t channels_offset = 63;
constexpr uint32_t channel_record_size = 19;
constexpr uint32_t channel_name_width = 8;
constexpr uint8_t channel_count = 8;
constexpr uint64_t patch_in_record = channel_name_width;
constexpr uint64_t last_row_offset = 215;
constexpr uint64_t last_order_offset = 216;
constexpr uint64_t orders_offset = 218;

// The last three patch bytes hold 2, 2 and 4 bits.
bool patches_fit(const uint8_t* head) {
    for (size_t c = 0; c < channel_count; ++c) {
        const uint8_t* patch = head + channels_offset + c * channel_record_size + patch_in_record;
        if ((patch[8] & 0xFC) != 0 || (patch[9] & 0xFC) != 0 || (patch[10] & 0xF0) != 0)
            return false;
    }
    return true;
}

bool detect_fm_tracker(const Probe& probe) {
    return probe.is(0, magic) && probe.has(orders_offset) && patches_fit(probe.head());
}

NamePlan read_fm_tracker(Reader& stream, ModuleInfo& info, MessageLocator&) {
    FormatDescriptor& d = info.current_descriptor;
    uint8_t last_order = 0;
    stream.seek(last_order_offset);
    if (stream.u8(last_order)) d.song_length = static_cast<int16_t>(last_order + 1);
    return d.names;
}

// The song: a timer of 18.2 Hz (45.5 BPM), patterns of the same length.
// Each order plays at its own delay (ticks per row), which the last row
// of the order before sets; the last row of each order already plays at
// the next order's delay. No effect of the patterns changes the timing.
constexpr double fm_tracker_tempo = 45.5;
constexpr uint8_t min_delay = 1;
constexpr uint8_t max_delay = 8;

std::optional<Song> decode_fm_tracker_song(Reader& stream, const ModuleInfo&) {
    Song song;
    song.tempo = fm_tracker_tempo;
    uint8_t last_row = 0;
    uint8_t last_order = 0;
    if (!stream.seek(last_row_offset) || !stream.u8(last_row) || !stream.u8(last_order)) {
        song.cut = true;
        return song;
    }
    const size_t orders = size_t{last_order} + 1;
    std::vector<uint8_t> delays(orders);
    if (!stream.seek(orders_offset + orders) || !stream.read_exact(delays.data(), orders)) {
        song.cut = true;
        return song;
    }
    for (uint8_t delay : delays)
        if (delay < min_delay || delay > max_delay) return std::nullopt; // not a song it plays
    song.speed = delays[0];
    const auto rows = static_cast<uint16_t>(last_row + 1);
    for (size_t i = 0; i < orders; ++i) {
        song.orders.push_back({OrderType::play, static_cast<uint16_t>(i)});
        Pattern p;
        p.rows = rows;
        p.add(static_cast<uint16_t>(rows - 1), 0, Timing::set_speed, delays[(i + 1) % orders]);
        song.patterns.push_back(std::move(p));
    }
    return song;
}

// The tracker names itself behind the mark.
void read_fm_tracker_facts(Reader& stream, const ModuleInfo&, ModuleFacts& facts) {
    uint8_t name[tracker_name_width];
    if (stream.read_at(magic.size(), name, sizeof name) == sizeof name)
        facts.tracker = field_text(name, sizeof name, TextCharset::cp437);
}

constexpr std::array<std::string_view, 1> extensions = {"fmt"};

} // namespace

extern const Format fm_tracker_format = {
    .kind = Kind::fm_tracker,
    .id = "fmt",
    .descriptor = {.type_name = "FM Tracker",
                   .channel_count = channel_count,
                   .song_name_offset = song_name_offset,
                   .song_name_length = song_name_length,
                   .names = {.first = channels_offset,
                             .stride = channel_record_size,
                             .count = channel_count,
                             .width = channel_name_width}},
    .extensions = extensions,
    .detect = detect_fm_tracker,
    .read = read_fm_tracker,
    .decode_song = decode_fm_tracker_song,
    .read_facts = read_fm_tracker_facts,
};

} // namespace sondrix
