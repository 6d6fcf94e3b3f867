// The song of the Galaxy Sound System: speed and tempo in the song chunk,
// the orders in "ORDR", and each "PATT" a pattern packed in entries that
// begin with a byte naming the channel and what follows (an effect, a note
// and instrument, a volume), a zero byte ending the row. Its effects are
// numbered as Protracker's, with the timing ones at 11, 13, 14 and 15.
#include <algorithm>

#include "formats/j2b_layout.h"
#include "formats/song_decoders.h"

namespace sondrix {

using namespace j2b_layout;

namespace {

constexpr uint8_t row_done = 0x00;
constexpr uint8_t channel_mask = 0x1F;
constexpr uint8_t volume_follows = 0x20;
constexpr uint8_t note_follows = 0x40;
constexpr uint8_t effect_follows = 0x80;

constexpr uint8_t effect_jump = 11;
constexpr uint8_t effect_break = 13;
constexpr uint8_t effect_extended = 14;
constexpr uint8_t effect_tempo = 15;

// The Protracker effect a Galaxy effect times the song like.
uint8_t protracker_effect(uint8_t command) {
    switch (command) {
    case effect_jump:
        return 0xB;
    case effect_break:
        return 0xD;
    case effect_extended:
        return 0xE;
    case effect_tempo:
        return 0xF;
    default:
        return 0;
    }
}

Pattern read_pattern(Reader& riff, uint64_t at, uint64_t length, uint8_t channels, Song& song) {
    Pattern p;
    PackedData data(riff, at, static_cast<size_t>(length));
    uint8_t rows_less_one = 0;
    if (!data.next(rows_less_one)) {
        finish_pattern(p, 0, data, song);
        return p;
    }
    p.rows = static_cast<uint16_t>(rows_less_one + 1);
    const uint8_t last_channel = channels > 0 ? static_cast<uint8_t>(channels - 1) : 0;
    uint16_t row = 0;
    uint8_t flags = 0;
    while (row < p.rows && data.next(flags)) {
        if (flags == row_done) {
            ++row;
            continue;
        }
        const uint8_t channel = std::min<uint8_t>(flags & channel_mask, last_channel);
        if ((flags & effect_follows) != 0) {
            uint8_t param = 0;
            uint8_t command = 0;
            if (!data.next(param) || !data.next(command)) break;
            uint8_t effect = protracker_effect(command);
            // F00 sets no speed here, rather than stopping the song.
            if (effect != 0 && !(effect == 0xF && param == 0))
                add_protracker_timing(p, row, channel, effect, param, SpeedEffect::speed_or_tempo);
        }
        if ((flags & note_follows) != 0 && !data.skip(2)) break;
        if ((flags & volume_follows) != 0 && !data.skip(1)) break;
    }
    finish_pattern(p, row, data, song);
    return p;
}

} // namespace

std::optional<Song> decode_j2b_song(Reader& riff, const ModuleInfo&) {
    std::optional<Version> version = version_of(riff);
    if (!version) return std::nullopt;
    Song song;
    uint8_t channels = 0;
    struct Stored {
        uint8_t number;
        uint64_t at;
        uint64_t length;
    };
    std::vector<Stored> stored;
    walk_chunks(riff, chunks_of(*version), [&](const Chunk& c) {
        if (c.is(main_chunk_of(*version)) && c.length >= main_size) {
            uint8_t speed = 0;
            uint8_t tempo = 0;
            riff.seek(c.data_start + channels_in_main);
            if (riff.u8(channels) && riff.u8(speed) && riff.u8(tempo)) {
                if (speed != 0) song.speed = speed;
                if (tempo != 0) song.tempo = tempo;
            }
        } else if (c.is("ORDR")) {
            uint8_t count_less_one = 0;
            riff.u8(count_less_one);
            for (unsigned i = 0; i <= count_less_one; ++i) {
                uint8_t n = 0;
                if (i + 1u >= c.length || !riff.u8(n)) break;
                OrderType type = n == order_end    ? OrderType::end
                                 : n == order_skip ? OrderType::skip
                                                   : OrderType::play;
                song.orders.push_back({type, n});
            }
        } else if (c.is("PATT") && c.length >= pattern_head_size) {
            uint8_t number = 0;
            uint32_t length = 0;
            if (riff.u8(number) && riff.u32le(length))
                stored.push_back({number, c.data_start + pattern_head_size,
                                  std::min<uint64_t>(length, c.length - pattern_head_size)});
        }
        return ChunkStep::next;
    });
    if (channels == 0) return std::nullopt;
    std::vector<bool> played = played_patterns(song, 256);
    song.patterns.resize(256);
    size_t highest = 0;
    for (const Stored& s : stored) {
        highest = std::max<size_t>(highest, s.number + 1u);
        if (played[s.number])
            song.patterns[s.number] = read_pattern(riff, s.at, s.length, channels, song);
    }
    song.patterns.resize(highest);
    // Orders past the last stored pattern play nothing.
    for (OrderEntry& o : song.orders)
        if (o.type == OrderType::play && o.pattern >= highest) o.type = OrderType::skip;
    return song;
}

} // namespace sondrix
