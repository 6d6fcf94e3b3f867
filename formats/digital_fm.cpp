// Digital-FM songs ("DFM\x1A"): a version, the song text of up to 32
// characters behind its length byte, the speed, 32 instrument names of up
// to 11 characters in records of 12 bytes, their settings, then the
// 128-entry order list that ends at an entry of 128, the pattern count and
// the patterns, each behind its number: 64 lines of nine cells of a note
// byte whose high bit says an effect byte follows.
#include <algorithm>
#include <array>

#include "formats/adlib_songs.h"
#include "formats/format.h"
#include "formats/module_info.h"
#include "formats/order_list.h"
#include "formats/pascal_strings.h"
#include "formats/reader.h"
#include "formats/song_decoders.h"

namespace sondrix {

namespace {

constexpr uint64_t major_version_at = 4;
constexpr uint8_t last_major_version = 1;
constexpr uint64_t song_text_at = 6;
constexpr uint8_t max_song_text = 32;
constexpr uint64_t names_at = 40;
constexpr uint32_t name_record_size = 12;
constexpr uint32_t instrument_count = 32;
constexpr uint8_t max_name_length = 11;
constexpr uint64_t orders_at = names_at + 32 * 12 + 32 * 11;
constexpr uint32_t order_entries = 128;
constexpr uint8_t end_of_orders = 128;
constexpr uint64_t speed_at = song_text_at + 1 + max_song_text;
constexpr size_t max_patterns = 64;
constexpr uint8_t channels = 9;
constexpr uint16_t lines = 64;
constexpr uint8_t has_effect = 0x80;
// An effect byte: the effect in its top three bits, the parameter below.
constexpr uint8_t effect_shift = 5;
constexpr uint8_t param_mask = 0x1F;
constexpr uint8_t effect_speed = 3;
constexpr uint8_t effect_break = 7;
// The player runs at 125 ticks a second.
constexpr double rate = 125;

NamePlan read_digital_fm(Reader& stream, ModuleInfo& info, MessageLocator&) {
    FormatDescriptor& d = info.current_descriptor;
    uint8_t text_length;
    stream.seek(song_text_at);
    if (stream.u8(text_length))
        place_song_name(d, song_text_at + 1, std::min(text_length, max_song_text));
    d.song_length = count_entries_before(stream, orders_at, order_entries, end_of_orders);
    return counted_name_records(stream, names_at, name_record_size, instrument_count,
                                max_name_length);
}

// A pattern's cells, read until the file ends.
void read_pattern(Reader& stream, Pattern& p, Song& song) {
    for (uint16_t line = 0; line < lines; ++line)
        for (size_t c = 0; c < channels; ++c) {
            uint8_t note;
            uint8_t effect = 0;
            if (!stream.u8(note) || ((note & has_effect) != 0 && !stream.u8(effect))) {
                song.cut = true;
                return;
            }
            uint8_t param = effect & param_mask;
            if (effect >> effect_shift == effect_speed)
                p.add(line, c, Timing::set_speed, std::max<uint8_t>(param, 1));
            else if (effect >> effect_shift == effect_break)
                p.add(line, c, Timing::pattern_break, param);
        }
}

std::optional<Song> decode_digital_fm_song(Reader& stream, const ModuleInfo&) {
    Song song;
    uint8_t speed = 0;
    std::array<uint8_t, order_entries> entries{};
    uint8_t patterns = 0;
    if (!stream.seek(speed_at) || !stream.u8(speed) || !stream.seek(orders_at) ||
        !stream.read_exact(entries.data(), entries.size()) || !stream.u8(patterns)) {
        song.cut = true;
        return song;
    }
    song.speed = speed;
    song.tempo = tempo_of_rate(rate);
    auto length = static_cast<size_t>(std::find(entries.begin(), entries.end(), end_of_orders) -
                                      entries.begin());
    follow_order_jumps(std::span<const uint8_t>(entries).first(length), 0, song);
    song.patterns.resize(max_patterns);
    for (size_t i = 0; i < std::min<size_t>(patterns, max_patterns); ++i) {
        uint8_t number;
        if (!stream.u8(number)) {
            song.cut = true;
            break;
        }
        Pattern ignored;
        read_pattern(stream, number < max_patterns ? song.patterns[number] : ignored, song);
        if (song.cut) break;
    }
    return song;
}

bool detect_digital_fm(const Probe& probe) {
    return probe.is(0, "DFM\x1A") && probe.has(song_text_at + 1) &&
           probe.at(major_version_at) <= last_major_version &&
           probe.at(song_text_at) <= max_song_text;
}

constexpr std::string_view digital_fm_extensions[] = {"dfm"};

} // namespace

extern const Format digital_fm_format = {
    .kind = Kind::digital_fm,
    .id = "digital_fm",
    .descriptor = {.type_name = "Digital-FM", .channel_count = channels},
    .extensions = digital_fm_extensions,
    .detect = detect_digital_fm,
    .read = read_digital_fm,
    .decode_song = decode_digital_fm_song,
};

} // namespace sondrix
