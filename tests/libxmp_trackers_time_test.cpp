// Playing times of crafted modules of the trackers only libxmp reads, one
// per timing rule, against times worked out by hand: a row lasts
// speed * 2.5 / tempo seconds, 0.12 s at speed 6 and tempo 125.
#include <string>
#include <vector>

#include "tests/handler_fixtures.h"
#include "tests/song_fixtures.h"

namespace sondrix::test {
namespace {

constexpr uint8_t channels = 4;
constexpr double row = 0.12;

// A pattern's packed Liquid tracks: channel after channel, each row a cell
// of effect and parameter (0xD8) or an empty row (0x80), then the end.
std::vector<uint8_t> liquid_tracks(const std::vector<Cell>& cells, uint8_t pattern) {
    std::vector<uint8_t> out;
    for (uint8_t c = 0; c < channels; ++c)
        for (uint8_t r = 0; r < 64; ++r) {
            const Cell* found = nullptr;
            for (const Cell& cell : cells)
                if (cell.pattern == pattern && cell.row == r && cell.channel == c) found = &cell;
            if (found)
                out.insert(out.end(), {0xD8, found->command, found->param});
            else
                out.push_back(0x80);
        }
    out.push_back(0xC0);
    return out;
}

// "Liquid Module:" 1.00 of four channels; tracks[n] is pattern n's packed
// data, or empty for a "!!!!" pattern.
std::vector<uint8_t> liquid_module(const std::vector<uint8_t>& orders,
                                   const std::vector<std::vector<uint8_t>>& tracks,
                                   uint16_t speed = 6, uint16_t tempo = 125, uint32_t flags = 0) {
    Bytes b;
    b.text(0, "Liquid Module:").text(14, "timing test").u8(64, 0x1A).text(65, "LiquidTracker");
    b.u16le(85, 0x0100).u16le(87, speed).u16le(89, tempo).u16le(95, channels).u32le(97, flags);
    b.u16le(101, uint16_t(tracks.size())).u16le(105, uint16_t(orders.size()));
    const size_t header_size = 109 + 2 * channels + orders.size();
    b.u16le(107, uint16_t(header_size)).reserve(109 + 2 * channels);
    b.add(orders);
    for (const std::vector<uint8_t>& t : tracks) {
        if (t.empty()) {
            b.add("!!!!");
            continue;
        }
        b.add("LP").add_zeros(2).add_zeros(30).add_u16le(64).add_u32le(uint32_t(t.size()));
        b.add_u32le(0).add(t);
    }
    return b.data;
}

// Liquid Tracker: S speed, B tempo (from 0x20), C break in decimal, J jump,
// M6x loops as Scream Tracker 3 keeps them, MEx row delay, the order
// markers, "!!!!" patterns, and the packed forms that repeat a cell.
TEST(LiquidTrackerTime, Rules) {
    constexpr uint8_t B = 'B', C = 'C', J = 'J', M = 'M', S = 'S';
    auto one = [](const std::vector<Cell>& cells, uint8_t patterns = 1) {
        std::vector<std::vector<uint8_t>> tracks;
        for (uint8_t p = 0; p < patterns; ++p) tracks.push_back(liquid_tracks(cells, p));
        std::vector<uint8_t> orders;
        for (uint8_t p = 0; p < patterns; ++p) orders.push_back(p);
        return liquid_module(orders, tracks);
    };
    const std::vector<uint8_t> empty = liquid_tracks({}, 0);
    // Channel 0 empty; channel 1: ME1 on row 0, repeated on the 3 rows after.
    std::vector<uint8_t> repeated(64, 0x80);
    repeated.insert(repeated.end(), {0x98, 3, M, 0xE1, 0xE0, 58, 0xA0, 0xC0});
    // Channel 0: a cell of effect fields, then three more of the same fields.
    std::vector<uint8_t> same_fields = {0xB8, 3, M, 0xE1, M, 0xE1, M, 0xE1, M, 0xE1, 0xC0};
    expect_times({
        {"header speed 3, tempo 150", liquid_module({0}, {empty}, 3, 150), 3.2},
        {"speed S03 from row 32", one({{0, 32, 1, S, 3}}), 32 * row + 32 * row / 2},
        {"tempo B96 on row 0", one({{0, 0, 2, B, 0x96}}), 6.4},
        {"B1F is no tempo", one({{0, 0, 2, B, 0x1F}}), 64 * row},
        {"break C32 to row 32", one({{0, 0, 0, C, 0x32}}, 2), 33 * row},
        {"jump J00 back loops", one({{1, 63, 3, J, 0}}, 2), 128 * row, true},
        {"loop M62 from M60", one({{0, 0, 1, M, 0x60}, {0, 3, 1, M, 0x62}}), 72 * row},
        {"row delay ME1", one({{0, 5, 0, M, 0xE1}}), 65 * row},
        {"order 0xFE skipped, 0xFF ends", liquid_module({0, 0xFE, 1, 0xFF, 0}, {empty, empty}),
         128 * row},
        {"a \"!!!!\" pattern plays nothing", liquid_module({0, 1}, {empty, {}}), 64 * row},
        {"a cell repeated on the rows after", liquid_module({0}, {repeated}), 68 * row},
        {"cells of the same fields", liquid_module({0}, {same_fields}), 68 * row},
    });
}

// Liquid Tracker's loops as libxmp plays them: each channel's loop start
// and count carry on from pattern to pattern (not in the Scream Tracker
// compatible mode), M60 is passed over while its channel's loop runs, a
// break is taken over a loop's jump back, to the loop's row when the loop
// comes after it on the row, and a loop that ends takes back the jumps of
// the loops before it.
TEST(LiquidTrackerTime, FlowRules) {
    constexpr uint8_t C = 'C', M = 'M';
    constexpr uint32_t scream_tracker_compatible = 0x02;
    auto two = [](const std::vector<Cell>& cells, uint32_t flags = 0) {
        return liquid_module({0, 1}, {liquid_tracks(cells, 0), liquid_tracks(cells, 1)}, 6, 125,
                             flags);
    };
    // Pattern 0 row 0: channel 0 begins a loop of two, channel 1 breaks.
    // Pattern 1 loops rows 2 to 4 (M60 on row 2, M61 on row 4).
    const std::vector<Cell> carried = {
        {0, 0, 0, M, 0x62}, {0, 0, 1, C, 0}, {1, 2, 0, M, 0x60}, {1, 4, 0, M, 0x61}};
    expect_times({
        // Pattern 1: the count of 2 runs on, so M60 is passed over and M61
        // goes back to row 0 once: 1 + 5 + 5 + 59 rows.
        {"a loop's count carries on into the next pattern", two(carried), 70 * row},
        // Each pattern begins without loops: 1 + 5 + 3 + 59 rows.
        {"loops begin anew in each pattern when Scream Tracker compatible",
         two(carried, scream_tracker_compatible), 68 * row},
        {"a loop's start carries on into the next pattern",
         two({{0, 62, 0, M, 0x60}, {1, 1, 0, M, 0x61}}), (64 + 4) * row},
        // Row 4: a break, then a loop back to row 2 in channel 1.
        {"a break before a loop goes to the loop's row",
         two({{0, 2, 1, M, 0x60}, {0, 4, 0, C, 0}, {0, 4, 1, M, 0x61}}), (5 + 62) * row},
        // Row 3: channel 0 jumps back again, channel 1's loop ends.
        {"a loop that ends takes back the jump before it",
         two({{0, 0, 0, M, 0x60}, {0, 0, 1, M, 0x60}, {0, 3, 0, M, 0x62}, {0, 3, 1, M, 0x61}}),
         (4 + 4 + 60 + 64) * row},
    });
    // A cell of an effect without its parameter: B is the fastest tempo.
    const std::vector<uint8_t> no_param = {0xC8, 'B', 0xA0, 0xC0};
    expect_times(
        {{"B without a parameter is 255 BPM", liquid_module({0}, {no_param}), 64 * 6 * 2.5 / 255}});
}

// The early form "NO" of four channels and 64-row patterns, one 32-bit
// cell a channel: no note, instrument or volume, the effect in bits 20 to
// 23 (F none) and its parameter in the top byte.
std::vector<uint8_t> liquid_no_module(const std::vector<uint8_t>& orders,
                                      const std::vector<Cell>& cells) {
    constexpr size_t patterns_at = 43 + 256 + 63 * 46;
    constexpr uint32_t empty_cell = 0x3F | 0x7F << 6 | 0x7F << 13 | 0xF << 20;
    uint8_t patterns = 0;
    for (uint8_t o : orders) patterns = std::max<uint8_t>(patterns, uint8_t(o + 1));
    Bytes b;
    b.text(0, std::string("NO\0\0", 4)).u8(4, 4).text(5, "test").u8(34, patterns).u8(36, channels);
    b.fill(43, 256, 0xFF).bytes(43, orders).reserve(patterns_at);
    for (size_t i = 0; i < size_t(patterns) * 64 * channels; ++i) b.add_u32le(empty_cell);
    for (const Cell& c : cells)
        b.u32le(patterns_at + ((c.pattern * 64u + c.row) * channels + c.channel) * 4,
                (empty_cell & 0x000FFFFF) | uint32_t(c.command) << 20 | uint32_t(c.param) << 24);
    return b.data;
}

// The early form: A speed (from 0x20 the tempo), C break in decimal, J
// jump, MBx loops and MCx row delays, by the later form's loop rules; a
// jump after a break on its row goes to the first row.
TEST(LiquidTrackerTime, EarlyFormRules) {
    constexpr uint8_t A = 0x0, C = 0x2, J = 0x9, M = 0xC;
    expect_times({
        {"speed A03 from row 32", liquid_no_module({0}, {{0, 32, 1, A, 3}}),
         32 * row + 32 * row / 2},
        {"tempo A96", liquid_no_module({0}, {{0, 0, 1, A, 0x96}}), 6.4},
        {"break C32 to row 32", liquid_no_module({0, 1}, {{0, 0, 0, C, 0x32}}), 33 * row},
        {"jump J00 back loops", liquid_no_module({0, 1}, {{1, 63, 3, J, 0}}), 128 * row, true},
        {"loop MB2 from MB0", liquid_no_module({0}, {{0, 0, 1, M, 0xB0}, {0, 3, 1, M, 0xB2}}),
         72 * row},
        {"row delay MC1", liquid_no_module({0}, {{0, 5, 0, M, 0xC1}}), 65 * row},
        {"a jump after a break goes to the first row",
         liquid_no_module({0, 1}, {{0, 0, 0, C, 0x32}, {0, 0, 1, J, 1}}), 65 * row},
        {"a break after a jump keeps its row",
         liquid_no_module({0, 1}, {{0, 0, 0, J, 1}, {0, 0, 1, C, 0x32}}), 33 * row},
    });
}

// A Real Tracker object: its id, name, version and header, then data.
void rt_object(Bytes& b, const char* id, uint16_t version, const Bytes& header) {
    b.add(id).add_u8(0x20).add_field("object", 32).add_u8(0x1A).add_u16le(version);
    b.add_u16le(uint16_t(header.size())).add(header);
}

// "RTMM" 1.12 of four tracks, patterns of 64 rows as many as the orders
// name. A cell with a command in `second` goes to the second effect column.
std::vector<uint8_t> real_tracker_module(const std::vector<uint8_t>& orders,
                                         const std::vector<Cell>& cells, uint8_t speed = 6,
                                         uint8_t tempo = 125, bool second = false) {
    uint8_t patterns = 0;
    for (uint8_t o : orders) patterns = std::max<uint8_t>(patterns, uint8_t(o + 1));
    Bytes header;
    header.add_field("Real Tracker", 20).add_field("composer", 32).add_u16le(0);
    header.add_u8(channels).add_u8(0).add_u16le(uint16_t(orders.size())).add_u16le(patterns);
    header.add_u8(speed).add_u8(tempo).add_zeros(32).add_u32le(uint32_t(2 * orders.size()));
    header.add_field("original", 32);
    Bytes b;
    rt_object(b, "RTMM", 0x0112, header);
    for (uint8_t o : orders) b.add_u16le(o);
    for (uint8_t p = 0; p < patterns; ++p) {
        Bytes data;
        for (uint8_t r = 0; r < 64; ++r) {
            for (const Cell& c : cells)
                if (c.pattern == p && c.row == r)
                    data.add_u8(second ? 0x61 : 0x19)
                        .add_u8(c.channel)
                        .add_u8(c.command)
                        .add_u8(c.param);
            data.add_u8(0);
        }
        Bytes pattern_header;
        pattern_header.add_u16le(0).add_u8(channels).add_u16le(64).add_u32le(uint32_t(data.size()));
        rt_object(b, "RTND", 0x0112, pattern_header);
        b.add(data);
    }
    return b.data;
}

// Real Tracker: Fasttracker 2's effects in either column, with loops that
// start the next pattern at row 0.
TEST(RealTrackerTime, Rules) {
    expect_times({
        {"header speed 3, tempo 150", real_tracker_module({0}, {}, 3, 150), 3.2},
        {"speed F03 from row 32", real_tracker_module({0}, {{0, 32, 1, 0xF, 3}}),
         32 * row + 32 * row / 2},
        {"tempo F96 in the second column",
         real_tracker_module({0}, {{0, 0, 2, 0xF, 0x96}}, 6, 125, true), 6.4},
        {"break D32 to row 32", real_tracker_module({0, 1}, {{0, 0, 0, 0xD, 0x32}}), 33 * row},
        {"jump B00 back loops", real_tracker_module({0, 1}, {{1, 63, 0, 0xB, 0}}), 128 * row, true},
        {"loop E62 from E60, then the next pattern from row 0",
         real_tracker_module({0, 1}, {{0, 60, 1, 0xE, 0x60}, {0, 63, 1, 0xE, 0x62}}),
         (64 + 8 + 64) * row},
        {"row delay EE1", real_tracker_module({0}, {{0, 5, 0, 0xE, 0xE1}}), 65 * row},
    });
}

// "Funk" of the given form and four channels ("Fk04"); every pattern ends
// on the row of its break list entry (63 unless given).
std::vector<uint8_t> funktracker_module(const std::vector<uint8_t>& orders,
                                        const std::vector<Cell>& cells,
                                        const std::vector<uint8_t>& breaks = {},
                                        const std::string& form = "Fk04", uint8_t info_3 = 0) {
    constexpr size_t patterns_at = 17 + 256 + 128 + 64 * 32;
    uint8_t patterns = 0;
    for (uint8_t o : orders) patterns = std::max<uint8_t>(patterns, uint8_t(o + 1));
    Bytes b;
    b.text(0, "Funk").u8(5, 20 << 1).u8(6, 0x21).u8(7, info_3).text(12, form);
    b.fill(17, 256, 0xFF).bytes(17, orders).fill(273, 128, 63).bytes(273, breaks);
    b.fill(patterns_at, size_t(patterns) * 64 * channels * 3, 0xFF);
    for (const Cell& c : cells) {
        size_t at = patterns_at + ((c.pattern * 64 + c.row) * channels + c.channel) * 3;
        b.u8(at + 1, uint8_t(0xF0 | c.command)).u8(at + 2, c.param);
    }
    return b.u32le(8, uint32_t(b.size())).data;
}

// Funktracker: four fifths of the tempo (125, changed by GOLD's info
// byte), speed 4, the break list, and EFx the only speed effect.
TEST(FunktrackerTime, Rules) {
    constexpr double funk_row = 4 * 2.5 / 100;
    expect_times({
        {"speed 4 at tempo 100", funktracker_module({0}, {}), 64 * funk_row},
        {"the break list ends pattern 0 after row 31", funktracker_module({0, 1}, {}, {31}),
         96 * funk_row},
        {"speed EF8 on row 0", funktracker_module({0}, {{0, 0, 1, 0xE, 0xF8}}), 2 * 64 * funk_row},
        {"EF0 changes nothing", funktracker_module({0}, {{0, 0, 1, 0xE, 0xF0}}), 64 * funk_row},
        {"GOLD: 10 faster", funktracker_module({0}, {}, {}, "F204", 10 << 1), 64 * 4 * 2.5 / 108},
        {"GOLD: 10 slower", funktracker_module({0}, {}, {}, "F204", (0x40 | 10) << 1),
         64 * 4 * 2.5 / 92},
    });
}

// A Megatracker module of four channels: the song record, the sequence,
// patterns of 64 rows whose channel n plays track n + 2 of the pattern
// (track 1 is the empty one), and tracks of one byte per row with an
// effect and parameter where a cell names one.
std::vector<uint8_t> megatracker_module(const std::vector<uint8_t>& orders,
                                        const std::vector<Cell>& cells, uint8_t tempo = 125,
                                        uint8_t speed = 6) {
    uint8_t patterns = 0;
    for (uint8_t o : orders) patterns = std::max<uint8_t>(patterns, uint8_t(o + 1));
    const uint16_t tracks = uint16_t(1 + patterns * channels);
    Bytes b;
    b.text(0, "MGT").u8(3, 0x11).text(4, "\xBDMCS").u16be(8, channels).u16be(10, 1);
    b.u16be(12, uint16_t(orders.size())).u16be(14, patterns).u16be(16, tracks).u16be(18, 0);
    const size_t song_at = 58;
    const size_t sequence_at = song_at + 44 + 2 * channels;
    const size_t patterns_at = sequence_at + 2 * orders.size();
    const size_t table_at = patterns_at + size_t(patterns) * (2 + 2 * channels);
    b.u32be(26, uint32_t(song_at))
        .u32be(30, uint32_t(sequence_at))
        .u32be(38, uint32_t(patterns_at));
    b.u32be(42, uint32_t(table_at));
    b.text(song_at, "timing test").u32be(song_at + 32, uint32_t(sequence_at));
    b.u16be(song_at + 36, uint16_t(orders.size())).u8(song_at + 40, tempo).u8(song_at + 41, speed);
    for (size_t i = 0; i < orders.size(); ++i) b.u16be(sequence_at + 2 * i, orders[i]);
    b.reserve(table_at + 4 * size_t(tracks));
    for (uint8_t p = 0; p < patterns; ++p) {
        size_t record = patterns_at + p * (2 + 2 * channels);
        b.u16be(record, 64);
        for (uint8_t c = 0; c < channels; ++c) {
            uint16_t track = uint16_t(1 + p * channels + c);
            b.u16be(record + 2 + 2 * c, uint16_t(track + 1));
            b.u32be(table_at + 4 * track, uint32_t(b.size()));
            b.add_u16be(64);
            for (uint8_t r = 0; r < 64; ++r) {
                const Cell* found = nullptr;
                for (const Cell& cell : cells)
                    if (cell.pattern == p && cell.row == r && cell.channel == c) found = &cell;
                if (found)
                    b.add_u8(0x60).add_u8(found->command).add_u8(found->param);
                else
                    b.add_u8(0);
            }
        }
    }
    return b.data;
}

// Megatracker: tempo and speed from the song record, Protracker's effects
// below 0x10 and 0x1E the row delay.
TEST(MegatrackerTime, Rules) {
    expect_times({
        {"song tempo 150, speed 3", megatracker_module({0}, {}, 150, 3), 3.2},
        {"speed F03 from row 32", megatracker_module({0}, {{0, 32, 1, 0xF, 3}}),
         32 * row + 32 * row / 2},
        {"break D32 to row 32", megatracker_module({0, 1}, {{0, 0, 3, 0xD, 0x32}}), 33 * row},
        {"jump B00 back loops", megatracker_module({0, 1}, {{1, 63, 0, 0xB, 0}}), 128 * row, true},
        {"row delay 1E1", megatracker_module({0}, {{0, 5, 2, 0x1E, 1}}), 65 * row},
        {"E62 loops from E60",
         megatracker_module({0}, {{0, 0, 1, 0xE, 0x60}, {0, 3, 1, 0xE, 0x62}}), (12 + 60) * row},
    });
}

// Quadra Composer: pattern records numbered `numbers` with `rows`, stored
// in that order in "PATT"; the orders name the numbers.
std::vector<uint8_t> quadra_composer_module(const std::vector<uint8_t>& orders,
                                            const std::vector<uint8_t>& numbers,
                                            const std::vector<uint8_t>& rows,
                                            const std::vector<Cell>& cells, uint8_t tempo = 125) {
    Bytes emic;
    emic.add_u16be(1).add_field("timing test", 20).add_field("composer", 20).add_u8(tempo);
    emic.add_u8(0).add_u8(0).add_u8(uint8_t(numbers.size()));
    for (size_t i = 0; i < numbers.size(); ++i)
        emic.add_u8(numbers[i]).add_u8(uint8_t(rows[i] - 1)).add_zeros(24);
    emic.add_u8(uint8_t(orders.size())).add(orders).align(2);
    Bytes patt;
    std::vector<size_t> starts;
    for (uint8_t r : rows) {
        starts.push_back(patt.size());
        patt.add_zeros(size_t(r) * channels * 4);
    }
    for (const Cell& c : cells)
        patt.u8(starts[c.pattern] + (c.row * channels + c.channel) * 4 + 2, c.command)
            .u8(starts[c.pattern] + (c.row * channels + c.channel) * 4 + 3, c.param);
    Bytes b;
    b.add("FORM").add_u32be(0).add("EMOD").add_chunk("EMIC", emic, ByteOrder::big);
    b.add_chunk("PATT", patt, ByteOrder::big);
    return b.u32be(4, uint32_t(b.size() - 8)).data;
}

// Quadra Composer: the tempo from "EMIC", the orders by record number,
// each record's row count, and Protracker's effects.
TEST(QuadraComposerTime, Rules) {
    expect_times({
        {"tempo 150", quadra_composer_module({0}, {0}, {64}, {}, 150), 6.4},
        {"orders name record numbers, each its rows",
         quadra_composer_module({3, 7, 3}, {7, 3}, {32, 64}, {}), (64 + 32 + 64) * row},
        {"speed F03 from row 32", quadra_composer_module({0}, {0}, {64}, {{0, 32, 1, 0xF, 3}}),
         32 * row + 32 * row / 2},
        {"break D32 to row 32",
         quadra_composer_module({0, 1}, {0, 1}, {64, 64}, {{0, 0, 0, 0xD, 0x32}}), 33 * row},
        {"row delay EE1", quadra_composer_module({0}, {0}, {64}, {{0, 5, 0, 0xE, 0xE1}}), 65 * row},
    });
}

// "MUSX" of four channels: patterns of the given rows, stored in order,
// the sequence naming them.
std::vector<uint8_t> archimedes_module(const std::vector<uint8_t>& orders,
                                       const std::vector<uint8_t>& rows,
                                       const std::vector<Cell>& cells) {
    auto value = [](uint32_t v) { return Bytes().add_u32le(v); };
    Bytes lengths(64);
    Bytes sequence(128);
    lengths.bytes(0, rows);
    sequence.bytes(0, orders);
    Bytes b;
    b.add("MUSX").add_u32le(0).add_chunk("MNAM", Bytes(32).text(0, "timing test"));
    b.add_chunk("MVOX", value(channels)).add_chunk("MLEN", value(uint32_t(orders.size())));
    b.add_chunk("PNUM", value(uint32_t(rows.size()))).add_chunk("PLEN", lengths);
    b.add_chunk("SEQU", sequence);
    for (size_t p = 0; p < rows.size(); ++p) {
        Bytes patt(size_t(rows[p]) * channels * 4);
        for (const Cell& c : cells)
            if (c.pattern == p)
                patt.u8((c.row * channels + c.channel) * 4, c.param)
                    .u8((c.row * channels + c.channel) * 4 + 1, c.command);
        b.add_chunk("PATT", patt);
    }
    return b.u32le(4, uint32_t(b.size() - 8)).data;
}

// Archimedes Tracker: each pattern's rows, 0B break in decimal, 13 jump,
// 1C speed (tempo from 0x20).
TEST(ArchimedesTrackerTime, Rules) {
    expect_times({
        {"patterns of 64 and 32 rows", archimedes_module({0, 1}, {64, 32}, {}), 96 * row},
        {"speed 1C03 from row 32", archimedes_module({0}, {64}, {{0, 32, 1, 0x1C, 3}}),
         32 * row + 32 * row / 2},
        {"tempo 1C96", archimedes_module({0}, {64}, {{0, 0, 1, 0x1C, 0x96}}), 6.4},
        {"break 0B32 to row 32", archimedes_module({0, 1}, {64, 64}, {{0, 0, 0, 0x0B, 0x32}}),
         33 * row},
        {"jump 1300 back loops", archimedes_module({0, 1}, {64, 64}, {{1, 63, 0, 0x13, 0}}),
         128 * row, true},
    });
}

// Every prefix of each crafted file examines and times without fault.
TEST(LibxmpTrackersTime, EveryPrefix) {
    for (const std::vector<uint8_t>& file :
         {liquid_module({0, 1}, {liquid_tracks({{0, 5, 0, 'M', 0xE1}}, 0), {}}),
          real_tracker_module({0, 1}, {{0, 0, 0, 0xD, 0x32}}),
          funktracker_module({0}, {{0, 0, 1, 0xE, 0xF8}}),
          megatracker_module({0, 1}, {{0, 0, 3, 0xD, 0x32}}),
          quadra_composer_module({0}, {0}, {64}, {{0, 5, 0, 0xE, 0xE1}}),
          archimedes_module({0, 1}, {64, 32}, {{0, 0, 0, 0x0B, 0x32}}),
          liquid_no_module({0, 1}, {{0, 3, 1, 0xC, 0xB1}})}) {
        for (size_t n : prefix_lengths(file.size())) {
            std::vector<uint8_t> prefix(file.begin(), file.begin() + long(n));
            examine_bytes(prefix);
            time_of(prefix);
        }
    }
}

} // namespace
} // namespace sondrix::test
