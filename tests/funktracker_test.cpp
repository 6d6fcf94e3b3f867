/*
 * Builds a Funktracker file in memory and checks the channels, names and tracker read from it, and
 * that a wrong year, hardware byte or stored size keeps it from being taken as one.
 */
#include "tests/handler_fixtures.h"

namespace sondrix::test {
namespace {

Bytes funktracker(const std::string& form, uint8_t year) {
    Bytes b;
    b.text(0, "Funk").u8(5, static_cast<uint8_t>(year << 1)).u8(6, 0x21).text(12, form);
    // Three orders, 0, 1 and 0, with 0xFF in the rest of the table, give the "3 Patterns" expected
    // below although two patterns are stored.
    b.fill(17, 256, 0xFF).u8(17, 0).u8(18, 1).u8(19, 0);
    b.text(401, "bass drum").text(401 + 32, "hat");
    b.reserve(401 + 64 * 32 + 2 * 64 * 8 * 3);
    // The size goes in last, once the file has its full length, because detection compares the
    // two.
    return b.u32le(8, static_cast<uint32_t>(b.size()));
}

TEST(Funktracker, FormsChannelsAndNames) {
    struct Case {
        std::string form;
        int channels;
    } cases[] = {{"F2", 8}, {"F212", 12}, {"Fk04", 4}, {"Fv16", 16}, {"Fx16", 8}};
    // The digits give the channels for F2, Fk and Fv; a bare "F2" and "Fx16" both have 8.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.form);
        Bytes b = funktracker(c.form, 15);
        auto e = examine_bytes(b.data);
        expect_sane_record(*e, Kind::funktracker);
        EXPECT_EQ(e->info.current_descriptor.channel_count, c.channels);
        EXPECT_STREQ(e->info.song_length_text, "3 Patterns");
        EXPECT_EQ(left_cell(*e, 0), "  1  bass drum");
        EXPECT_EQ(left_cell(*e, 1), "  2  hat");
    }
    examine_prefixes(funktracker("F208", 15).data);
    EXPECT_EQ(facts_of(funktracker("F208", 15).data).tracker, "Funktracker Gold");
    EXPECT_EQ(facts_of(funktracker("Fk04", 15).data).tracker, "Funktracker");
    EXPECT_EQ(facts_of(funktracker("Fx16", 15).data).tracker, "");
}

// The mark alone is not enough: the year, the hardware byte and the stored
// file size must hold.
TEST(Funktracker, TheMarkAloneIsNotEnough) {
    Bytes early = funktracker("F208", 9);
    Bytes hardware = funktracker("F208", 15);
    hardware.u8(6, 0x8A);
    Bytes longer = funktracker("F208", 15);
    // The extra byte comes after the size was stored, so the stored size is one short.
    longer.add_u8(0);
    for (const Bytes* b : {&early, &hardware, &longer})
        EXPECT_NE(examine_bytes(b->data)->kind, Kind::funktracker);
}

} // namespace
} // namespace sondrix::test
