// Small modules built in the tests to time: an order list and the effects
// of a few cells, in each format's own layout (all other cells empty).
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "formats/detect.h"
#include "formats/playing_time.h"
#include "tests/test_support.h"

namespace sondrix::test {

// One effect: pattern, row, channel, command (the format's own number) and
// parameter.
struct Cell {
    uint8_t pattern;
    uint8_t row;
    uint8_t channel;
    uint8_t command;
    uint8_t param;
};

// A 31-sample, 4-channel "M.K." module; patterns as many as the orders name.
inline std::vector<uint8_t> protracker_module(const std::vector<uint8_t>& orders,
                                              const std::vector<Cell>& cells,
                                              uint8_t restart = 127) {
    Bytes b(1084);
    b.text(0, "timing test");
    b.u8(950, static_cast<uint8_t>(orders.size())).u8(951, restart);
    uint8_t patterns = 0;
    for (size_t i = 0; i < orders.size(); ++i) {
        b.u8(952 + i, orders[i]);
        patterns = std::max<uint8_t>(patterns, uint8_t(orders[i] + 1));
    }
    b.text(1080, "M.K.");
    b.reserve(1084 + size_t(patterns) * 1024);
    for (const Cell& c : cells) {
        size_t at = 1084 + c.pattern * 1024 + c.row * 16 + c.channel * 4;
        b.u8(at + 2, c.command).u8(at + 3, c.param);
    }
    return b.data;
}

// Packed rows of Scream Tracker 3 and Impulse Tracker: per row the cells
// with a command, then the row's end.
inline std::vector<uint8_t> letter_rows(const std::vector<Cell>& cells, uint8_t pattern,
                                        uint16_t rows, bool impulse) {
    std::vector<uint8_t> out;
    for (uint16_t row = 0; row < rows; ++row) {
        for (const Cell& c : cells) {
            if (c.pattern != pattern || c.row != row) continue;
            if (impulse)
                out.insert(out.end(), {uint8_t((c.channel + 1) | 0x80), 0x08, c.command, c.param});
            else
                out.insert(out.end(), {uint8_t(c.channel | 0x80), c.command, c.param});
        }
        out.push_back(0);
    }
    return out;
}

// A Scream Tracker 3 module of `patterns` 64-row patterns; orders as they
// stand in the file (254 and 255 included). Commands are letters, A = 1.
inline std::vector<uint8_t> scream_tracker_3_module(const std::vector<uint8_t>& orders,
                                                    uint8_t patterns,
                                                    const std::vector<Cell>& cells,
                                                    uint8_t speed = 6, uint8_t tempo = 125) {
    Bytes b(96);
    b.text(0, "timing test").u8(28, 0x1A).u8(29, 16);
    b.u16le(32, uint16_t(orders.size())).u16le(34, 0).u16le(36, patterns);
    b.text(44, "SCRM").u8(49, speed).u8(50, tempo);
    for (size_t c = 0; c < 32; ++c) b.u8(64 + c, c < 4 ? uint8_t(c) : 255);
    for (size_t i = 0; i < orders.size(); ++i) b.u8(96 + i, orders[i]);
    size_t pointers = 96 + orders.size();
    size_t at = (pointers + 2 * patterns + 15) / 16 * 16;
    for (uint8_t p = 0; p < patterns; ++p) {
        std::vector<uint8_t> rows = letter_rows(cells, p, 64, false);
        b.u16le(pointers + 2 * p, uint16_t(at / 16));
        b.u16le(at, uint16_t(rows.size() + 2));
        for (size_t i = 0; i < rows.size(); ++i) b.u8(at + 2 + i, rows[i]);
        at = (at + 2 + rows.size() + 15) / 16 * 16;
    }
    return b.data;
}

// An Impulse Tracker module whose patterns have the given row counts.
inline std::vector<uint8_t> impulse_tracker_module(const std::vector<uint8_t>& orders,
                                                   const std::vector<uint16_t>& pattern_rows,
                                                   const std::vector<Cell>& cells,
                                                   uint8_t speed = 6, uint8_t tempo = 125) {
    Bytes b(192);
    b.text(0, "IMPM").text(4, "timing test");
    b.u16le(32, uint16_t(orders.size())).u16le(38, uint16_t(pattern_rows.size()));
    b.u16le(40, 0x0214).u16le(42, 0x0214).u8(50, speed).u8(51, tempo);
    for (size_t c = 0; c < 64; ++c) b.u8(64 + c, c < 4 ? 32 : 128);
    for (size_t i = 0; i < orders.size(); ++i) b.u8(192 + i, orders[i]);
    size_t pointers = 192 + orders.size();
    size_t at = pointers + 4 * pattern_rows.size();
    for (size_t p = 0; p < pattern_rows.size(); ++p) {
        std::vector<uint8_t> rows = letter_rows(cells, uint8_t(p), pattern_rows[p], true);
        b.u32le(pointers + 4 * p, uint32_t(at));
        b.u16le(at, uint16_t(rows.size())).u16le(at + 2, pattern_rows[p]);
        for (size_t i = 0; i < rows.size(); ++i) b.u8(at + 8 + i, rows[i]);
        at += 8 + rows.size();
    }
    return b.data;
}

// A 4-channel FastTracker 2 module with patterns of the given row counts
// and no instruments. Speed and tempo from the header. Version 0x0102
// writes the row count less one in one byte.
inline std::vector<uint8_t> fasttracker_2_module(const std::vector<uint8_t>& orders,
                                                 const std::vector<uint16_t>& pattern_rows,
                                                 const std::vector<Cell>& cells,
                                                 uint16_t restart = 0, uint16_t speed = 6,
                                                 uint16_t tempo = 125, uint16_t version = 0x0104) {
    const bool short_header = version == 0x0102;
    constexpr size_t channels = 4;
    Bytes b(60 + 276);
    b.text(0, "Extended Module: timing test").u8(37, 0x1A).text(38, "test tracker");
    b.u16le(58, version).u32le(60, 276);
    b.u16le(64, uint16_t(orders.size())).u16le(66, restart).u16le(68, channels);
    b.u16le(70, uint16_t(pattern_rows.size())).u16le(72, 0).u16le(74, 1);
    b.u16le(76, speed).u16le(78, tempo);
    for (size_t i = 0; i < orders.size(); ++i) b.u8(80 + i, orders[i]);
    size_t at = 60 + 276;
    for (size_t p = 0; p < pattern_rows.size(); ++p) {
        std::vector<uint8_t> data;
        for (uint16_t row = 0; row < pattern_rows[p]; ++row)
            for (size_t ch = 0; ch < channels; ++ch) {
                const Cell* found = nullptr;
                for (const Cell& c : cells)
                    if (c.pattern == p && c.row == row && c.channel == ch) found = &c;
                if (found)
                    data.insert(data.end(), {0x98, found->command, found->param});
                else
                    data.push_back(0x80);
            }
        size_t header = short_header ? 8 : 9;
        b.u32le(at, uint32_t(header)).u8(at + 4, 0);
        if (short_header)
            b.u8(at + 5, uint8_t(pattern_rows[p] - 1));
        else
            b.u16le(at + 5, pattern_rows[p]);
        b.u16le(at + header - 2, uint16_t(data.size()));
        for (size_t i = 0; i < data.size(); ++i) b.u8(at + header + i, data[i]);
        at += header + data.size();
    }
    return b.data;
}

// A 4-track MED module: "MMD0" (3-byte cells), "MMD1" (4-byte cells) or
// "MMD2" (one section playing one play sequence), with blocks of the given
// line counts. Commands in the file's own numbers; tempo, flags, flags2
// and ticks per line as the song structure keeps them.
struct MedTiming {
    uint16_t tempo = 33; // 125 BPM
    uint8_t flags = 0;
    uint8_t flags2 = 0;
    uint8_t ticks = 6;
};
inline std::vector<uint8_t> med_module(char version, const std::vector<uint16_t>& orders,
                                       const std::vector<uint16_t>& block_lines,
                                       const std::vector<Cell>& cells, MedTiming timing = {}) {
    constexpr size_t song = 52;
    constexpr size_t tracks = 4;
    const bool wide = version != '0';
    const size_t cell = wide ? 4 : 3;
    Bytes b(song + 788);
    b.text(0, std::string("MMD") + version).u32be(8, song);
    b.u16be(song + 504, uint16_t(block_lines.size())).u16be(song + 764, timing.tempo);
    b.u8(song + 767, timing.flags).u8(song + 768, timing.flags2).u8(song + 769, timing.ticks);
    size_t at = b.size();
    if (version < '2') {
        b.u16be(song + 506, uint16_t(orders.size()));
        for (size_t i = 0; i < orders.size(); ++i) b.u8(song + 508 + i, uint8_t(orders[i]));
    } else {
        b.u16be(song + 506, 1).u32be(song + 508, uint32_t(at)).u32be(song + 512, uint32_t(at + 4));
        b.u16be(song + 520, tracks).u16be(song + 522, 1);
        b.u32be(at, uint32_t(at + 6)).u16be(at + 4, 0);
        b.u16be(at + 6 + 40, uint16_t(orders.size()));
        for (size_t i = 0; i < orders.size(); ++i) b.u16be(at + 6 + 42 + 2 * i, orders[i]);
        at = b.size();
    }
    b.u32be(16, uint32_t(at));
    size_t block = at + 4 * block_lines.size();
    for (size_t n = 0; n < block_lines.size(); ++n) {
        b.u32be(at + 4 * n, uint32_t(block));
        size_t header = wide ? 8 : 2;
        if (wide)
            b.u16be(block, tracks).u16be(block + 2, uint16_t(block_lines[n] - 1));
        else
            b.u8(block, tracks).u8(block + 1, uint8_t(block_lines[n] - 1));
        b.reserve(block + header + block_lines[n] * tracks * cell);
        for (const Cell& c : cells) {
            if (c.pattern != n) continue;
            size_t pos = block + header + (c.row * tracks + c.channel) * cell;
            if (wide)
                b.u8(pos + 2, c.command).u8(pos + 3, c.param);
            else
                b.u8(pos + 1, c.command & 0x0F).u8(pos + 2, c.param);
        }
        block = b.size();
    }
    b.u32be(4, uint32_t(b.size()));
    return b.data;
}

// A 4-channel Digitrakker module (version 1.1) with patterns of the given
// row counts, one track per pattern and channel. A command below 0x10 is
// in the first effect column, one from 0x10 on in the second.
inline std::vector<uint8_t> digitrakker_module(const std::vector<uint8_t>& orders,
                                               const std::vector<uint16_t>& pattern_rows,
                                               const std::vector<Cell>& cells, uint16_t restart = 0,
                                               uint8_t speed = 6, uint8_t tempo = 125) {
    constexpr size_t channels = 4;
    Bytes b(5);
    b.text(0, "DMDL").u8(4, 0x11);
    auto chunk = [&b](const char* id, const std::vector<uint8_t>& data) {
        size_t at = b.size();
        b.text(at, id).u32le(at + 2, uint32_t(data.size()));
        for (size_t i = 0; i < data.size(); ++i) b.u8(at + 6 + i, data[i]);
        b.reserve(at + 6 + data.size());
    };
    Bytes info(91 + orders.size());
    info.text(0, "timing test").u16le(52, uint16_t(orders.size())).u16le(54, restart);
    info.u8(57, speed).u8(58, tempo).fill(59 + channels, 32 - channels, 0x80);
    for (size_t i = 0; i < orders.size(); ++i) info.u8(91 + i, orders[i]);
    chunk("IN", info.data);
    Bytes patterns(1);
    Bytes tracks(2);
    uint16_t track = 0;
    patterns.u8(0, uint8_t(pattern_rows.size()));
    for (size_t p = 0; p < pattern_rows.size(); ++p) {
        size_t at = patterns.size();
        patterns.u8(at, channels).u8(at + 1, uint8_t(pattern_rows[p] - 1)).reserve(at + 18);
        for (size_t ch = 0; ch < channels; ++ch) {
            patterns.u16le(at + 18 + 2 * ch, ++track);
            std::vector<uint8_t> data;
            for (uint16_t row = 0; row < pattern_rows[p]; ++row) {
                const Cell* found = nullptr;
                for (const Cell& c : cells)
                    if (c.pattern == p && c.row == row && c.channel == ch) found = &c;
                bool second = found && found->command >= 0x10;
                if (found)
                    data.insert(data.end(), {uint8_t((second ? 0x28 : 0x18) << 2 | 3),
                                             found->command, found->param});
                else
                    data.push_back(0); // one empty row
            }
            size_t t = tracks.size();
            tracks.u16le(t, uint16_t(data.size()));
            for (size_t i = 0; i < data.size(); ++i) tracks.u8(t + 2 + i, data[i]);
        }
    }
    tracks.u16le(0, track);
    chunk("PA", patterns.data);
    chunk("TR", tracks.data);
    return b.data;
}

// A Farandole Composer module: default tempo, the loop position, and per
// pattern its row count and break byte. Effects as the cell's last byte.
struct FarandolePattern {
    uint8_t rows = 64;
    uint8_t break_byte = 0;
};
inline std::vector<uint8_t> farandole_module(const std::vector<uint8_t>& orders,
                                             const std::vector<FarandolePattern>& patterns,
                                             const std::vector<Cell>& cells, uint8_t tempo = 4,
                                             uint8_t loop_to = 0) {
    constexpr size_t header = 98 + 256 + 3 + 512;
    Bytes b(header);
    b.text(0, "FAR\xFE").text(4, "timing test").text(44, "\r\n\x1A");
    b.u16le(47, header).u8(49, 0x10).fill(50, 16, 1); // all channels on
    b.u8(75, tempo).u16le(96, 0);
    for (size_t i = 0; i < orders.size(); ++i) b.u8(98 + i, orders[i]);
    b.u8(354, uint8_t(patterns.size())).u8(355, uint8_t(orders.size())).u8(356, loop_to);
    size_t at = header;
    for (size_t p = 0; p < patterns.size(); ++p) {
        uint16_t length = patterns[p].rows == 0 ? 0 : uint16_t(2 + patterns[p].rows * 64);
        b.u16le(357 + 2 * p, length);
        if (length == 0) continue;
        b.u8(at, patterns[p].break_byte).reserve(at + length);
        for (const Cell& c : cells)
            if (c.pattern == p) b.u8(at + 2 + c.row * 64 + c.channel * 4 + 3, c.command);
        at += length;
    }
    b.reserve(at + 8); // the sample map: no samples
    return b.data;
}

// A 4-channel Ultra Tracker module (version 4). The command is the cell's
// effect byte: a low nibble takes the parameter in the fourth byte, a high
// nibble in the fifth. Empty stretches are stored as repeat runs.
inline std::vector<uint8_t> ultra_tracker_module(const std::vector<uint8_t>& orders,
                                                 uint8_t patterns, const std::vector<Cell>& cells) {
    constexpr size_t channels = 4;
    Bytes b(49 + 256);
    b.text(0, "MAS_UTrack_V004").text(15, "timing test").u8(47, 0).u8(48, 0);
    b.fill(49, 256, 255);
    for (size_t i = 0; i < orders.size(); ++i) b.u8(49 + i, orders[i]);
    b.u8(305, channels - 1).u8(306, uint8_t(patterns - 1));
    std::vector<uint8_t> events(channels, 8); // pan bytes
    auto empty_run = [&events](unsigned& n) {
        for (; n > 0; n -= std::min(n, 255u))
            events.insert(events.end(), {0xFC, uint8_t(std::min(n, 255u)), 0, 0, 0, 0, 0});
    };
    for (size_t ch = 0; ch < channels; ++ch) {
        unsigned empty = 0;
        for (size_t p = 0; p < patterns; ++p)
            for (uint8_t row = 0; row < 64; ++row) {
                const Cell* found = nullptr;
                for (const Cell& c : cells)
                    if (c.pattern == p && c.row == row && c.channel == ch) found = &c;
                if (!found) {
                    ++empty;
                    continue;
                }
                empty_run(empty);
                uint8_t low = (found->command & 0x0F) ? found->param : 0;
                uint8_t high = (found->command & 0xF0) ? found->param : 0;
                events.insert(events.end(), {0, 0, found->command, low, high});
            }
        empty_run(empty);
    }
    for (size_t i = 0; i < events.size(); ++i) b.u8(307 + i, events[i]);
    return b.data;
}

// An Oktalyzer module of 4 channels with patterns of the given row counts;
// effects in Oktalyzer's numbers.
inline std::vector<uint8_t> oktalyzer_module(const std::vector<uint8_t>& orders,
                                             const std::vector<uint16_t>& pattern_rows,
                                             const std::vector<Cell>& cells, uint16_t speed = 6) {
    constexpr size_t channels = 4;
    Bytes b(8);
    b.text(0, "OKTASONG");
    auto chunk = [&b](const char* id, const std::vector<uint8_t>& data) {
        size_t at = b.size();
        b.text(at, id).u32be(at + 4, uint32_t(data.size()));
        for (size_t i = 0; i < data.size(); ++i) b.u8(at + 8 + i, data[i]);
        b.reserve(at + 8 + data.size());
    };
    chunk("CMOD", std::vector<uint8_t>(8, 0));
    chunk("SAMP", std::vector<uint8_t>(32, 0)); // one empty sample
    chunk("SPEE", {uint8_t(speed >> 8), uint8_t(speed)});
    chunk("SLEN", {0, uint8_t(pattern_rows.size())});
    chunk("PLEN", {0, uint8_t(orders.size())});
    std::vector<uint8_t> list(128, 0);
    std::copy(orders.begin(), orders.end(), list.begin());
    chunk("PATT", list);
    for (size_t p = 0; p < pattern_rows.size(); ++p) {
        Bytes body(2 + pattern_rows[p] * channels * 4);
        body.u16be(0, pattern_rows[p]);
        for (const Cell& c : cells)
            if (c.pattern == p)
                body.u8(2 + (c.row * channels + c.channel) * 4 + 2, c.command)
                    .u8(2 + (c.row * channels + c.channel) * 4 + 3, c.param);
        chunk("PBOD", body.data);
    }
    return b.data;
}

// The playing time of a file, examined as a run does before it walks the
// song.
inline PlayingTime time_of(const std::vector<uint8_t>& bytes, bool unpack = false) {
    OpenFile file(std::make_unique<MemorySource>(bytes));
    auto info = std::make_unique<ModuleInfo>();
    MessageLocator locator;
    Identification found = identify_file(file, *info, locator, unpack);
    return found.kind ? find_playing_time(*found.kind, file.stream, *info) : PlayingTime{};
}

// A crafted file, the rule it shows and the time worked out by hand.
struct TimedCase {
    const char* rule;
    std::vector<uint8_t> file;
    double seconds;
    bool loops = false;
    bool incomplete = false;
};

inline void expect_times(const std::vector<TimedCase>& cases) {
    for (const TimedCase& c : cases) {
        SCOPED_TRACE(c.rule);
        PlayingTime t = time_of(c.file);
        ASSERT_TRUE(t.available());
        EXPECT_NEAR(t.seconds, c.seconds, 1e-9);
        EXPECT_EQ(t.loops, c.loops);
        EXPECT_EQ(t.incomplete, c.incomplete);
    }
}

// The bytes play for seconds, to the hundredth.
inline void expect_seconds(const std::vector<uint8_t>& bytes, double seconds) {
    PlayingTime t = time_of(bytes);
    ASSERT_TRUE(t.available());
    EXPECT_NEAR(t.seconds, seconds, 0.01);
}

// Every prefix of bytes is examined and timed without fault.
inline void examine_and_time_prefixes(const std::vector<uint8_t>& bytes) {
    examine_prefixes(bytes);
    for (size_t n : prefix_lengths(bytes.size()))
        time_of(
            std::vector<uint8_t>(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(n)));
}

} // namespace sondrix::test
