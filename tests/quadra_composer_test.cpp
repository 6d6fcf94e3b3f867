#include "tests/handler_fixtures.h"

namespace sondrix::test {
namespace {

// FORM EMOD with an "EMIC" chunk after another chunk: the version, the
// song name and composer, the tempo, the instrument records, a pad byte,
// the pattern records and the order list.
Bytes quadra_composer(const std::vector<std::string>& instruments, uint8_t length) {
    Bytes emic;
    emic.add_u16be(1).add_field("Quadra song", 20).add_field("composer", 20).add_u8(125);
    emic.add_u8(static_cast<uint8_t>(instruments.size()));
    for (size_t i = 0; i < instruments.size(); ++i)
        emic.add_u8(static_cast<uint8_t>(i + 1))
            .add_u8(64)
            .add_u16be(0)
            .add_field(instruments[i], 20)
            .add_zeros(10);
    emic.add_u8(0).add_u8(1).add_u8(0).add_u8(63).add_zeros(24).add_u8(length).add_zeros(length);
    Bytes b;
    b.add("FORM").add_u32be(0).add("EMOD").add_chunk("ANNO", "a note", ByteOrder::big);
    b.add_chunk("EMIC", emic, ByteOrder::big);
    return b.u32be(4, static_cast<uint32_t>(b.size() - 8));
}

TEST(QuadraComposer, TheEmicChunkWherever) {
    Bytes b = quadra_composer({"bass", "snare"}, 7);
    auto e = examine_bytes(b.data);
    expect_sane_record(*e, Kind::quadra_composer, &b.data);
    EXPECT_STREQ(e->info.song_name, "Quadra song");
    EXPECT_EQ(e->info.current_descriptor.channel_count, 4);
    EXPECT_STREQ(e->info.song_length_text, "7 Patterns");
    EXPECT_EQ(left_cell(*e, 0), "  1  bass");
    EXPECT_EQ(right_cell(*e, 0), "  2  snare");
    examine_prefixes(b.data);
}

} // namespace
} // namespace sondrix::test
