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
    uint8_t b[Header::size] = {};
    Header h;
    h.got = stream.read_at(counts_offset, b, sizeof b);
    // Each field as the file has it, or 0 where the file ends before it.
    auto u16 = [&](size_t at) { return h.has(at + 2) ? get_u16le(b + at) : uint16_t{0}; };
    auto u8 = [&](size_t at) { return h.has(at + 1) ? b[at] : uint8_t{0}; };
    h.orders = u16(0);
    h.instruments = u16(2);
    h.samples = u16(4);
    h.patterns = u16(6);
    h.flags = u16(12); // behind the tracker versions
    h.special = u16(14);
    h.initial_speed = u8(18); // behind the volumes
    h.initial_tempo = u8(19);
    h.message_length = u16(22);
    h.message_offset = h.has(Header::message_end) ? get_u32le(b + 24) : 0;
    return h;
}

} // namespace sondrix::impulse_tracker_layout
