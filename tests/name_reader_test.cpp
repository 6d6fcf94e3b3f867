#include <gtest/gtest.h>

#include "formats/module_info.h"
#include "formats/names.h"
#include "formats/reader.h"
#include "tests/test_support.h"

namespace sondrix::test {
namespace {

// Runs a reader over bytes with a descriptor set up by the test.
struct ReaderRun {
    ModuleInfo info;
    std::unique_ptr<MemorySource> source;

    explicit ReaderRun(const Bytes& b) : source(std::make_unique<MemorySource>(b.data)) {
        info.file_size = b.size();
    }
    FormatDescriptor& d() { return info.current_descriptor; }
    void single() {
        Reader r(*source);
        read_single_list(r, info);
    }
    void two() {
        Reader r(*source);
        read_two_lists(r, info);
    }
    std::string left(int row) const { return info.name_list[row].left; }
    std::string right(int row) const { return info.name_list[row].right; }
};

Bytes numbered_names(int count, size_t first, size_t stride, size_t width) {
    Bytes b;
    for (int i = 0; i < count; ++i) {
        std::string name = "name" + std::to_string(i + 1);
        name.resize(width, '\0');
        b.text(first + i * stride, name);
    }
    return b;
}

TEST(SingleList, TwoColumnsLeftTakesTheLargerHalf) {
    struct {
        int names;
        int rows;
    } cases[] = {{0, 0}, {1, 1}, {2, 1}, {31, 16}, {255, 128}};
    for (auto c : cases) {
        ReaderRun run(numbered_names(c.names, 20, 30, 22));
        run.d() = FormatDescriptor{"x", 22, uint8_t(c.names), 4, 20, 30, 0, 20, 0, 0, 7};
        run.single();
        EXPECT_EQ(run.info.name_row_count, c.rows) << c.names;
        EXPECT_STREQ(run.info.song_length_text, "7 Patterns");
        if (c.names == 31) {
            EXPECT_EQ(run.left(0), "  1  name1");
            EXPECT_EQ(run.left(15), " 16  name16");
            EXPECT_EQ(run.right(0), " 17  name17");
            EXPECT_EQ(run.right(14), " 31  name31");
            EXPECT_EQ(run.right(15), "");
        }
        if (c.names == 2) {
            EXPECT_EQ(run.right(0), "  2  name2");
        }
        if (c.names == 255) {
            EXPECT_EQ(run.right(126), "255  name255");
        }
    }
}

TEST(SingleList, NamesAreTakenByteForByte) {
    Bytes b;
    b.text(0, "   song with blanks  ");
    b.text(20, "exactly twenty-two ch!"); // 22 bytes, no terminator
    b.text(50, "\x01\xC4 ctrl\x1B[31m");
    ReaderRun run(b);
    run.d() = FormatDescriptor{"x", 22, 2, 4, 20, 30, 0, 20, 0, 0, 0};
    run.single();
    EXPECT_EQ(run.left(0), "  1  exactly twenty-two ch!");
    EXPECT_EQ(run.right(0), "  2  \x01\xC4 ctrl\x1B[31m");
    EXPECT_STREQ(run.info.song_name, "   song with blanks ");
}

TEST(SingleList, OffsetTablesAndLengths) {
    Bytes b;
    b.text(100, "first").text(200, "second-long-name");
    ReaderRun run(b);
    run.d() = FormatDescriptor{"x", 0, 3, 4, 0, 0, 0, 0, 0, 0, 0};
    run.info.name_offsets = {100, 0, 200};
    run.info.name_lengths = {5, 9, 6};
    run.single();
    EXPECT_EQ(run.left(0), "  1  first");
    EXPECT_EQ(run.left(1), "  2  ");
    EXPECT_EQ(run.right(0), "  3  second");
    EXPECT_TRUE(run.info.name_offsets.empty());
    EXPECT_TRUE(run.info.name_lengths.empty());
}

TEST(SingleList, LimitsNeverOverrun) {
    // Names wider than a cell, a song name length above 40, names past the
    // end of the file, tables shorter than the count.
    Bytes b;
    b.fill(0, 300, 'A');
    ReaderRun run(b);
    run.d() = FormatDescriptor{"x", 200, 10, 4, 0, 0, 0, 0xFFFF, 0, 0, 0};
    run.info.name_offsets = {1, 250, 5000};
    run.single();
    EXPECT_EQ(run.left(0).size(), 40u);
    EXPECT_EQ(run.left(0).substr(0, 7), "  1  AA");
    EXPECT_EQ(run.left(3), "  4  "); // an offset of 0 is no name
    EXPECT_EQ(run.left(1), "  2  " + std::string(35, 'A'));
    EXPECT_EQ(run.left(2), "  3  ");
    EXPECT_EQ(run.right(4), " 10  ");
    EXPECT_EQ(std::string(run.info.song_name), std::string(40, 'A'));
}

TEST(SingleList, UnsupportedVersionLeavesTheNotice) {
    ReaderRun run(Bytes(100));
    run.d() = FormatDescriptor{"x", 22, 31, 4, 20, 30, 0, 20, 0, 0, 0};
    report_unsupported_version(run.info);
    run.single();
    EXPECT_EQ(run.info.name_row_count, 0);
    EXPECT_EQ(run.left(0), "Unsupported module version");
}

TEST(TwoLists, GroupedLayoutWithCorruptedLines) {
    Bytes b(400);
    b.text(10, "inst one").text(40, "inst two").text(70, "inst three");
    b.text(100, "smp a").text(130, "smp b");
    ReaderRun run(b);
    run.d() = FormatDescriptor{"x", 22, 3, 4, 0, 0, 0, 0, 1, 2, 5};
    run.info.name_offsets = {10, 40, 70};
    run.info.samples_per_instrument = {2, 0, 2};
    run.info.sample_name_offsets = {100, 130};
    run.two();
    ASSERT_EQ(run.info.name_row_count, 5);
    EXPECT_EQ(run.left(0), "  1  inst one");
    EXPECT_EQ(run.right(0), "  1  smp a");
    EXPECT_EQ(run.left(1), "");
    EXPECT_EQ(run.right(1), "  2  smp b");
    EXPECT_EQ(run.left(2), "  2  inst two");
    EXPECT_EQ(run.right(2), "");
    EXPECT_EQ(run.left(3), "  3  inst three");
    EXPECT_EQ(run.right(3), "  1  Corrupted file");
    EXPECT_EQ(run.left(4), "");
    EXPECT_EQ(run.right(4), "  2  Corrupted file");
    EXPECT_STREQ(run.info.song_length_text, "5 Patterns");
}

TEST(TwoLists, FixedWidthOffsetsOutsideTheFileGiveEmptyNames) {
    Bytes b(50);
    b.text(0, "zero offset");
    ReaderRun run(b);
    run.d() = FormatDescriptor{"x", 12, 2, 4, 0, 0, 0, 0, 1, 2, 0};
    run.info.name_offsets = {60, 0};
    run.info.samples_per_instrument = {1, 1};
    run.info.sample_name_offsets = {0, 999};
    run.two();
    EXPECT_EQ(run.left(0), "  1  ");
    EXPECT_EQ(run.left(1), "  2  "); // an offset of 0 is no name
    EXPECT_EQ(run.right(0), "  1  ");
    EXPECT_EQ(run.right(1), "  1  ");
}

TEST(TwoLists, GroupedLayoutStopsAtTheLastRow) {
    // 255 instruments of 255 samples each claim far more rows than the list has.
    ReaderRun run(Bytes(10));
    run.d() = FormatDescriptor{"x", 22, 255, 4, 0, 0, 0, 0, 1, 0, 0};
    alloc_offset_table(run.info.name_offsets, 255);
    alloc_byte_table(run.info.samples_per_instrument, 255);
    for (auto& s : run.info.samples_per_instrument) s = 255;
    run.two();
    EXPECT_EQ(run.info.name_row_count, name_list_rows);
    EXPECT_EQ(run.right(254), "255  Corrupted file");
    EXPECT_EQ(run.left(255), "  2  ");
    EXPECT_EQ(run.right(255), "  1  Corrupted file");
}

TEST(TwoLists, SeparateLayoutShowsBlanksForZeros) {
    Bytes b(200);
    b.text(10, std::string("ab\0cd", 5));
    b.text(40, "s1").text(70, "s2").text(100, "s3").text(130, "s4").text(160, "s5");
    ReaderRun run(b);
    run.d() = FormatDescriptor{"x", 8, 3, 4, separate_lists, 0, 0, 0, 1, 5, 0};
    run.info.name_offsets = {10, 0, 0};
    run.info.sample_name_offsets = {40, 70, 100, 130, 160};
    run.two();
    EXPECT_EQ(run.info.name_row_count, 5);
    EXPECT_EQ(run.left(0), "  1  ab cd ");
    EXPECT_EQ(run.right(4), "  5  s5    ");
    EXPECT_EQ(run.left(3), "");
    EXPECT_EQ(run.right(3), "  4  s4    ");
}

TEST(BigEndian, ItemsReversedWholeItemsOnly) {
    MemorySource source(std::vector<uint8_t>{0x12, 0x34, 0x56, 0x78, 0x9A, 0xBC});
    Reader r(source);
    uint32_t values[2] = {0, 0};
    EXPECT_EQ(read_big_endian(values, 4, 2, r), 1u);
    EXPECT_EQ(values[0], 0x12345678u);
    EXPECT_EQ(values[1], 0u);
}

TEST(Tables, CountsAreBounded) {
    std::vector<uint32_t> offsets;
    std::vector<uint8_t> bytes;
    alloc_offset_table(offsets, 0);
    EXPECT_TRUE(offsets.empty());
    alloc_offset_table(offsets, 65535);
    EXPECT_EQ(offsets.size(), 16383u);
    alloc_byte_table(bytes, 70000);
    EXPECT_EQ(bytes.size(), 70000u & 0xFFFF);
    set_entry(offsets, 20000, 5u);
    EXPECT_EQ(table_entry(offsets, 20000), 0u);
}

} // namespace
} // namespace sondrix::test
