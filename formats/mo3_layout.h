// Where MO3 keeps what its handler and its pattern decoder both read, in
// the bytes the examination reads: the file's own 8 or 12 bytes, then the
// music header unpacked (song name and message, each ending in a zero
// byte, the 422-byte header, the orders, the track of each pattern's
// channels, the pattern lengths, the tracks, the instruments, the samples).
#pragma once

#include <cstdint>
#include <optional>

#include "formats/name_plan.h"
#include "formats/reader.h"
#include "formats/song_walk.h"

namespace sondrix {

struct ModuleInfo;

namespace mo3_layout {

enum HeaderFlag : uint32_t {
    from_s3m = 0x0002,
    not_xm = 0x0008, // and none of the others: MTM
    from_mod = 0x0080,
    from_it = 0x0100,
    instrument_mode = 0x0200,
    vblank_timing = 0x80000, // a MOD whose Fxx is always the speed
};

// The tracker the module was made with.
enum class Origin : uint8_t { mod, mtm, s3m, xm, it };

struct Music {
    bool file_names = false; // version 5 on: a file name after each name
    NamePlace song_name;
    NamePlace message;
    uint8_t channels = 0;
    uint16_t orders = 0;
    uint16_t restart = 0;
    uint16_t patterns = 0;
    uint16_t tracks = 0;
    uint16_t instruments = 0;
    uint16_t samples = 0;
    uint8_t speed = 0;
    uint8_t tempo = 0;
    uint32_t flags = 0;
    // Where the parts behind the header begin.
    uint64_t order_list = 0;
    uint64_t track_map = 0;       // patterns x channels track numbers, 16 bits each
    uint64_t pattern_lengths = 0; // rows of each pattern, 16 bits each
    uint64_t track_data = 0;      // each track: its length (32 bits), its events

    Origin origin() const;
};

// The music header's fixed part, or none when the bytes end first.
std::optional<Music> read_music(Reader& bytes);

} // namespace mo3_layout

std::optional<Song> decode_mo3_song(Reader& bytes, const ModuleInfo& info);

} // namespace sondrix
