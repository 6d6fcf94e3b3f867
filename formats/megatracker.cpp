// Megatracker modules of the Atari Falcon ("MGT", a version, "\xBDMCS"),
// big-endian: the channel count and the counts of songs, orders,
// patterns, tracks and instruments, then pointers to the song (its
// 32-byte name, the sequence pointer and the song length), the sequence,
// the instruments (records of 80 bytes, each beginning with a 32-byte
// name), the patterns and the tracks.
#include <algorithm>

#include "formats/format.h"
#include "formats/module_info.h"
#include "formats/reader.h"

namespace sondrix {

namespace {

constexpr uint64_t channels_at = 8;
constexpr uint64_t instrument_count_at = 18;
constexpr uint64_t song_pointer_at = 26;
constexpr uint64_t instruments_pointer_at = 34;
constexpr uint32_t name_size = 32;
constexpr uint64_t song_length_in_song = name_size + 4; // behind the sequence pointer
constexpr uint32_t instrument_record_size = 80;
constexpr uint16_t max_instruments = 64;

NamePlan read_megatracker(Reader& stream, ModuleInfo& info, MessageLocator&) {
    FormatDescriptor& d = info.current_descriptor;
    uint16_t channels;
    uint16_t instruments;
    uint32_t song_at;
    uint32_t instruments_at;
    if (!stream.seek(channels_at) || !stream.u16be(channels) || !stream.seek(instrument_count_at) ||
        !stream.u16be(instruments) || !stream.seek(song_pointer_at) || !stream.u32be(song_at) ||
        !stream.seek(instruments_pointer_at) || !stream.u32be(instruments_at))
        return NameList{};
    d.channel_count = static_cast<uint8_t>(std::min<uint16_t>(channels, 255));
    place_song_name(d, song_at, name_size);
    uint16_t length;
    if (stream.seek(uint64_t{song_at} + song_length_in_song) && stream.u16be(length))
        d.song_length = static_cast<int16_t>(std::min<uint16_t>(length, INT16_MAX));
    return NameTable{.first = instruments_at,
                     .stride = instrument_record_size,
                     .count = std::min(instruments, max_instruments),
                     .width = name_size};
}

bool detect_megatracker(const Probe& probe) {
    return probe.is(0, "MGT") && probe.is(4, "\xBDMCS");
}

constexpr std::string_view megatracker_extensions[] = {"mgt"};

} // namespace

extern const Format megatracker_format = {
    .kind = Kind::megatracker,
    .id = "megatracker",
    .descriptor = {.type_name = "Megatracker",
                   .names = {.width = name_size},
                   .charset = TextCharset::atari_st},
    .extensions = megatracker_extensions,
    .detect = detect_megatracker,
    .read = read_megatracker,
    .decode_song = no_song_decoder,
};

} // namespace sondrix
