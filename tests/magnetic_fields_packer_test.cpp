/*
 * Builds small four-channel packed modules in memory and checks what the examiner reads from them.
 * One builder writes the header, the orders, a table of track offsets and the tracks, and the
 * tests start from its output. They check the record, spoil one header byte per case so that no
 * kind is found, and compare playing times.
 */
#include "tests/handler_fixtures.h"
#include "tests/song_fixtures.h"

namespace sondrix::test {
namespace {

// One sample, `patterns` patterns played in order; every track holds the
// three index levels (row r's cell is cell r) and 64 cells, the given
// effects in them.
Bytes magnetic_fields_packer(uint8_t patterns, const std::vector<Cell>& cells = {}) {
    Bytes b;
    b.u16be(0, 8).u8(3, 64).u16be(6, 1).u8(248, patterns).u8(249, 0x7F);
    for (uint8_t i = 0; i < patterns; ++i) b.u8(250 + i, i);
    b.u16be(378, patterns).u16be(380, patterns);
    const size_t table = 382;
    const size_t tracks = table + size_t(patterns) * 8;
    // Indexes: blocks at 4, 8, 12, 16; each block's four groups at 20 + 4n;
    // each group's rows then name cells 2 + 2 * (row), past the indexes.
    constexpr size_t track_size = 84 + 64 * 4;
    b.reserve(tracks + size_t(patterns) * 4 * track_size);
    for (uint8_t p = 0; p < patterns; ++p)
        for (uint8_t c = 0; c < 4; ++c) {
            size_t at = tracks + (size_t(p) * 4 + c) * track_size;
            // Offsets count from the first track and have 16 bits. With 340 bytes a track, pattern
            // 1, channel 2 gets 6 * 340 = 2040; more than 48 patterns would overflow.
            b.u16be(table + (size_t(p) * 4 + c) * 2, uint16_t(at - tracks));
            for (uint8_t k = 0; k < 4; ++k) {
                b.u8(at + k, uint8_t(4 + 4 * k));
                for (uint8_t x = 0; x < 4; ++x) {
                    b.u8(at + 4 + 4 * k + x, uint8_t(20 + 16 * k + 4 * x));
                    // A row's byte is half its cell's offset, since the whole would not fit: row
                    // 63 stores 42 + 126 = 168, and 2 * 168 = 336 = 84 + 63 * 4.
                    for (uint8_t y = 0; y < 4; ++y)
                        b.u8(at + 20 + 16 * k + 4 * x + y, uint8_t(42 + 2 * (16 * k + 4 * x + y)));
                }
            }
            for (const Cell& cell : cells)
                if (cell.pattern == p && cell.channel == c)
                    b.u8(at + 84 + cell.row * 4 + 2, cell.command)
                        .u8(at + 84 + cell.row * 4 + 3, cell.param);
        }
    return b;
}

TEST(MagneticFieldsPacker, HeaderAndNoNames) {
    Bytes b = magnetic_fields_packer(3);
    auto e = examine_bytes(b.data);
    expect_sane_record(*e, Kind::magnetic_fields_packer, &b.data);
    EXPECT_EQ(e->info.current_descriptor.channel_count, 4);
    EXPECT_STREQ(e->info.song_length_text, "3 Patterns");
    EXPECT_EQ(e->info.names.name_count(), 0);
    examine_prefixes(b.data);
}

TEST(MagneticFieldsPacker, TablesThatDoNotHoldTogether) {
    struct Case {
        const char* rule;
        size_t at;
        uint8_t value;
    } cases[] = {
        {"a finetune past 15", 2, 0x10},     {"a volume past 64", 3, 65},
        {"a sample without a loop", 7, 0},   {"no restart mark", 249, 0},
        {"table sizes that differ", 381, 7},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rule);
        Bytes b = magnetic_fields_packer(2);
        // Offset 381 is the low byte of the second table size, so 7 there contradicts the 2 at
        // 378.
        b.u8(c.at, c.value);
        EXPECT_FALSE(examine_bytes(b.data)->kind);
    }
}

// Protracker's effects, through the tracks' indexes.
TEST(MagneticFieldsPacker, PlayingTime) {
    constexpr double row = 0.12;
    // A row is 6 ticks of 0.02 s. Speed 3 halves rows 32 to 63, giving 5.76 s; the break plays row
    // 0, then rows 32 to 63 of the next pattern, 33 rows.
    expect_times({
        {"two patterns", magnetic_fields_packer(2).data, 128 * row},
        {"speed F03 from row 32", magnetic_fields_packer(1, {{0, 32, 1, 0xF, 3}}).data,
         32 * row + 32 * row / 2},
        {"break D32 on channel 3 to row 32", magnetic_fields_packer(2, {{0, 0, 3, 0xD, 0x32}}).data,
         33 * row},
    });
}

} // namespace
} // namespace sondrix::test
