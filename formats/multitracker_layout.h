// Where MultiTracker keeps what its handler and its pattern decoder both
// read: the counts of the header, then behind the 66-byte header the
// sample records, the 128-entry order list, the tracks, the pattern table
// and the comment.
#pragma once

#include <cstddef>
#include <cstdint>

#include "formats/reader.h"

namespace sondrix::multitracker_layout {

constexpr uint64_t counts_offset = 24;
constexpr uint32_t header_size = 66;
constexpr uint32_t sample_record_size = 37;
constexpr uint32_t order_list_size = 128;
constexpr size_t track_rows = 64;
constexpr size_t cell_size = 3; // note, instrument and effect, parameter
constexpr uint32_t track_size = track_rows * cell_size;
constexpr size_t tracks_per_pattern = 32;
constexpr uint32_t pattern_entry_size = tracks_per_pattern * 2; // track numbers of 2 bytes

// The counts from offset 24 on, one after another, so a file cut inside
// them has only those before the cut.
struct Header {
    uint16_t tracks = 0;
    uint8_t last_pattern = 0;
    uint8_t last_order = 0;
    uint16_t comment_length = 0;
    uint8_t samples = 0;
    uint8_t attribute = 0;
    uint8_t beats_per_track = 0; // the rows of a track
    uint8_t channels = 0;
    size_t got = 0; // bytes of them the file has

    static constexpr size_t size = 10;
    bool has_counts() const { return got >= 4; }      // tracks to last order
    bool has_samples() const { return got >= 7; }     // to the sample count
    bool has_channels() const { return got >= size; } // all of them
};

inline Header read_header(Reader& stream) {
    const HeaderBytes<Header::size> b(stream, counts_offset);
    Header h;
    h.got = b.got();
    h.tracks = b.u16le(0);
    h.last_pattern = b.u8(2);
    h.last_order = b.u8(3);
    h.comment_length = b.u16le(4);
    h.samples = b.u8(6);
    h.attribute = b.u8(7);
    h.beats_per_track = b.u8(8);
    h.channels = b.u8(9);
    return h;
}

// Behind the header: the sample records, then the order list.
inline uint64_t order_list_offset(const Header& h) {
    return header_size + uint64_t{sample_record_size} * h.samples;
}
inline uint64_t tracks_offset(const Header& h) {
    return order_list_offset(h) + order_list_size;
}
inline uint64_t patterns_offset(const Header& h) {
    return tracks_offset(h) + uint64_t{track_size} * h.tracks;
}

} // namespace sondrix::multitracker_layout
