/*
 * Builds small Liquid Tracker modules in memory and checks what examining them yields. One builder
 * writes the later layout with either of its two headers, the other writes the early "NO" layout.
 * The tests pass the bytes to examine_bytes or facts_of and compare the kind, names, counts, speed
 * and tempo; the early form is also altered until it must no longer be recognised.
 */
#include "tests/handler_fixtures.h"

namespace sondrix::test {
namespace {

// "Liquid Module:" with its header length, two patterns and the given
// instruments, "????" for an empty slot; version 0.00 keeps the header
// length where later versions keep the song length.
Bytes liquid(bool version_0, const std::vector<std::string>& instruments) {
    Bytes b;
    b.text(0, "Liquid Module:").text(14, "Liquid song").text(44, "author").u8(64, 0x1A);
    b.text(65, "LiquidTracker 1.50").u16le(85, version_0 ? 0x0000 : 0x0100);
    b.u16le(87, 6).u16le(89, 125).u16le(95, 6).u16le(101, 2);
    b.u16le(103, static_cast<uint16_t>(instruments.size()));
    constexpr uint16_t header_size = 109 + 3 + 64 + 64 + 256;
    if (version_0) {
        b.u16le(105, header_size);
        // This header has no field for the song length, so the 2 the test expects has to come from
        // this list at byte 240: orders 0 and 1, then 0xFF in the other 254 entries.
        b.fill(109 + 3 + 128, 256, 0xFF).u8(109 + 3 + 128, 0).u8(109 + 3 + 129, 1);
    } else {
        b.u16le(105, 2).u16le(107, header_size);
    }
    b.reserve(header_size);
    // Each pattern has 64 rows but only one byte of packed data, the end mark 0xC0, hence the size
    // of 1.
    for (int p = 0; p < 2; ++p)
        b.add("LP").add_zeros(2).add_zeros(30).add_u16le(64).add_u32le(1).add_u32le(0).add_u8(0xC0);
    for (const std::string& name : instruments) {
        if (name == "????") {
            b.add("????");
            continue;
        }
        size_t at = b.size();
        b.add("LDSS").add_u16le(0x0101).add_field(name, 30).reserve(at + 0x90);
        // The 10 and the 0x90 match the ten bytes added here and the length of the record before
        // them, so change them together.
        b.u32le(at + 77, 10).u16le(at + 105, 0x90).add_zeros(10);
    }
    return b;
}

Bytes liquid_no(uint8_t channels) {
    Bytes b;
    // The explicit length 4 keeps the two zero bytes, which a string made from the bare literal
    // would lose.
    b.text(0, std::string("NO\0\0", 4)).u8(4, 7).text(5, "NO song").u8(34, 2).u8(36, channels);
    b.fill(43, 256, 0xFF).u8(43, 0).u8(44, 1).u8(45, 1);
    b.u8(299, 4).text(300, "Kick").u8(299 + 46 * 2, 5).text(300 + 46 * 2, "Snare");
    return b.reserve(299 + 63 * 46 + 2 * 64 * channels * 4);
}

TEST(LiquidTracker, BothHeadersAndTheInstrumentRecords) {
    for (bool version_0 : {false, true}) {
        SCOPED_TRACE(version_0 ? "0.00" : "1.00");
        Bytes b = liquid(version_0, {"Strings", "????", "Bass"});
        auto e = examine_bytes(b.data);
        expect_sane_record(*e, Kind::liquid_tracker, &b.data);
        EXPECT_STREQ(e->info.song_name, "Liquid song");
        EXPECT_EQ(e->info.current_descriptor.channel_count, 6);
        EXPECT_STREQ(e->info.song_length_text, "2 Patterns");
        EXPECT_EQ(e->info.names.name_count(), 3);
        // Names run down the left column first, so with three slots the third heads the right
        // column. The empty slot still uses up number 2.
        EXPECT_EQ(left_cell(*e, 0), "  1  Strings");
        EXPECT_EQ(right_cell(*e, 0), "  3  Bass");
        examine_prefixes(b.data);
    }
}

TEST(LiquidTracker, FactsFromTheHeader) {
    ModuleFacts f = facts_of(liquid(false, {"Strings", "????", "Bass"}).data);
    EXPECT_EQ(f.tracker, "LiquidTracker 1.50");
    EXPECT_EQ(f.format_version, "1.00");
    EXPECT_EQ(f.patterns, 2);
    EXPECT_EQ(f.orders, 2);
    EXPECT_EQ(f.initial_speed, 6);
    EXPECT_EQ(f.initial_tempo, 125);
    EXPECT_EQ(facts_of(liquid_no(4).data).tracker, "Liquid Tracker");
}

TEST(LiquidTracker, TheEarlyForm) {
    Bytes b = liquid_no(4);
    auto e = examine_bytes(b.data);
    expect_sane_record(*e, Kind::liquid_tracker_no, &b.data);
    EXPECT_STREQ(e->info.song_name, "NO song");
    EXPECT_EQ(e->info.current_descriptor.channel_count, 4);
    // The count is that of the orders 0, 1, 1, not of the two stored patterns.
    EXPECT_STREQ(e->info.song_length_text, "3 Patterns");
    EXPECT_EQ(left_cell(*e, 0), "  1  Kick");
    EXPECT_EQ(left_cell(*e, 2), "  3  Snare");
    examine_prefixes(b.data);
    // The mark alone is not enough: the channel count must be 1 to 16 and
    // the name free of zero bytes.
    EXPECT_NE(examine_bytes(liquid_no(0).data)->kind, Kind::liquid_tracker_no);
    EXPECT_NE(examine_bytes(liquid_no(17).data)->kind, Kind::liquid_tracker_no);
    Bytes zero_in_name = liquid_no(4);
    // The name starts at byte 5 and is seven long, so byte 7 lies inside it.
    zero_in_name.u8(7, 0);
    EXPECT_NE(examine_bytes(zero_in_name.data)->kind, Kind::liquid_tracker_no);
}

} // namespace
} // namespace sondrix::test
