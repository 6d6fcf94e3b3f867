/*
 * Turns a module's song into a time and writes that time as minutes and seconds. A kind without a
 * decoder, or a song that does not decode, gives a default PlayingTime.
 */
#include "formats/playing_time.h"

#include <bit>
#include <cmath>

#include "formats/format.h"
#include "formats/module_facts.h"
#include "formats/module_info.h"
#include "formats/mpeg_audio.h"

namespace sondrix {

PlayingTime find_playing_time(Kind kind, Reader& stream, const ModuleInfo& info,
                              ModuleFacts* facts) {
    SongDecoder decode = format_of(kind).decode_song;
    if (decode == no_song_decoder) return PlayingTime{};
    std::optional<Song> song = decode(stream, info);
    if (!song) return PlayingTime{};
    if (facts == nullptr) return walk_song(*song);
    std::vector<SongStart> songs = walk_songs(*song);
    uint64_t note_channels = 0;
    // The channel masks are joined, so a channel used in two songs counts once: 0011 and 0110 give
    // 0111, three channels.
    for (const SongStart& s : songs) {
        facts->subsongs.push_back({static_cast<uint16_t>(s.first_order), s.time.seconds});
        note_channels |= s.time.note_channels;
    }
    if (song->notes_read) facts->channels_used = std::popcount(note_channels);
    return songs.front().time;
}

void show_playing_time(const PlayingTime& time, ModuleInfo& info) {
    if (!time.available()) return;
    // Rounding comes before the split, so 119.6 seconds becomes 120 and shows as 2 minutes 0, not
    // 1 minute 60.
    auto seconds = static_cast<uint64_t>(std::llround(time.seconds));
    format_duration(seconds / 60, static_cast<unsigned>(seconds % 60), info);
}

} // namespace sondrix
