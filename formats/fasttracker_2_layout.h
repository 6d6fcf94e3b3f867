// Where FastTracker 2 keeps what its handler and its pattern decoder both
// read: the header from the version on (its size counts from offset 60),
// the order table, and the fields of the pattern and instrument headers.
#pragma once

#include <cstddef>
#include <cstdint>

#include "formats/reader.h"

namespace sondrix::fasttracker_2_layout {

constexpr uint64_t version_offset = 58;
constexpr uint64_t header_size_base = 60; // the header size counts from here
constexpr uint16_t oldest_version = 0x0102;
constexpr uint16_t packed_patterns_version = 0x0104; // patterns before instruments
constexpr uint64_t order_table_offset = 80;
constexpr size_t order_table_entries = 256;

// Pattern header: its length (4), packing type (1), row count (2), packed
// data size (2).
constexpr uint64_t pattern_rows_field = 5;
constexpr uint64_t pattern_data_size_field = 7;

// Instrument header: its size (4), name (22), type (1), sample count (2),
// and with samples the sample header size (4) right after the count.
constexpr uint64_t instrument_name_field = 4;
constexpr uint64_t sample_count_field = 27;

// The header from the version to the tempo. The fields follow one
// another: a file cut inside them has those before the cut, the rest 0.
struct Header {
    uint16_t version = 0;
    uint32_t header_size = 0;
    uint16_t song_length = 0;
    uint16_t restart = 0;
    uint16_t channels = 0;
    uint16_t patterns = 0;
    uint16_t instruments = 0;
    uint16_t flags = 0;
    uint16_t speed = 0;
    uint16_t tempo = 0;
    size_t got = 0; // bytes of them the file has

    static constexpr size_t size = order_table_offset - version_offset;
    bool has_song_length() const { return got >= 8; }
    bool has_channels() const { return got >= 12; }
    bool complete() const { return got >= size; }
};

inline Header read_header(Reader& stream) {
    const HeaderBytes<Header::size> b(stream, version_offset);
    Header h;
    h.got = b.got();
    h.version = b.u16le(0);
    h.header_size = b.u32le(2);
    h.song_length = b.u16le(6);
    h.restart = b.u16le(8);
    h.channels = b.u16le(10);
    h.patterns = b.u16le(12);
    h.instruments = b.u16le(14);
    h.flags = b.u16le(16);
    h.speed = b.u16le(18);
    h.tempo = b.u16le(20);
    return h;
}

} // namespace sondrix::fasttracker_2_layout
