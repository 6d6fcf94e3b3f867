// The MPEG audio details and the ID3 version 1 tag. The RIFF WAVE handler
// shows the same details for WAVE files whose data is MPEG audio.
#pragma once

#include <cstddef>
#include <cstdint>

#include "formats/stream_details.h"

namespace sondrix {

class Reader;
struct ModuleInfo;

constexpr size_t id3_tag_size = 128;

Id3Tag unpack_id3_tag(const uint8_t (&raw)[id3_tag_size]);
// The tag in the file's last 128 bytes; an absent one for shorter files.
Id3Tag read_id3_tag(Reader& stream);
// The genre's name, or the empty text for a byte with none.
const char* id3_genre_name(uint8_t genre);

// Writes the detail rows of a frame header from start_row on (left
// column), the tag beside them (right column), the channel count and the
// playing time.
void show_mpeg_details(uint32_t header, const Id3Tag& tag, int start_row, ModuleInfo& info);
// Reads the frame header at audio_start and the file's tag and shows them.
// A header cut short by the end of the file shows nothing.
void show_mpeg_stream(Reader& stream, uint64_t audio_start, int start_row, ModuleInfo& info);

// song_length_text for the whole file played at the given bit rate; left
// empty for a bit rate of 0.
void format_playing_time(uint64_t bits_per_second, ModuleInfo& info);
// song_length_text for a time of minutes and seconds (0 to 59): "59 Seconds",
// "3.41 Minutes".
void format_duration(uint64_t minutes, unsigned seconds, ModuleInfo& info);

} // namespace sondrix
