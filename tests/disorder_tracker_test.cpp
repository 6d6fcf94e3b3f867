#include "tests/handler_fixtures.h"

namespace sondrix::test {
namespace {

constexpr uint8_t header_size = 96;

// A header whose sample pointer table lies behind 5 orders and 2 patterns.
Bytes disorder_tracker(const std::vector<uint32_t>& sample_pointers) {
    constexpr size_t table = header_size + 4 * 5 + 4 * 2;
    Bytes b(table);
    b.text(0, "PLM\x1A").u8(4, header_size).text(6, "Disordered song");
    b.u8(54, 12).u8(92, static_cast<uint8_t>(sample_pointers.size())).u8(93, 2).u16le(94, 5);
    for (size_t i = 0; i < sample_pointers.size(); ++i) b.u32le(table + 4 * i, sample_pointers[i]);
    return b;
}

TEST(DisorderTracker, NamesLieSixBytesIntoTheirSampleHeaders) {
    Bytes b = disorder_tracker({0, 5000, 6000, 0xFFFFFFFE});
    b.text(5000 + 6, "second sample").text(6000 + 6, "third").reserve(6100);
    auto e = examine_bytes(b.data);
    expect_sane_record(*e, Kind::disorder_tracker_2);
    const FormatDescriptor& d = e->info.current_descriptor;
    EXPECT_EQ(e->info.names.name_count(), 4);
    EXPECT_EQ(d.channel_count, 12);
    EXPECT_STREQ(e->info.song_length_text, "5 Patterns");
    EXPECT_STREQ(e->info.song_name, "Disordered song");
    EXPECT_EQ(left_cell(*e, 0), "  1  ");
    EXPECT_EQ(left_cell(*e, 1), "  2  second sample");
    EXPECT_EQ(right_cell(*e, 0), "  3  third");
    // Adding 6 would wrap to offset 4, inside the header.
    EXPECT_EQ(right_cell(*e, 1), "  4  ");
}

TEST(DisorderTracker, PointerCutOffByTheEndOfFileGivesAnEmptyName) {
    // The first sample's header starts at 60, so its name lies in the gap
    // of the module header; the file ends inside the second pointer.
    Bytes b = disorder_tracker({60, 60});
    b.text(66, "only");
    b.data.resize(b.size() - 2);
    auto e = examine_bytes(b.data);
    expect_sane_record(*e, Kind::disorder_tracker_2);
    EXPECT_EQ(left_cell(*e, 0), "  1  only");
    EXPECT_EQ(right_cell(*e, 0), "  2  ");
}

TEST(DisorderTracker, EveryPrefixIsExamined) {
    Bytes b = disorder_tracker({0, 300, 400});
    b.text(306, "a").text(406, "b").reserve(500);
    examine_prefixes(b.data);
}

} // namespace
} // namespace sondrix::test
