// SoundFX (Amiga): the sample lengths (15 of them in 1.x, 31 in 2.0), the
// mark "SONG" or "SO31", the timer value, the 30-byte sample records
// (22-byte names first), the song length, the restart order and 128
// orders, then 64-row patterns of four 4-byte cells. Nothing in the
// patterns changes the tempo; FF FC in a cell breaks to the next order.
#include <algorithm>

#include "formats/format.h"
#include "formats/module_info.h"
#include "formats/song_decoders.h"

namespace sondrix {

namespace {

struct SfxLayout {
    uint32_t samples;
    const char* mark;
    uint64_t mark_at;     // after the sample lengths
    uint64_t patterns_at; // after the orders (and four bytes more in 2.0)

    uint64_t timer_at() const { return mark_at + 4; }
    uint64_t records_at() const { return mark_at + header_size; }
    uint64_t orders_at() const { return records_at() + samples * record_size; }

    static constexpr uint64_t header_size = 20;
    static constexpr uint32_t record_size = 30;
};

constexpr SfxLayout version_1{15, "SONG", 15 * 4, 15 * 4 + 20 + 15 * 30 + 130};
constexpr SfxLayout version_2{31, "SO31", 31 * 4, 31 * 4 + 20 + 31 * 30 + 130 + 4};
constexpr uint32_t name_width = 22;
constexpr uint16_t min_timer = 178;
constexpr uint32_t max_sample_length = 131072;
constexpr uint8_t max_orders = 128;
constexpr size_t channels = 4;
constexpr size_t cell_size = 4;
// The timer counts 709379 / 5 ticks of the CIA a second; 14565 at 122
// BPM is the standard rate.
constexpr double timer_bpm = 14565.0 * 122.0;
constexpr uint8_t command_cell = 0xFF;
constexpr uint8_t command_break = 0xFC;

bool matches(const Probe& probe, const SfxLayout& l) {
    if (!probe.is(l.mark_at, l.mark) || !probe.has(l.orders_at() + 1)) return false;
    uint16_t timer = get_u16be(probe.head() + l.timer_at());
    if (timer < min_timer) return false;
    for (uint32_t i = 0; i < l.samples; ++i)
        if (get_u32be(probe.head() + 4 * i) > max_sample_length) return false;
    return probe.at(l.orders_at()) <= max_orders;
}

const SfxLayout* layout_of(const Probe& probe) {
    if (matches(probe, version_1)) return &version_1;
    if (matches(probe, version_2)) return &version_2;
    return nullptr;
}

// As detection tells them: 1.x's mark first.
const SfxLayout& layout_of(Reader& stream) {
    char mark[4] = {};
    stream.read_at(version_1.mark_at, mark, sizeof mark);
    return std::string_view(mark, sizeof mark) == version_1.mark ? version_1 : version_2;
}

bool detect_soundfx(const Probe& probe) {
    return layout_of(probe) != nullptr;
}

NamePlan read_soundfx(Reader& stream, ModuleInfo& info, MessageLocator&) {
    const SfxLayout& l = layout_of(stream);
    FormatDescriptor& d = info.current_descriptor;
    uint8_t orders = 0;
    stream.seek(l.orders_at());
    if (stream.u8(orders)) d.song_length = orders;
    return NameTable{.first = l.records_at(),
                     .stride = SfxLayout::record_size,
                     .count = l.samples,
                     .width = name_width};
}

std::optional<Song> decode_soundfx_song(Reader& stream, const ModuleInfo&) {
    const SfxLayout& l = layout_of(stream);
    Song song;
    uint16_t timer = 0;
    uint8_t length = 0, restart = 0;
    uint8_t orders[max_orders] = {};
    stream.seek(l.timer_at());
    bool read = stream.u16be(timer);
    stream.seek(l.orders_at());
    if (!read || !stream.u8(length) || !stream.u8(restart) ||
        !stream.read_exact(orders, sizeof orders) || timer == 0) {
        song.cut = true;
        return song;
    }
    song.tempo = timer_bpm / timer;
    length = std::min(length, max_orders);
    if (restart < length) song.restart = restart;
    uint8_t highest = 0;
    for (uint8_t i = 0; i < length; ++i) {
        song.orders.push_back({OrderType::play, orders[i]});
        highest = std::max(highest, orders[i]);
    }
    if (song.orders.empty()) return song;
    song.patterns.resize(size_t(highest) + 1);
    std::vector<bool> played = played_patterns(song, song.patterns.size());
    constexpr size_t row_bytes = channels * cell_size;
    constexpr size_t pattern_bytes = row_bytes * default_pattern_rows;
    for (size_t n = 0; n < song.patterns.size(); ++n) {
        if (!played[n]) continue;
        PackedData data(stream, l.patterns_at + n * pattern_bytes, pattern_bytes);
        const std::vector<uint8_t>& cells = data.bytes();
        Pattern& p = song.patterns[n];
        for (size_t at = 0; at + cell_size <= cells.size(); at += cell_size)
            if (cells[at] == command_cell && cells[at + 1] == command_break)
                p.add(static_cast<uint16_t>(at / row_bytes), (at % row_bytes) / cell_size,
                      Timing::pattern_break, 0);
        finish_pattern(p, static_cast<uint16_t>(cells.size() / row_bytes), data, song);
    }
    return song;
}

constexpr std::string_view extensions[] = {"sfx", "sfx2"};

} // namespace

extern const Format soundfx_format = {
    .kind = Kind::soundfx,
    .id = "soundfx",
    .descriptor = {.type_name = "SoundFX",
                   .channel_count = channels,
                   .charset = TextCharset::iso_8859_1},
    .extensions = extensions,
    .detect = detect_soundfx,
    .read = read_soundfx,
    .decode_song = decode_soundfx_song,
};

} // namespace sondrix
