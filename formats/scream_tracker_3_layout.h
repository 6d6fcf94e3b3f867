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
    const HeaderBytes<HeaderCounts::size> b(stream, counts_offset);
    HeaderCounts c;
    c.got = b.got();
    c.orders = b.u16le(0);
    c.instruments = b.u16le(2);
    c.patterns = b.u16le(4);
    return c;
}

} // namespace sondrix::scream_tracker_3_layout
