// The playing time of a module, for the kinds whose patterns are decoded,
// and its text in the song length field.
#pragma once

#include "formats/kind.h"
#include "formats/song_walk.h"

namespace sondrix {

class Reader;
struct ModuleInfo;

// Walks the song of a file whose handler has filled info; with facts, also
// the other songs its orders hold, into its subsongs.
struct ModuleFacts;
PlayingTime find_playing_time(Kind kind, Reader& stream, const ModuleInfo& info,
                              ModuleFacts* facts = nullptr);

// The time in place of the pattern count; a time not available leaves
// the count.
void show_playing_time(const PlayingTime& time, ModuleInfo& info);

} // namespace sondrix
