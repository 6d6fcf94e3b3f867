#include "tests/handler_fixtures.h"

namespace sondrix::test {
namespace {

// "AmBk" of type 3 with its three sections: the instrument records, one
// song whose first playlist holds `length` entries before `end`, and no
// patterns.
Bytes amos_music_bank(const std::vector<std::string>& instruments, uint16_t length,
                      uint16_t end = 0xFFFE, uint16_t type = 3) {
    Bytes sections;
    sections.add_u16be(uint16_t(instruments.size()));
    for (const std::string& name : instruments) sections.add_zeros(16).add_field(name, 16);
    const uint32_t songs = uint32_t(sections.size());
    sections.add_u16be(1).add_u32be(6);
    const uint16_t playlist = 28;
    for (int c = 0; c < 4; ++c) sections.add_u16be(playlist);
    sections.add_u16be(17).add_u16be(0).add_field("Bank song", 16);
    for (uint16_t i = 0; i < length; ++i) sections.add_u16be(i % 3);
    sections.add_u16be(end);
    const uint32_t patterns = uint32_t(sections.size());
    sections.add_u16be(0);
    Bytes b;
    b.add("AmBk").add_u16be(type).add_u16be(0).add_u32be(0).add("Music   ");
    b.add_u32be(12).add_u32be(12 + songs).add_u32be(12 + patterns).add(sections);
    return b;
}

TEST(AmosMusicBank, SectionsSongAndInstruments) {
    Bytes b = amos_music_bank({"st-00:piano", "st-00:bass"}, 5);
    auto e = examine_bytes(b.data);
    expect_sane_record(*e, Kind::amos_music_bank, &b.data);
    EXPECT_STREQ(e->info.song_name, "Bank song");
    EXPECT_EQ(e->info.current_descriptor.channel_count, 4);
    EXPECT_STREQ(e->info.song_length_text, "5 Patterns");
    EXPECT_EQ(left_cell(*e, 0), "  1  st-00:piano");
    EXPECT_EQ(right_cell(*e, 0), "  2  st-00:bass");
    examine_prefixes(b.data);
    // 0xFFFF ends a playlist too.
    EXPECT_STREQ(examine_bytes(amos_music_bank({}, 3, 0xFFFF).data)->info.song_length_text,
                 "3 Patterns");
    // Another type of bank is no music.
    EXPECT_FALSE(examine_bytes(amos_music_bank({}, 3, 0xFFFE, 2).data)->kind);
}

} // namespace
} // namespace sondrix::test
