// The patterns of the Amiga modules: after the 128-entry order list (and
// the tag of the 31-sample files), 64 rows of one 4-byte cell per channel,
// the effect in the low nibble of byte 2 and its parameter in byte 3.
#include <algorithm>
#include <vector>

#include "formats/amiga_tags.h"
#include "formats/module_info.h"
#include "formats/protracker_layout.h"
#include "formats/song_decoders.h"

namespace sondrix {

namespace {

using namespace protracker_layout;

// 31 or 15 sample records before the order list.
enum class AmigaLayout : uint8_t { samples_31, samples_15 };

constexpr size_t cell_size = 4;
constexpr uint8_t protracker_restart = 127; // written by ProTracker: no restart

// The 15-sample files keep a timer value in the restart byte; 120 is the
// standard 125 BPM, others set the timer (CIA) rate.
constexpr uint8_t standard_timer = 120;
constexpr double timer_bpm_factor = 709379.0 * 125.0 / 50.0 / 122.0;
constexpr int timer_limit = 240;

double soundtracker_tempo(uint8_t timer) {
    if (timer == standard_timer || timer == 0 || timer >= timer_limit) return default_tempo;
    return timer_bpm_factor / (timer_limit - timer);
}

// Startrekker's 8-channel files keep each pattern as two 4-channel halves
// one after the other, and number their orders in steps of two.
constexpr size_t half_channels = 4;

// How the cells of one pattern are stored: `blocks` blocks of 64 rows of
// `channels` cells.
struct PatternShape {
    size_t blocks = 1;
    size_t channels = 4;

    size_t block_bytes() const { return channels * cell_size * default_pattern_rows; }
    size_t bytes() const { return blocks * block_bytes(); }
};

// A pattern cut by the end of the file keeps the rows read whole.
Pattern read_pattern(Reader& stream, uint64_t at, const PatternShape& shape, AmigaLayout layout,
                     bool& cut) {
    PackedData cells(stream, at, shape.bytes());
    const std::vector<uint8_t>& data = cells.bytes();
    size_t got = data.size();
    Pattern p;
    if (cells.cut_short()) {
        cut = true;
        size_t last_block = (shape.blocks - 1) * shape.block_bytes();
        size_t row_bytes = shape.channels * cell_size;
        p.rows = static_cast<uint16_t>(got > last_block ? (got - last_block) / row_bytes : 0);
    }
    for (uint16_t row = 0; row < p.rows; ++row)
        for (size_t block = 0; block < shape.blocks; ++block)
            for (size_t c = 0; c < shape.channels; ++c) {
                size_t offset =
                    block * shape.block_bytes() + (row * shape.channels + c) * cell_size;
                if (offset + cell_size > got) continue;
                const uint8_t* cell = &data[offset];
                // A period in the low 12 bits of the first two bytes.
                if ((cell[0] & 0x0F) != 0 || cell[1] != 0) p.add_note(block * shape.channels + c);
                add_protracker_effect(p, row, block * shape.channels + c, cell[2] & 0x0F, cell[3],
                                      layout == AmigaLayout::samples_15
                                          ? SpeedEffect::speed_only
                                          : SpeedEffect::speed_or_tempo);
            }
    return p;
}

// The channel count is the handler's: the tag decides it.
std::optional<Song> decode_amiga_song(Reader& stream, AmigaLayout layout_kind, uint8_t channels) {
    const Layout& layout = layout_kind == AmigaLayout::samples_31 ? layout_31 : layout_15;
    Song song;
    song.notes_read = true;
    uint8_t length = 0;
    uint8_t restart = 0;
    uint8_t orders[order_entries] = {};
    stream.seek(layout.song_length);
    if (!stream.u8(length) || !stream.u8(restart) || !stream.read_exact(orders, sizeof orders)) {
        song.cut = true;
        return song;
    }
    length = std::min<uint8_t>(length, order_entries);

    PatternShape shape;
    shape.channels = std::max<size_t>(channels, 1);
    uint64_t patterns_at = layout.patterns;
    if (layout_kind == AmigaLayout::samples_31) {
        std::optional<AmigaTag> tag = read_amiga_tag(stream);
        if (tag) patterns_at = tag->patterns_at;
        if (tag && tag->split_patterns) {
            shape.blocks = 2;
            shape.channels = half_channels;
            for (uint8_t& o : orders) o = static_cast<uint8_t>(o / 2);
        }
    }

    if (layout_kind == AmigaLayout::samples_15) song.tempo = soundtracker_tempo(restart);
    if (layout_kind == AmigaLayout::samples_31 && restart != protracker_restart && restart != 0 &&
        restart < length)
        song.restart = restart;

    uint8_t highest = 0;
    for (size_t i = 0; i < length; ++i) {
        song.orders.push_back({OrderType::play, orders[i]});
        highest = std::max(highest, orders[i]);
    }
    song.patterns.resize(size_t(highest) + 1);
    std::vector<bool> wanted(song.patterns.size(), false);
    for (const OrderEntry& o : song.orders) wanted[o.pattern] = true;
    for (size_t n = 0; n < song.patterns.size(); ++n)
        if (wanted[n])
            song.patterns[n] =
                read_pattern(stream, patterns_at + n * shape.bytes(), shape, layout_kind, song.cut);
    return song;
}

} // namespace

std::optional<Song> decode_amiga_31_song(Reader& stream, const ModuleInfo& info) {
    return decode_amiga_song(stream, AmigaLayout::samples_31,
                             info.current_descriptor.channel_count);
}

std::optional<Song> decode_amiga_15_song(Reader& stream, const ModuleInfo& info) {
    return decode_amiga_song(stream, AmigaLayout::samples_15,
                             info.current_descriptor.channel_count);
}

} // namespace sondrix
