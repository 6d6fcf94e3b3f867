// Small modules built in the tests to time: an order list and the effects
// of a few cells, in each format's own layout (all other cells empty).
#pragma once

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

// The playing time of a file, examined as a run does before it walks the
// song.
inline PlayingTime time_of(const std::vector<uint8_t>& bytes) {
    OpenFile file(std::make_unique<MemorySource>(bytes));
    auto info = std::make_unique<ModuleInfo>();
    MessageLocator locator;
    Identification found = identify_file(file, *info, locator);
    return found.kind ? find_playing_time(*found.kind, file.stream, *info) : PlayingTime{};
}

} // namespace sondrix::test
