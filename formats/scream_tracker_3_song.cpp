// The patterns of Scream Tracker 3: the order list at 96, then the
// instrument and the pattern paragraph pointers; each pattern a 16-bit
// packed length and 64 packed rows. In a row each entry starts with a byte
// holding the channel and which fields follow (note and instrument, volume,
// command and parameter); a zero byte ends the row.
#include "formats/scream_tracker_3_layout.h"
#include "formats/song_decoders.h"

namespace sondrix {

namespace {

using namespace scream_tracker_3_layout;

constexpr size_t packed_length_size = 2;

constexpr uint8_t channel_bits = 0x1F;
constexpr uint8_t has_note = 0x20;    // note and instrument, 2 bytes
constexpr uint8_t note_cut = 254;     // and 255 no note
constexpr uint8_t has_volume = 0x40;  // 1 byte
constexpr uint8_t has_command = 0x80; // command and parameter
constexpr uint8_t unset_speed = 255;  // as 0: the default
constexpr uint8_t slowest_tempo = 33; // below: the default

Pattern read_pattern(Reader& stream, uint64_t at, Song& song) {
    uint16_t length = 0;
    stream.seek(at);
    if (!stream.u16le(length)) {
        song.cut = true;
        return Pattern{};
    }
    return read_scream_tracker_3_rows(stream, at + packed_length_size, length, song);
}

} // namespace

Pattern read_scream_tracker_3_rows(Reader& stream, uint64_t at, size_t length, Song& song) {
    Pattern p;
    PackedData data(stream, at, length);
    LetterMemory memory;
    read_packed_rows(data, p, song, [&](uint8_t what, uint16_t row) {
        uint8_t note;
        if ((what & has_note) != 0 && (!data.next(note) || !data.skip(1))) return false;
        if ((what & has_note) != 0 && note < note_cut) p.add_note(what & channel_bits);
        if ((what & has_volume) != 0 && !data.skip(1)) return false;
        uint8_t command = 0;
        uint8_t param = 0;
        if ((what & has_command) != 0) {
            if (!data.next(command) || !data.next(param)) return false;
            add_letter_effect(p, row, what & channel_bits, command, param,
                              LetterDialect::scream_tracker_3, memory);
        }
        return true;
    });
    return p;
}

std::optional<Song> decode_scream_tracker_3_song(Reader& stream, const ModuleInfo&) {
    Song song;
    song.notes_read = true;
    const HeaderCounts counts = read_header_counts(stream);
    if (!counts.complete()) {
        song.cut = true;
        return song;
    }
    uint8_t speed = 0;
    uint8_t tempo = 0;
    stream.seek(initial_speed_offset);
    if (stream.u8(speed) && speed != unset_speed) song.speed = speed;
    if (stream.u8(tempo) && tempo >= slowest_tempo) song.tempo = tempo;

    stream.seek(order_list_offset);
    read_marked_orders(stream, counts.orders, song);

    // A pointer of 0: the pattern is empty.
    uint64_t pointers = order_list_offset + counts.orders + uint64_t(counts.instruments) * 2;
    read_pointed_patterns(stream, {pointers, counts.patterns, PatternPointers::Unit::paragraph_16},
                          read_pattern, song);
    return song;
}

} // namespace sondrix
