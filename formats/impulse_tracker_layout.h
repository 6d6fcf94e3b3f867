// Where Impulse Tracker keeps what the handler and the pattern decoder both
// read: the header's counts, flags, timing and message place, then the
// order list at 192 and behind it the instrument, sample and pattern
// pointers.
#pragma once

#include <cstddef>
#include <cstdint>

#include "formats/reader.h"

namespace sondrix::impulse_tracker_layout {

constexpr uint64_t counts_offset = 32; // the first field of Header
constexpr uint64_t order_list_offset = 192;
constexpr uint32_t pointer_size = 4;

// The header from the counts to the message's place. The fields follow
// one another: a file cut inside them has those before the cut, the rest 0.
struct Header {
    uint16_t orders = 0;
    uint16_t instruments = 0;
    uint16_t samples = 0;
    uint16_t patterns = 0;
    uint16_t flags = 0;
    uint16_t special = 0;
    uint8_t initial_speed = 0;
    uint8_t initial_tempo = 0;
    uint16_t message_length = 0;
    uint32_t message_offset = 0;
    size_t got = 0; // bytes of them the file has

    static constexpr size_t size = 28;
    // Where each field ends, counted from counts_offset.
    static constexpr size_t samples_end = 6;
    static constexpr size_t patterns_end = 8;
    static constexpr size_t initial_speed_end = 19;
    static constexpr size_t initial_tempo_end = 20;
    static constexpr size_t message_end = size;
    bool has(size_t field_end) const { return got >= field_end; }
};

inline Header read_header(Reader& stream) {
    const HeaderBytes<Header::size> b(stream, counts_offset);
    Header h;
    h.got = b.got();
    h.orders = b.u16le(0);
    h.instruments = b.u16le(2);
    h.samples = b.u16le(4);
    h.patterns = b.u16le(6);
    h.flags = b.u16le(12); // behind the tracker versions
    h.special = b.u16le(14);
    h.initial_speed = b.u8(18); // behind the volumes
    h.initial_tempo = b.u8(19);
    h.message_length = b.u16le(22);
    h.message_offset = b.u32le(24);
    return h;
}

} // namespace sondrix::impulse_tracker_layout
