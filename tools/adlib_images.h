// AdLib songs without a mark of their own, or coded whole, as small as
// their tests take them: Twin TrackPlayer's DMO, Ken Silverman's KSM and
// IMPlay's IMS. The example files and the tests build on them.
#pragma once

#include <algorithm>
#include <string>
#include <vector>

#include "formats/twin_team_coding.h"
#include "tools/byte_image.h"

namespace sondrix::adlib_images {

// A module coded as Twin TrackPlayer codes it: blocks of 8 KiB of
// literals, the key header's fields as given, the check word and the key
// stream from the player's generator, and two bytes of end that the player
// clears.
inline ByteImage twin_team_coded(const ByteImage& module, uint16_t rounds = 177,
                                 uint32_t seed = 0x27491223, uint32_t key = 1) {
    constexpr size_t block = 0x2000;
    constexpr size_t most_literals = 64;
    std::vector<ByteImage> blocks;
    for (size_t at = 0; at < module.size(); at += block) {
        size_t end = std::min(module.size(), at + block);
        ByteImage b;
        b.add_u16le(static_cast<uint16_t>(end - at));
        for (size_t run = at; run < end; run += most_literals) {
            size_t n = std::min(most_literals, end - run);
            b.add_u8(static_cast<uint8_t>(n - 1));
            b.add(std::vector<uint8_t>(module.data.begin() + static_cast<long>(run),
                                       module.data.begin() + static_cast<long>(run + n)));
        }
        blocks.push_back(b);
    }
    ByteImage body;
    body.add_u16le(static_cast<uint16_t>(blocks.size()));
    for (const ByteImage& b : blocks) body.add_u16le(static_cast<uint16_t>(b.size()));
    for (const ByteImage& b : blocks) body.add(b);
    body.add_zeros(2);
    ByteImage f;
    f.add_u32le(seed).add_u16le(rounds).add_u32le(key);
    twin_team::Generator stream = twin_team::key_stream(seed, rounds, key);
    f.add_u16le(static_cast<uint16_t>(stream.next(twin_team::word_range)));
    for (uint8_t b : body.data)
        f.add_u8(static_cast<uint8_t>(b ^ stream.next(twin_team::byte_range)));
    return f;
}

// The unpacked DMO module: the mark, the song name, the counts, the speed
// and tempo, the panning, the orders (then the end mark), the pattern
// lengths, the named instruments of 47 bytes and one pattern of Scream
// Tracker 3's packed rows (64 empty rows unless given).
inline ByteImage twin_team_module(const std::string& title,
                                  const std::vector<std::string>& instruments,
                                  const std::vector<uint8_t>& orders,
                                  const std::vector<uint8_t>& pattern = std::vector<uint8_t>(64)) {
    ByteImage m;
    m.text(0, "TwinTeam Module File\r\n").text(22, title);
    m.u16le(52, static_cast<uint16_t>(orders.size()))
        .u16le(54, static_cast<uint16_t>(instruments.size()))
        .u16le(56, 1)
        .u16le(60, 6)
        .u16le(62, 125);
    m.fill(96, 256, 0xFF).bytes(96, orders).u16le(352, static_cast<uint16_t>(pattern.size()));
    for (size_t i = 0; i < instruments.size(); ++i) m.text(552 + 47 * i, instruments[i]);
    return m.reserve(552 + 47 * instruments.size()).add(pattern);
}

// A KSM song: the 16 tracks' settings (instrument, quantization, channels,
// a spare byte, volume), then the notes: a pitch, the start of a note and
// the track in the low 12 bits, the time above.
struct KsmNote {
    uint32_t time;
    uint8_t track;
    uint8_t pitch;
};
inline ByteImage ksm(const std::vector<KsmNote>& notes, uint8_t quantization = 6) {
    ByteImage m;
    m.fill(16, 16, quantization).u8(32, 9).fill(64, 16, 63);
    m.u16le(80, static_cast<uint16_t>(notes.size()));
    for (const KsmNote& n : notes)
        m.add_u32le(n.time << 12 | uint32_t{n.track} << 8 | 0x40 | n.pitch);
    return m;
}

// An IMS song: version 1.0, the song name, 240 ticks a beat, 4 beats a
// measure, the counts, the drums' sound mode, a pitch bend range of 1, the
// basic tempo, the events as given, the timbre list's mark and the named
// timbres.
inline ByteImage ims(const std::string& title, const std::vector<uint8_t>& events,
                     uint32_t total_ticks, const std::vector<std::string>& timbres,
                     uint16_t tempo = 120) {
    ByteImage m;
    m.u8(0, 1).text(6, title).u8(36, 240).u8(37, 4).u32le(38, total_ticks);
    m.u32le(42, static_cast<uint32_t>(events.size())).u32le(46, 1).u8(58, 1).u8(59, 1);
    m.u16le(60, tempo).reserve(70).add(events).add_u16le(0x7777);
    m.add_u16le(static_cast<uint16_t>(timbres.size()));
    for (const std::string& t : timbres) m.add_field(t, 9);
    return m;
}

} // namespace sondrix::adlib_images
