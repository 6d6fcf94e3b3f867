// Where Scream Tracker 3 keeps what the handler and the pattern decoder
// both read: the counts and the initial timing of the header, then the
// order list and behind it the paragraph pointers. Poly Tracker took the
// counts' place from it.
#pragma once

#include <cstddef>
#include <cstdint>

#include "formats/reader.h"

namespace sondrix::scream_tracker_3_layout {

constexpr uint64_t counts_offset = 32;        // order count, instrument count
constexpr uint64_t initial_speed_offset = 49; // then the initial tempo
constexpr uint64_t order_list_offset = 96;
constexpr uint32_t paragraph = 16; // pointers count in 16-byte paragraphs

// The counts at offset 32: orders, instruments, patterns. The fields follow
// one another: a file cut inside them has those before the cut, the rest 0.
struct HeaderCounts {
    uint16_t orders = 0;
    uint16_t instruments = 0;
    uint16_t patterns = 0;
    size_t got = 0; // bytes of them the file has

    static constexpr size_t size = 6;
    bool has_orders() const { return got >= 2; }
    bool has_instruments() const { return got >= 4; }
    bool complete() const { return got >= size; }
};

inline HeaderCounts read_header_counts(Reader& stream) {
    uint8_t b[HeaderCounts::size] = {};
    HeaderCounts c;
    c.got = stream.read_at(counts_offset, b, sizeof b);
    c.orders = c.has_orders() ? get_u16le(b) : 0;
    c.instruments = c.has_instruments() ? get_u16le(b + 2) : 0;
    c.patterns = c.complete() ? get_u16le(b + 4) : 0;
    return c;
}

} // namespace sondrix::scream_tracker_3_layout
