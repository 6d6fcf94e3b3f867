#include "tests/handler_fixtures.h"

namespace sondrix::test {
namespace {

// "MED\x02": the unused first record, names of 40-byte records, the
// tables, the pattern count, the orders and the song length.
Bytes med2(const std::vector<std::string>& names, uint16_t length) {
    Bytes b;
    b.text(0, "MED\x02");
    for (size_t i = 0; i < names.size(); ++i) b.text(44 + 40 * i, names[i]);
    return b.u16be(1444, 1).u16be(1546, length).u16be(1548, 33).reserve(1600);
}

// "MED\x03": zero-ended names (a name of 40 bytes has no zero), the
// three masked tables (one volume, one
// loop start and one length set), the pattern count and the song length.
Bytes med3(const std::vector<std::string>& names, uint16_t length) {
    Bytes b;
    b.add("MED\x03");
    for (int i = 0; i < 32; ++i) {
        std::string name = i < int(names.size()) ? names[i] : "";
        b.add(name);
        if (name.size() < 40) b.add_u8(0);
    }
    b.add_u32be(0x80000000).add_u8(64).add_u32be(0x40000000).add_u16be(0);
    b.add_u32be(0x40000000).add_u16be(1).add_u16be(1).add_u16be(length).add_zeros(length);
    return b.add_u16be(6).add_zeros(64);
}

// "MED\x04": a mask of two bytes naming instruments 1, 3 and 9, their
// records (the first with every field, the others with none), the
// pattern count and song length, the orders, the timing block, and two
// patterns of 4 and 6 channels.
Bytes med4() {
    Bytes b;
    b.add("MED\x04").add_u8(0xC0).add_u8(0xA0).add_u8(0x80);
    b.add_u8(0x00).add_pascal("Analog").add_u16be(0).add_u16be(0).add_u8(0).add_u8(0);
    b.add_u8(64).add_u8(0);
    b.add_u8(0x7F).add_pascal("Tom").add_u8(0x7F).add_pascal("Ninth");
    b.add_u16be(2).add_u16be(3).add_u8(0).add_u8(1).add_u8(0).add_zeros(43);
    // A pattern's control block of `size` bytes counts its first four.
    b.add_u8(4).add_u8(4).add_u8(63).add_u16be(2).add_zeros(2);
    b.add_u8(4).add_u8(6).add_u8(63).add_u16be(0);
    return b;
}

TEST(MedEarly, BothLayoutsNamesAndSongLength) {
    Bytes two = med2({"PanFlute", "Bass"}, 3);
    auto e = examine_bytes(two.data);
    expect_sane_record(*e, Kind::med2, &two.data);
    EXPECT_EQ(e->info.current_descriptor.channel_count, 4);
    EXPECT_STREQ(e->info.song_length_text, "3 Patterns");
    EXPECT_EQ(left_cell(*e, 0), "  1  PanFlute");
    EXPECT_EQ(left_cell(*e, 1), "  2  Bass");
    examine_prefixes(two.data);

    Bytes three = med3({"", "snare", "forty bytes of a name and no zero behind"}, 5);
    e = examine_bytes(three.data);
    expect_sane_record(*e, Kind::med3, &three.data);
    EXPECT_STREQ(e->info.song_length_text, "5 Patterns");
    EXPECT_EQ(left_cell(*e, 1), "  2  snare");
    EXPECT_EQ(left_cell(*e, 2),
              "  3  " + std::string("forty bytes of a name and no zero behind", 32));
    examine_prefixes(three.data);

    Bytes four = med4();
    e = examine_bytes(four.data);
    expect_sane_record(*e, Kind::med4, &four.data);
    EXPECT_EQ(e->info.current_descriptor.channel_count, 6);
    EXPECT_STREQ(e->info.song_length_text, "3 Patterns");
    EXPECT_EQ(left_cell(*e, 0), "  1  Analog");
    EXPECT_EQ(left_cell(*e, 2), "  3  Tom");
    EXPECT_EQ(right_cell(*e, 3).substr(0, 10), "  9  Ninth");
    examine_prefixes(four.data);
}

} // namespace
} // namespace sondrix::test
