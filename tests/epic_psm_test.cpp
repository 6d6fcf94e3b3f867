#include "tests/format_record_fixtures.h"
#include "tests/handler_fixtures.h"

namespace sondrix::test {
namespace {

// One row entry with an effect on a channel.
struct PsmEffect {
    uint16_t row;
    uint8_t channel;
    uint8_t command;
    uint8_t param;
};

// A pattern chunk's data: its length, name, rows, then each row behind its size.
ByteImage pattern(const std::string& name, uint16_t rows, const std::vector<PsmEffect>& effects) {
    ByteImage body;
    body.add(name).add_u16le(rows);
    for (uint16_t r = 0; r < rows; ++r) {
        ByteImage row;
        for (const PsmEffect& e : effects)
            if (e.row == r)
                row.add_u8(0x90).add_u8(e.channel).add_u8(0x31).add_u8(e.command).add_u8(e.param);
        body.add_u16le(uint16_t(row.size() + 2)).add(row);
    }
    ByteImage chunk;
    chunk.add_u32le(uint32_t(body.size() + 4)).add(body);
    return chunk;
}

ByteImage sample(uint16_t number, const std::string& name, bool sinaria) {
    ByteImage s(96);
    size_t at = sinaria ? 17 : 13;
    s.text(at, name).u16le(at + 39, number);
    return s;
}

// The play list: speed, tempo, the patterns named, a jump back to the
// second of them.
Bytes psm(const std::string& title, const std::vector<std::string>& orders,
          const std::vector<ByteImage>& patterns, const std::vector<ByteImage>& samples) {
    ChunkFile f("PSM ", 8, false);
    f.bytes.text(8, "FILE");
    f.chunk("TITL", title).chunk("SDFT", "MAINSONG");
    ByteImage list;
    list.add_u16le(0).add_u8(0x07).add_u8(3).add_u8(0x08).add_u8(250);
    for (const std::string& o : orders) list.add_u8(0x01).add(o);
    list.add_u8(0x04).add_u16le(3).add_u8(0x00);
    ByteImage song;
    song.add_field("MAINSONG", 9, ' ')
        .add_u8(1)
        .add_u8(6)
        .add_chunk("OPLH", list, ByteOrder::little);
    f.chunk("SONG", song.data);
    for (const ByteImage& p : patterns) f.chunk("PBOD", p.data);
    for (const ByteImage& s : samples) f.chunk("DSMP", s.data);
    f.bytes.u32le(4, uint32_t(f.bytes.size() - 12));
    return f.bytes;
}

TEST(EpicPsm, ChunksGiveNameChannelsOrdersAndSamples) {
    Bytes b = psm(std::string("\0\0Pinball Fantasy", 17), {"P0  ", "P1  ", "P0  "},
                  {pattern("P0  ", 8, {}), pattern("P1  ", 8, {})},
                  {sample(0, "flipper", false), sample(2, "bumper", false)});
    RecordExamined e = examine_with(all_formats(), b.data);
    expect_sane(e, b.data);
    EXPECT_EQ(e.format, &format_of(Kind::epic_psm));
    EXPECT_STREQ(e.info->song_name, "Pinball Fantasy");
    EXPECT_EQ(e.descriptor().channel_count, 6);
    EXPECT_STREQ(e.info->song_length_text, "3 Patterns");
    EXPECT_EQ(e.left(0), "  1  flipper");
    EXPECT_EQ(e.left(1), "  2  ");
    EXPECT_EQ(e.right(0), "  3  bumper");
    examine_every_prefix(b.data);
}

TEST(EpicPsm, SinariaNamesPatternsAndSamplesItsOwnWay) {
    Bytes b = psm("Sinaria", {"PATT0   "}, {pattern("PATT0   ", 4, {})}, {sample(0, "harp", true)});
    RecordExamined e = examine_with(all_formats(), b.data);
    EXPECT_EQ(e.format, &format_of(Kind::epic_psm));
    EXPECT_EQ(e.left(0), "  1  harp");
}

TEST(EpicPsm, TimingEffects) {
    // Speed 3 and tempo 250 from the play list: rows of 0.03 s. P0: speed
    // 6 (3D) on row 2, pattern delay of 2 rows (36) on row 3, break (34)
    // on row 5; P1 loops rows 0 to 1 once more (35); the jump item goes
    // back to the second order, where the walk finds a loop.
    Bytes b = psm("t", {"P0  ", "P1  "},
                  {pattern("P0  ", 16, {{2, 0, 0x3D, 6}, {3, 1, 0x36, 2}, {5, 0, 0x34, 9}}),
                   pattern("P1  ", 4, {{0, 0, 0x35, 0}, {1, 0, 0x35, 1}})},
                  {});
    RecordExamined e = examine_with(format_of(Kind::epic_psm), b.data);
    ASSERT_TRUE(e.time && e.time->available());
    // P0: rows 0, 1 at 0.03; rows 2, 4, 5 at 0.06; row 3 three times 0.06.
    // P1: rows 0, 1, 0, 1, 2, 3 at 0.06.
    EXPECT_NEAR(e.time->seconds, 2 * 0.03 + 3 * 0.06 + 3 * 0.06 + 6 * 0.06, 1e-9);
    EXPECT_TRUE(e.time->loops);
}

} // namespace
} // namespace sondrix::test
