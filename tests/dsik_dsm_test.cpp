#include "tests/format_record_fixtures.h"
#include "tests/handler_fixtures.h"

namespace sondrix::test {
namespace {

// A SONG chunk of `orders`, then the patterns (packed rows) and the
// samples, in the order given, RIFF-headed or beginning "DSMF".
Bytes dsm(const std::vector<uint8_t>& orders, const std::vector<std::vector<uint8_t>>& patterns,
          const std::vector<std::string>& samples, bool riff = true) {
    ChunkFile f(riff ? "RIFF" : "DSMF", riff ? 8 : 12, false);
    f.bytes.text(riff ? 8 : 12, "DSMF");
    Bytes song(192);
    song.text(0, "dsik song").u16le(34, 0).u16le(36, uint16_t(orders.size()));
    song.u16le(38, uint16_t(samples.size())).u16le(40, uint16_t(patterns.size()));
    song.u16le(42, 5).u8(46, 3).u8(47, 250);
    for (size_t i = 0; i < orders.size(); ++i) song.u8(64 + i, orders[i]);
    f.chunk("SONG", song.data);
    for (size_t i = 0; i < std::max(patterns.size(), samples.size()); ++i) {
        if (i < patterns.size()) {
            Bytes p;
            p.add_u16le(uint16_t(patterns[i].size() + 2)).add(patterns[i]);
            f.chunk("PATT", p.data);
        }
        if (i < samples.size()) {
            Bytes s(64);
            s.text(0, "FILE.WAV").text(36, samples[i]);
            f.chunk("INST", s.data);
        }
    }
    f.bytes.u32le(4, uint32_t(f.bytes.size() - 8));
    return f.bytes;
}

TEST(DsikDsm, ChunksGiveTheSongAndTheSamplesInTheirOrder) {
    for (bool riff : {true, false}) {
        SCOPED_TRACE(riff);
        Bytes b = dsm({0, 254, 0}, {std::vector<uint8_t>(64, 0)}, {"organ", "", "drum"}, riff);
        RecordExamined e = examine_with(all_formats(), b.data);
        expect_sane(e, b.data);
        EXPECT_EQ(e.format, &format_of(Kind::dsik_dsm));
        EXPECT_STREQ(e.info->song_name, "dsik song");
        EXPECT_EQ(e.descriptor().channel_count, 5);
        EXPECT_STREQ(e.info->song_length_text, "2 Patterns"); // the marker plays nothing
        EXPECT_EQ(e.left(0), "  1  organ");
        EXPECT_EQ(e.right(0), "  3  drum");
        examine_every_prefix(b.data);
    }
    Bytes wave = dsm({0}, {}, {});
    wave.text(8, "WAVE");
    EXPECT_NE(examine_with(all_formats(), wave.data).format, &format_of(Kind::dsik_dsm));
}

TEST(DsikDsm, ProtrackerTiming) {
    // Rows of 0.03 s; F06 on row 1 of channel 2 (with note, sample and
    // volume before it); D02 on row 3 goes to row 2 of the second order,
    // whose row 3 breaks again: the song ends.
    std::vector<uint8_t> rows = {0, 0xF2, 1, 1, 64, 0xF, 6, 0, 0, 0x13, 0xD, 0x02, 0};
    rows.resize(rows.size() + 60, 0);
    Bytes b = dsm({0, 0}, {rows}, {"s"});
    RecordExamined e = examine_with(format_of(Kind::dsik_dsm), b.data);
    ASSERT_TRUE(e.time && e.time->available());
    EXPECT_NEAR(e.time->seconds, 0.03 + 3 * 0.06 + 2 * 0.06, 1e-9);
}

} // namespace
} // namespace sondrix::test
