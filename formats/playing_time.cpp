#include "formats/playing_time.h"

#include <cmath>

#include "formats/module_info.h"
#include "formats/mpeg_audio.h"
#include "formats/song_decoders.h"

namespace sondrix {

namespace {

std::optional<Song> decode_song(int kind, Reader& stream, const ModuleInfo& info) {
    uint8_t channels = info.current_descriptor.channel_count;
    switch (kind) {
    case 1:  // Protracker/Noisetracker
    case 2:  // Fasttracker/Taketracker
    case 7:  // Startrekker
    case 10: // Octalyser
        return decode_protracker_song(stream, AmigaLayout::samples_31, channels);
    case 4: // Soundtracker
        return decode_protracker_song(stream, AmigaLayout::samples_15, channels);
    case 6:
        return decode_scream_tracker_3_song(stream);
    case 8:
        return decode_fasttracker_2_song(stream);
    case 17:
        return decode_impulse_tracker_song(stream);
    default:
        return std::nullopt;
    }
}

} // namespace

PlayingTime find_playing_time(int kind, Reader& stream, const ModuleInfo& info) {
    std::optional<Song> song = decode_song(kind, stream, info);
    return song ? walk_song(*song) : PlayingTime{};
}

void show_playing_time(const PlayingTime& time, ModuleInfo& info) {
    if (time.available()) format_seconds(static_cast<uint64_t>(std::llround(time.seconds)), info);
}

} // namespace sondrix
