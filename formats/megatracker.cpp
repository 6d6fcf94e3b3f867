// Megatracker modules of the Atari Falcon ("MGT", a version, "\xBDMCS"),
// big-endian: the channel count and the counts of songs, orders,
// patterns, tracks and instruments, then pointers to the song (its
// 32-byte name, the sequence pointer and the song length), the sequence,
// the instruments (records of 80 bytes, each beginning with a 32-byte
// name), the patterns and the tracks.
#include <algorithm>

#include "formats/format.h"
#include "formats/module_facts.h"
#include "formats/module_info.h"
#include "formats/reader.h"
#include "text/text.h"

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

constexpr uint64_t version_at = 3;
constexpr uint64_t pattern_count_at = 14;
constexpr uint64_t tempo_in_song = song_length_in_song + 4; // behind the restart, then the speed

// The version byte in its two nibbles, the stored patterns, and the song
// record's length, tempo and speed.
void read_megatracker_facts(Reader& stream, const ModuleInfo& info, ModuleFacts& facts) {
    uint8_t version;
    uint16_t patterns;
    uint32_t song_at;
    uint8_t timing[2];
    if (stream.read_at(version_at, &version, 1) != 1 || !stream.seek(pattern_count_at) ||
        !stream.u16be(patterns) || !stream.seek(song_pointer_at) || !stream.u32be(song_at) ||
        stream.read_at(uint64_t{song_at} + tempo_in_song, timing, 2) != 2)
        return;
    facts.format_version = format_text("%u.%u", version >> 4, version & 0x0F);
    facts.tracker = "Megatracker " + facts.format_version;
    facts.patterns = patterns;
    facts.orders = info.current_descriptor.song_length;
    facts.initial_tempo = timing[0];
    facts.initial_speed = timing[1];
    count_used_slots(info.names, facts);
}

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
    .read_facts = read_megatracker_facts,
};

} // namespace sondrix
