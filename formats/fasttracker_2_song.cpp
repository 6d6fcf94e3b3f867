// The patterns of FastTracker 2 (versions 0x0102 to 0x0104; they follow
// the header, before 0x0104 the instrument headers): each a header (its
// length, packing type, row count, packed size) and the packed cells. A cell whose first byte has
// bit 7 set holds only the fields bits 0-4 name (note, instrument, volume, effect, parameter);
// otherwise that byte is the note and all four others follow.
#include <algorithm>

#include "formats/fasttracker_2_layout.h"
#include "formats/song_decoders.h"

namespace sondrix {

namespace {

using namespace fasttracker_2_layout;

// Version 0x0102 keeps the row count, less one, in one byte: its pattern
// header is a byte shorter.
constexpr uint32_t short_pattern_header = 8;
constexpr uint16_t max_rows = 256;

constexpr uint8_t packed_cell = 0x80;
constexpr uint8_t has_note = 0x01;
constexpr uint8_t key_off = 97; // notes are 1 to 96
constexpr uint8_t has_instrument = 0x02;
constexpr uint8_t has_volume = 0x04;
constexpr uint8_t has_effect = 0x08;
constexpr uint8_t has_param = 0x10;

// Versions before 0x0104 keep the instrument and sample headers first, the
// sample data after the patterns: the patterns start where the headers end.
uint64_t end_of_instrument_headers(Reader& stream, uint64_t at, uint16_t instruments) {
    for (uint16_t i = 0; i < instruments; ++i) {
        uint32_t size = 0;
        uint16_t samples = 0;
        uint32_t sample_header_size = 0;
        stream.seek(at);
        if (!stream.u32le(size)) return at;
        stream.seek(at + sample_count_field);
        if (stream.u16le(samples) && samples != 0) stream.u32le(sample_header_size);
        at += size + uint64_t(samples) * sample_header_size;
    }
    return at;
}

// Returns the rows read whole.
uint16_t read_cells(PackedData& data, Pattern& p, uint16_t channels) {
    for (uint16_t row = 0; row < p.rows; ++row) {
        for (uint16_t channel = 0; channel < channels; ++channel) {
            uint8_t first;
            if (!data.next(first)) return row;
            uint8_t fields = (first & packed_cell) != 0
                                 ? first
                                 : uint8_t(has_instrument | has_volume | has_effect | has_param);
            uint8_t note = first; // an unpacked cell begins with its note
            if ((first & packed_cell) != 0) {
                note = 0;
                if ((fields & has_note) != 0 && !data.next(note)) return row;
            }
            if (note != 0 && note < key_off) p.add_note(channel);
            if ((fields & has_instrument) != 0 && !data.skip(1)) return row;
            if ((fields & has_volume) != 0 && !data.skip(1)) return row;
            uint8_t effect = 0;
            uint8_t param = 0;
            if ((fields & has_effect) != 0 && !data.next(effect)) return row;
            if ((fields & has_param) != 0 && !data.next(param)) return row;
            add_protracker_effect(p, row, channel, effect, param, SpeedEffect::speed_or_tempo);
        }
    }
    return p.rows;
}

} // namespace

std::optional<Song> decode_fasttracker_2_song(Reader& stream, const ModuleInfo&) {
    Song song;
    song.flow.row_carries_over = true;
    song.notes_read = true;
    const Header h = read_header(stream);
    if (h.got >= 2 && (h.version < oldest_version || h.version > packed_patterns_version))
        return std::nullopt;
    if (!h.complete()) {
        song.cut = true;
        return song;
    }
    if (h.speed != 0) song.speed = static_cast<uint8_t>(std::min<uint16_t>(h.speed, 255));
    if (h.tempo != 0) song.tempo = static_cast<uint8_t>(std::min<uint16_t>(h.tempo, 255));

    uint8_t table[order_table_entries];
    size_t length = std::min<size_t>(h.song_length, order_table_entries);
    size_t present = stream.read_at(order_table_offset, table, length);
    if (present != length) song.cut = true;
    // An order naming a pattern the file does not have plays nothing.
    for (size_t i = 0; i < present; ++i)
        song.orders.push_back(
            {table[i] < h.patterns ? OrderType::play : OrderType::skip, table[i]});
    if (h.restart != 0 && h.restart < present) song.restart = h.restart;

    // Patterns lie one after the other: each header is needed to find the
    // next, played or not.
    std::vector<bool> played = played_patterns(song, h.patterns);
    song.patterns.resize(h.patterns);
    uint64_t at = header_size_base + h.header_size;
    if (h.version < packed_patterns_version)
        at = end_of_instrument_headers(stream, at, h.instruments);
    for (uint16_t n = 0; n < h.patterns; ++n) {
        uint32_t length_of_header = 0;
        uint16_t rows = 0;
        uint16_t packed_size = 0;
        stream.seek(at);
        bool read = stream.u32le(length_of_header) && stream.seek(at + pattern_rows_field);
        uint8_t rows_less_one = 0;
        if (read && length_of_header == short_pattern_header) {
            read = stream.u8(rows_less_one) && stream.u16le(packed_size);
            rows = static_cast<uint16_t>(rows_less_one + 1);
        } else if (read) {
            read = stream.u16le(rows) && stream.seek(at + pattern_data_size_field) &&
                   stream.u16le(packed_size);
        }
        if (!read) {
            if (std::find(played.begin() + n, played.end(), true) != played.end()) song.cut = true;
            break;
        }
        Pattern& p = song.patterns[n];
        p.rows = std::clamp<uint16_t>(rows, 1, max_rows);
        uint64_t data_at = at + length_of_header;
        if (played[n]) {
            PackedData data(stream, data_at, packed_size);
            finish_pattern(p, read_cells(data, p, h.channels), data, song);
        }
        at = data_at + packed_size;
    }
    return song;
}

} // namespace sondrix
