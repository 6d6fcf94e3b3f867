/*
 * Picks the pattern decoder for a module's kind, walks the decoded song to time it, and writes the
 * result as minutes and seconds. Finding the time only reads the record; showing it is a separate
 * step that changes the record. The PlayingTime value is all that passes between them.
 */
#include "formats/playing_time.h"

#include <cmath>

#include "formats/module_info.h"
#include "formats/mpeg_audio.h"
#include "formats/song_decoders.h"

namespace sondrix {

namespace {

std::optional<Song> decode_song(Kind kind, Reader& stream, const ModuleInfo& info) {
    // Must already be set by the handler: the Protracker and Oktalyzer decoders size their rows
    // from it, taking 0 as 1.
    uint8_t channels = info.current_descriptor.channel_count;
    switch (kind) {
    case Kind::protracker:
    case Kind::fasttracker_taketracker:
    case Kind::startrekker:
    case Kind::octalyser:
        return decode_protracker_song(stream, AmigaLayout::samples_31, channels);
    case Kind::soundtracker:
        return decode_protracker_song(stream, AmigaLayout::samples_15, channels);
    case Kind::scream_tracker_3:
        return decode_scream_tracker_3_song(stream);
    case Kind::fasttracker_2:
        return decode_fasttracker_2_song(stream);
    case Kind::impulse_tracker:
        return decode_impulse_tracker_song(stream);
    case Kind::med:
        return decode_med_song(stream);
    case Kind::digitrakker:
        return decode_digitrakker_song(stream);
    case Kind::farandole:
        return decode_farandole_song(stream);
    case Kind::ultra_tracker:
        return decode_ultra_tracker_song(stream);
    case Kind::oktalyzer:
        return decode_oktalyzer_song(stream, channels);
    case Kind::multitracker:
        return decode_multitracker_song(stream);
    case Kind::composer_669:
    case Kind::extended_669:
        return decode_composer_669_song(stream);
    case Kind::poly_tracker:
        return decode_poly_tracker_song(stream);
    // No decoder, so no song; a file that ends early can still give one, marked cut.
    default:
        return std::nullopt;
    }
}

} // namespace

PlayingTime find_playing_time(Kind kind, Reader& stream, const ModuleInfo& info) {
    std::optional<Song> song = decode_song(kind, stream, info);
    return song ? walk_song(*song) : PlayingTime{};
}

void show_playing_time(const PlayingTime& time, ModuleInfo& info) {
    if (!time.available()) return;
    // Rounded before the split, so the seconds stay below 60: 119.6 becomes 120, giving 2 and 0,
    // not 1 and 60.
    auto seconds = static_cast<uint64_t>(std::llround(time.seconds));
    format_duration(seconds / 60, static_cast<unsigned>(seconds % 60), info);
}

} // namespace sondrix
