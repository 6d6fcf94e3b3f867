#include "formats/playing_time.h"

#include <cmath>

#include "formats/format.h"
#include "formats/module_info.h"
#include "formats/mpeg_audio.h"

namespace sondrix {

PlayingTime find_playing_time(Kind kind, Reader& stream, const ModuleInfo& info) {
    SongDecoder decode = format_of(kind).decode_song;
    if (decode == no_song_decoder) return PlayingTime{};
    std::optional<Song> song = decode(stream, info);
    return song ? walk_song(*song) : PlayingTime{};
}

void show_playing_time(const PlayingTime& time, ModuleInfo& info) {
    if (!time.available()) return;
    auto seconds = static_cast<uint64_t>(std::llround(time.seconds));
    format_duration(seconds / 60, static_cast<unsigned>(seconds % 60), info);
}

} // namespace sondrix
