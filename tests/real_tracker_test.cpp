/*
 * Builds a module in memory as a run of objects written by one helper, then checks what
 * examination makes of it. Sizes and counts stand ahead of what they describe, so a header is
 * finished before the helper writes it. The test reads the bytes both as a listing record and as
 * facts.
 */
#include "tests/handler_fixtures.h"

namespace sondrix::test {
namespace {

// An object: its id, a blank, its 32-byte name, the end mark, version
// 1.12, the header's length, the header and the data behind it.
Bytes& object(Bytes& b, const std::string& id, const std::string& name, const Bytes& header,
              size_t data) {
    b.add(id).add_u8(0x20).add_field(name, 32).add_u8(0x1A).add_u16le(0x0112);
    b.add_u16le(static_cast<uint16_t>(header.size())).add(header);
    return b.add_zeros(data);
}

Bytes real_tracker() {
    Bytes module;
    module.add_field("Real Tracker 1.12", 20).add_field("composer", 32).add_u16le(0);
    // After the 16-bit zero come 6 channels, 2 instruments, 3 positions, 1 pattern, speed 6 and
    // tempo 125, the numbers the test expects back.
    module.add_u8(6).add_u8(2).add_u16le(3).add_u16le(1).add_u8(6).add_u8(125).add_zeros(32);
    module.add_u32le(6).add_zeros(32);
    Bytes b;
    object(b, "RTMM", "Real song", module, 0);
    // Three 16-bit values make up the 6 bytes announced in the module header; they have no object
    // header of their own.
    b.add_u16le(0).add_u16le(0).add_u16le(0); // the positions
    Bytes pattern;
    pattern.add_u16le(0).add_u8(6).add_u16le(64).add_u32le(64);
    object(b, "RTND", "", pattern, 64);
    // The leading 2 claims the two RTSM objects that follow as this instrument's samples.
    Bytes instrument;
    instrument.add_u8(2).add_zeros(200);
    object(b, "RTIN", "Lead", instrument, 0);
    for (const char* sample : {"lead low", "lead high"}) {
        Bytes header;
        header.add_u16le(0).add_u8(64).add_u8(64).add_u32le(100).add_zeros(20);
        object(b, "RTSM", sample, header, 100);
    }
    // With a header length of 0 the instrument must still be listed, without samples.
    return object(b, "RTIN", "Empty", Bytes(), 0);
}

TEST(RealTracker, ObjectsInstrumentsAndTheirSamples) {
    Bytes b = real_tracker();
    auto e = examine_bytes(b.data);
    expect_sane_record(*e, Kind::real_tracker, &b.data);
    EXPECT_STREQ(e->info.song_name, "Real song");
    EXPECT_EQ(e->info.current_descriptor.channel_count, 6);
    EXPECT_STREQ(e->info.song_length_text, "3 Patterns");
    const auto& instruments = e->info.names.instruments;
    ASSERT_EQ(instruments.size(), 2u);
    EXPECT_EQ(instruments[0].name.text, "Lead");
    ASSERT_EQ(instruments[0].samples.size(), 2u);
    EXPECT_EQ(instruments[0].samples[1].text, "lead high");
    EXPECT_EQ(instruments[1].name.text, "Empty");
    EXPECT_TRUE(instruments[1].samples.empty());
    examine_prefixes(b.data);
    ModuleFacts f = facts_of(b.data);
    EXPECT_EQ(f.tracker, "Real Tracker 1.12");
    EXPECT_EQ(f.format_version, "1.12");
    EXPECT_EQ(f.orders, 3);
    EXPECT_EQ(f.patterns, 1);
    EXPECT_EQ(f.initial_speed, 6);
    EXPECT_EQ(f.initial_tempo, 125);
}

} // namespace
} // namespace sondrix::test
