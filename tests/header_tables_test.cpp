// The header tables several handlers share: channel settings and pointers
// to the headers that hold the names.
#include <gtest/gtest.h>

#include "formats/header_tables.h"
#include "formats/reader.h"
#include "tests/test_support.h"

namespace sondrix::test {
namespace {

bool not_255(uint8_t s) {
    return s != 255;
}
bool below_128(uint8_t s) {
    return s < 128;
}
bool high_bit_clear(uint8_t s) {
    return (s & 0x80) == 0;
}

TEST(HeaderTables, ChannelCountFromSettings) {
    using Count = ChannelSettings::Count;
    struct Case {
        const char* what;
        std::vector<uint8_t> settings; // from offset 4 of the file
        size_t size;
        bool (*in_use)(uint8_t);
        Count count;
        int channels;
    };
    const Case cases[] = {
        {"every byte but 255", {0, 255, 0x90, 255, 3}, 5, not_255, Count::every_used, 3},
        {"panning below 128", {0, 127, 128, 200, 64}, 5, below_128, Count::every_used, 3},
        {"up to the first with the high bit",
         {1, 2, 0x80, 3},
         4,
         high_bit_clear,
         Count::leading_used,
         2},
        {"all in use", {1, 2, 3, 4}, 4, high_bit_clear, Count::leading_used, 4},
        {"the file ends inside the array", {1, 2}, 32, not_255, Count::every_used, 2},
        {"only size bytes count", {1, 2, 3, 4}, 2, not_255, Count::every_used, 2},
        {"64 channels at most", std::vector<uint8_t>(100, 0), 100, below_128, Count::every_used,
         64},
    };
    for (const Case& c : cases) {
        Bytes b(4);
        for (size_t i = 0; i < c.settings.size(); ++i) b.u8(4 + i, c.settings[i]);
        MemorySource source(b.data);
        Reader stream(source);
        EXPECT_EQ(count_channels(stream, {4, c.size, c.in_use, c.count}), c.channels) << c.what;
    }
}

TEST(HeaderTables, PointersToNamePlaces) {
    // Two-byte paragraph pointers at 10: 0, 3, 0xFFFF, then the file ends
    // inside the fourth.
    Bytes b;
    b.u16le(10, 0).u16le(12, 3).u16le(14, 0xFFFF).u8(16, 1);
    MemorySource source(b.data);
    Reader stream(source);
    stream.seek(10);
    NameList names = read_name_pointers(stream, {PointerTable::Width::u16, 16, 48, 28}, 5);
    ASSERT_EQ(names.size(), 5u);
    EXPECT_FALSE(names[0]); // the file header
    ASSERT_TRUE(names[1]);
    EXPECT_EQ(names[1]->offset, 3u * 16 + 48);
    EXPECT_EQ(names[1]->width, 28u);
    ASSERT_TRUE(names[2]);
    EXPECT_EQ(names[2]->offset, 0xFFFFu * 16 + 48);
    EXPECT_FALSE(names[3]);
    EXPECT_FALSE(names[4]);

    // Four-byte pointers: one at the top of 32 bits stays beyond it
    // instead of wrapping round into the file.
    Bytes wide;
    wide.u32le(0, 0xFFFFFFFF).u32le(4, 100);
    MemorySource wide_source(wide.data);
    Reader wide_stream(wide_source);
    NameList far = read_name_pointers(wide_stream, {PointerTable::Width::u32, 1, 20, 26}, 2);
    ASSERT_TRUE(far[0] && far[1]);
    EXPECT_EQ(far[0]->offset, 0xFFFFFFFFull + 20);
    EXPECT_EQ(far[1]->offset, 120u);
}

// A header cut by the end of the file: the fields before the cut as the
// file has them, the rest 0, in either byte order.
TEST(HeaderTables, HeaderBytesCutByTheEnd) {
    const std::vector<uint8_t> file = {0, 0, 0x34, 0x12, 0x78, 0x56, 0xAB};
    MemorySource source(file);
    Reader stream(source);
    const HeaderBytes<8> b(stream, 2);
    EXPECT_EQ(b.got(), 5u);
    EXPECT_TRUE(b.has(5));
    EXPECT_FALSE(b.has(6));
    EXPECT_EQ(b.u16le(0), 0x1234);
    EXPECT_EQ(b.u16be(0), 0x3412);
    EXPECT_EQ(b.u32le(0), 0x56781234u);
    EXPECT_EQ(b.u32be(0), 0x34127856u);
    EXPECT_EQ(b.u8(4), 0xAB);
    EXPECT_EQ(b.u16le(4), 0); // one byte of two
    EXPECT_EQ(b.u32le(2), 0u);
    EXPECT_EQ(b.u8(5), 0);
    const HeaderBytes<4> past(stream, 100);
    EXPECT_EQ(past.got(), 0u);
    EXPECT_EQ(past.u16le(0), 0);
}

} // namespace
} // namespace sondrix::test
