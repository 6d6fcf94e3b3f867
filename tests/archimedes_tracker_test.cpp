/*
 * Builds small MUSX files chunk by chunk and checks the title, channels, patterns and sample names
 * read from them, whole and cut short.
 */
#include "tests/handler_fixtures.h"

namespace sondrix::test {
namespace {

Bytes archimedes(const std::vector<std::string>& samples) {
    Bytes b;
    b.add("MUSX").add_u32le(0);
    b.add("TINF").add_u32le(4).add_zeros(4);
    b.add("MVOX").add_u32le(4).add_u32le(6);
    b.add("MNAM").add_u32le(32).add_field("Archie song", 32);
    b.add("MLEN").add_u32le(4).add_u32le(12);
    for (const std::string& name : samples) {
        Bytes samp;
        // A SAMP chunk holds chunks of its own: 8 + 20 bytes of name and 8 + 4 of volume, so its
        // length is 40.
        samp.add("SNAM").add_u32le(20).add_field(name, 20).add("SVOL").add_u32le(4).add_u32le(64);
        b.add("SAMP").add_u32le(static_cast<uint32_t>(samp.size())).add(samp);
    }
    // The length at offset 4 is filled in last, when the size is known, and leaves out the 8 bytes
    // of tag and length.
    return b.u32le(4, static_cast<uint32_t>(b.size() - 8));
}

TEST(ArchimedesTracker, ChunksInAnyOrder) {
    Bytes b = archimedes({"piano", "strings"});
    auto e = examine_bytes(b.data);
    expect_sane_record(*e, Kind::archimedes_tracker, &b.data);
    EXPECT_STREQ(e->info.song_name, "Archie song");
    EXPECT_EQ(e->info.current_descriptor.channel_count, 6);
    EXPECT_STREQ(e->info.song_length_text, "12 Patterns");
    EXPECT_EQ(left_cell(*e, 0), "  1  piano");
    EXPECT_EQ(right_cell(*e, 0), "  2  strings");
    examine_prefixes(b.data);
    // At most the 36 samples of the format are listed.
    EXPECT_EQ(
        examine_bytes(archimedes(std::vector<std::string>(50, "x")).data)->info.names.name_count(),
        36);
}

} // namespace
} // namespace sondrix::test
