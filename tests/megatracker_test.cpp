#include "tests/handler_fixtures.h"

namespace sondrix::test {
namespace {

// The header's counts and pointers, the song record, then the instrument
// records of 80 bytes.
Bytes megatracker(uint16_t instruments) {
    Bytes b;
    b.text(0, "MGT").u8(3, 0x11).text(4, "\xBDMCS").u16be(8, 12).u16be(10, 1).u16be(12, 5);
    b.u16be(18, instruments);
    constexpr uint32_t song = 100, sequence = 180, records = 200;
    b.u32be(26, song).u32be(30, sequence).u32be(34, records);
    b.text(song, "Falcon song").u32be(song + 32, sequence).u16be(song + 36, 5);
    b.text(records, "Lead").text(records + 80, "Bass");
    return b.reserve(records + 80 * instruments);
}

TEST(Megatracker, SongRecordAndInstruments) {
    Bytes b = megatracker(2);
    auto e = examine_bytes(b.data);
    expect_sane_record(*e, Kind::megatracker, &b.data);
    EXPECT_STREQ(e->info.song_name, "Falcon song");
    EXPECT_EQ(e->info.current_descriptor.channel_count, 12);
    EXPECT_STREQ(e->info.song_length_text, "5 Patterns");
    EXPECT_EQ(left_cell(*e, 0), "  1  Lead");
    EXPECT_EQ(right_cell(*e, 0), "  2  Bass");
    examine_prefixes(b.data);
    ModuleFacts f = facts_of(b.data);
    EXPECT_EQ(f.tracker, "Megatracker 1.1");
    EXPECT_EQ(f.orders, 5);
    // More instruments than the format keeps are not listed.
    EXPECT_EQ(examine_bytes(megatracker(1000).data)->info.names.name_count(), 64);
}

} // namespace
} // namespace sondrix::test
