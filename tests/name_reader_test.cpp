/*
 * Checks how a plan of where a module's names lie is turned into the report's rows and the
 * catalogue's listing. Most tests write names into crafted bytes, set the descriptor, pass a plan
 * to lay_out_names through ReaderRun, and then compare the cells, the row count and the listing,
 * which all sit in one ModuleInfo. The plans are a regular table, a list of places, samples
 * grouped by instrument, two independent lists, and rows a handler has already written. The last
 * tests cover the helpers below the plans: big-endian reads and the bounds on counts, widths and
 * offsets.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "formats/module_info.h"
#include "formats/names.h"
#include "formats/offset32.h"
#include "formats/reader.h"
#include "tests/test_support.h"

namespace sondrix::test {
namespace {

// Lays out a plan over bytes, with a descriptor set up by the test.
struct ReaderRun {
    ModuleInfo info;
    std::unique_ptr<MemorySource> source;

    explicit ReaderRun(const Bytes& b) : source(std::make_unique<MemorySource>(b.data)) {
        // The record does not learn the size from the source, so it is set here.
        info.file_size = b.size();
    }
    // Returns a reference for the tests to set song length and song name through. They do so
    // before lay_out, which turns these values into the texts of the record.
    FormatDescriptor& d() { return info.current_descriptor; }
    void lay_out(const NamePlan& plan) {
        Reader r(*source);
        lay_out_names(r, plan, info);
    }
    std::string left(int row) const { return info.name_list[row].left; }
    std::string right(int row) const { return info.name_list[row].right; }
};

// Name i + 1 starts at first + i * stride, so 20, 30, 22 puts name2 at 50. Each name is filled
// with zeros to its width, which also makes the bytes reach the end of the last field.
Bytes numbered_names(int count, size_t first, size_t stride, size_t width) {
    Bytes b;
    for (int i = 0; i < count; ++i) {
        std::string name = "name" + std::to_string(i + 1);
        name.resize(width, '\0');
        b.text(first + i * stride, name);
    }
    return b;
}

NamePlace at(uint64_t offset, uint32_t width) {
    return NamePlace{offset, width};
}

// The left column takes (n + 1) / 2 names, and numbering runs down it before it goes on at the
// right. With 31 names the left ends at 16 and the right starts at 17; with 255 the left holds
// 128, so the last name is in right row 126.
TEST(SingleList, TwoColumnsLeftTakesTheLargerHalf) {
    struct {
        int names;
        int rows;
    } cases[] = {{0, 0}, {1, 1}, {2, 1}, {31, 16}, {255, 128}};
    for (auto c : cases) {
        ReaderRun run(numbered_names(c.names, 20, 30, 22));
        run.d().song_length = 7;
        run.lay_out(NameTable{20, 30, uint32_t(c.names), 22});
        EXPECT_EQ(run.info.name_row_count, c.rows) << c.names;
        EXPECT_STREQ(run.info.song_length_text, "7 Patterns");
        EXPECT_EQ(run.info.names.form, ListForm::one_list);
        EXPECT_EQ(run.info.names.samples.size(), size_t(c.names));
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
            EXPECT_EQ(run.info.names.samples[254].number, 255);
            EXPECT_EQ(run.info.names.samples[254].text, "name255");
        }
    }
}

// The song text has 21 characters, and the name written at 20 replaces its last blank, so the 20
// bytes read end in one blank. The second name's field runs past the end of the bytes and gives
// what is there. Control bytes and an escape sequence pass through unchanged.
TEST(SingleList, NamesAreTakenByteForByte) {
    Bytes b;
    b.text(0, "   song with blanks  ");
    b.text(20, "exactly twenty-two ch!"); // 22 bytes, no terminator
    b.text(50, "\x01\xC4 ctrl\x1B[31m");
    ReaderRun run(b);
    run.d().song_name_length = 20;
    run.lay_out(NameTable{20, 30, 2, 22});
    EXPECT_EQ(run.left(0), "  1  exactly twenty-two ch!");
    EXPECT_EQ(run.right(0), "  2  \x01\xC4 ctrl\x1B[31m");
    EXPECT_STREQ(run.info.song_name, "   song with blanks ");
}

TEST(SingleList, PlacesOfTheirOwnWidths) {
    Bytes b;
    b.text(100, "first").text(200, "second-long-name");
    ReaderRun run(b);
    run.lay_out(NameList{at(100, 5), std::nullopt, at(200, 6)});
    // An entry without a place still uses up its number and its cell, so the name after it stays
    // number 3. The width, not the stored text, ends a name: 6 bytes of "second-long-name" are
    // "second".
    EXPECT_EQ(run.left(0), "  1  first");
    EXPECT_EQ(run.left(1), "  2  ");
    EXPECT_EQ(run.right(0), "  3  second");
    ASSERT_EQ(run.info.names.samples.size(), 3u);
    EXPECT_EQ(run.info.names.samples[1].text, "");
    EXPECT_EQ(run.info.names.samples[2].number, 3);
    EXPECT_EQ(run.info.names.samples[2].text, "second");
}

TEST(SingleList, LimitsNeverOverrun) {
    // Names wider than a cell, a song name length above 40, names past the
    // end of the file, entries without a place.
    Bytes b;
    // The file is all letters without a terminator, so limits alone can end a text.
    b.fill(0, 300, 'A');
    ReaderRun run(b);
    run.d().song_name_length = 0xFFFF;
    NameList places(10);
    places[0] = at(1, 200);
    places[1] = at(250, 200);
    places[2] = at(5000, 200);
    run.lay_out(places);
    // A cell holds 40 characters, of which the number takes 5, leaving 35 for the name.
    EXPECT_EQ(run.left(0).size(), 40u);
    EXPECT_EQ(run.left(0).substr(0, 7), "  1  AA");
    EXPECT_EQ(run.left(3), "  4  "); // no place, no name
    // 50 bytes are left in the file from 250 on, more than the 35 that fit.
    EXPECT_EQ(run.left(1), "  2  " + std::string(35, 'A'));
    EXPECT_EQ(run.left(2), "  3  ");
    EXPECT_EQ(run.right(4), " 10  ");
    EXPECT_EQ(std::string(run.info.song_name), std::string(40, 'A'));
}

// The notice stands in the first row while the row count is 0, so laying out an empty plan
// afterwards must not blank that row.
TEST(SingleList, UnsupportedVersionLeavesTheNotice) {
    ReaderRun run(Bytes(100));
    report_unsupported_version(run.info);
    run.lay_out(NameList{});
    EXPECT_EQ(run.info.name_row_count, 0);
    EXPECT_EQ(run.left(0), "Unsupported module version");
}

// An instrument takes as many rows as it has samples, but at least one: 2 + 1 + 2 makes 5. Sample
// numbers start at 1 again for each instrument, and samples without a place are numbered too.
TEST(TwoLists, GroupedLayoutGivesEachInstrumentItsRows) {
    Bytes b(400);
    b.text(10, "inst one").text(40, "inst two").text(70, "inst three");
    b.text(100, "smp a").text(130, "smp b");
    ReaderRun run(b);
    run.d().song_length = 5;
    GroupedNames grouped(3);
    grouped.instrument(0, at(10, 22));
    grouped.instrument(1, at(40, 22));
    grouped.instrument(2, at(70, 22));
    grouped.sample(0, at(100, 22));
    grouped.sample(0, at(130, 22));
    grouped.sample(2, std::nullopt);
    grouped.sample(2, std::nullopt);
    run.lay_out(grouped);
    ASSERT_EQ(run.info.name_row_count, 5);
    EXPECT_EQ(run.left(0), "  1  inst one");
    EXPECT_EQ(run.right(0), "  1  smp a");
    EXPECT_EQ(run.left(1), "");
    EXPECT_EQ(run.right(1), "  2  smp b");
    EXPECT_EQ(run.left(2), "  2  inst two");
    EXPECT_EQ(run.right(2), "");
    EXPECT_EQ(run.left(3), "  3  inst three");
    EXPECT_EQ(run.right(3), "  1  ");
    EXPECT_EQ(run.left(4), "");
    EXPECT_EQ(run.right(4), "  2  ");
    EXPECT_STREQ(run.info.song_length_text, "5 Patterns");

    const NameListing& listing = run.info.names;
    EXPECT_EQ(listing.form, ListForm::two_lists);
    ASSERT_EQ(listing.instruments.size(), 3u);
    EXPECT_EQ(listing.instruments[2].name.number, 3);
    EXPECT_EQ(listing.instruments[2].name.text, "inst three");
    ASSERT_EQ(listing.instruments[0].samples.size(), 2u);
    EXPECT_EQ(listing.instruments[0].samples[1].number, 2);
    EXPECT_EQ(listing.instruments[0].samples[1].text, "smp b");
    EXPECT_TRUE(listing.instruments[1].samples.empty());
    EXPECT_TRUE(listing.samples.empty());
    // In this form name_count counts the instruments, and sample_count the samples under all of
    // them.
    EXPECT_EQ(listing.name_count(), 3u);
    EXPECT_EQ(listing.sample_count(), 4u);
}

TEST(TwoLists, FixedWidthOffsetsOutsideTheFileGiveEmptyNames) {
    Bytes b(50);
    // This text would show up if a missing place were read as offset 0.
    b.text(0, "zero offset");
    ReaderRun run(b);
    GroupedNames grouped(2);
    // The second instrument is never given a name, yet it keeps its number and its row.
    grouped.instrument(0, at(60, 12));
    grouped.sample(0, std::nullopt);
    grouped.sample(1, at(999, 12));
    run.lay_out(grouped);
    EXPECT_EQ(run.left(0), "  1  ");
    EXPECT_EQ(run.left(1), "  2  "); // no place, no name
    EXPECT_EQ(run.right(0), "  1  ");
    EXPECT_EQ(run.right(1), "  1  ");
}

TEST(TwoLists, GroupedLayoutStopsAtTheLastRow) {
    // 255 instruments, the first with every sample that can be numbered,
    // claim more rows than the list has.
    ReaderRun run(Bytes(10));
    GroupedNames grouped(255);
    for (size_t s = 0; s < GroupedNames::max_samples; ++s) EXPECT_TRUE(grouped.sample(0, at(1, 4)));
    run.lay_out(grouped);
    // The first instrument fills rows 0 to 254 with its samples, so the second begins at row 255.
    // Rows stop at the end of the list, while the listing keeps all 255 instruments.
    EXPECT_EQ(run.info.name_row_count, name_list_rows);
    EXPECT_EQ(run.right(254), "255  ");
    EXPECT_EQ(run.left(255), "  2  ");
    EXPECT_EQ(run.right(255), "");
    EXPECT_EQ(run.info.names.instruments.size(), 255u);
}

TEST(TwoLists, SeparateLayoutShowsBlanksForZeros) {
    Bytes b(200);
    // The length is given because a plain literal would end at the zero. In this layout a zero
    // does not end the name but shows as a blank, and the places of width 8 give six characters.
    b.text(10, std::string("ab\0cd", 5));
    b.text(40, "s1").text(70, "s2").text(100, "s3").text(130, "s4").text(160, "s5");
    ReaderRun run(b);
    SideBySide lists;
    lists.instruments = {at(10, 8), std::nullopt, std::nullopt};
    for (uint64_t offset : {40, 70, 100, 130, 160}) lists.samples.push_back(at(offset, 8));
    run.lay_out(lists);
    // The two lists do not depend on each other, so the longer one sets the row count. Below the
    // end of the shorter one its cells are empty, without a number.
    EXPECT_EQ(run.info.name_row_count, 5);
    EXPECT_EQ(run.left(0), "  1  ab cd ");
    EXPECT_EQ(run.right(4), "  5  s5    ");
    EXPECT_EQ(run.left(3), "");
    EXPECT_EQ(run.right(3), "  4  s4    ");
    EXPECT_EQ(run.info.names.instruments.size(), 3u);
    EXPECT_EQ(run.info.names.samples.size(), 5u);
    EXPECT_EQ(run.info.names.samples[4].text, "s5    ");
}

// Every name of a listing, numbered, in order.
std::string listed(const NameListing& names) {
    // Joins numbers, texts and order into one string, so a single comparison covers them all.
    // Which parts hold names depends on the form, and walking both serves every plan.
    std::string all;
    auto add = [&all](const ListedName& n) {
        all += std::to_string(n.number) + ":" + n.text + ";";
    };
    for (const ListedName& n : names.samples) add(n);
    for (const ListedInstrument& i : names.instruments) {
        add(i.name);
        for (const ListedName& n : i.samples) add(n);
    }
    return all;
}

// The report's runs keep only the rows, the catalogue's only the listing:
// every form of plan, and a plan past the last row, gives the same rows and
// row count, or the same listing, as keeping both.
TEST(NameKeeping, EachKeepsItsPartOfTheFullLayout) {
    // An "x" stands behind the zero in each name, where a layout that stops at the zero and one
    // that turns it into a blank give different texts.
    Bytes b(400);
    for (int i = 0; i < 12; ++i)
        b.text(20 + i * 30, "nm" + std::to_string(i) + std::string("\0x", 2));
    SideBySide side;
    side.instruments = {at(20, 22), std::nullopt, at(50, 22)};
    side.samples = {at(80, 22), at(110, 22)};
    GroupedNames grouped(3);
    grouped.instrument(0, at(20, 22));
    grouped.sample(0, at(50, 22));
    grouped.sample(0, at(80, 22));
    grouped.instrument(2, at(110, 22));
    // 255 instruments, the first with all the samples allowed, need more rows than there are;
    // keeping one part must not change where the layout stops.
    GroupedNames too_many(255);
    for (size_t s = 0; s < GroupedNames::max_samples; ++s) too_many.sample(0, at(140, 22));
    const NamePlan plans[] = {NameTable{20, 30, 11, 22},
                              NameList{at(20, 22), std::nullopt, at(320, 40)}, side, grouped,
                              too_many};
    for (const NamePlan& plan : plans) {
        // With the default keeping the run fills both parts and is the measure for the other two.
        ReaderRun full(b);
        full.lay_out(plan);
        ReaderRun rows(b);
        rows.info.name_keeping = NameKeeping::rows_only;
        rows.lay_out(plan);
        EXPECT_EQ(rows.info.name_row_count, full.info.name_row_count) << plan.index();
        EXPECT_EQ(rows.info.names.form, full.info.names.form);
        // Compares the whole array, so unused rows and the bytes behind each text must match as
        // well.
        EXPECT_EQ(0,
                  std::memcmp(rows.info.name_list, full.info.name_list, sizeof full.info.name_list))
            << plan.index();
        EXPECT_GT(full.info.names.name_count(), 0u);
        EXPECT_EQ(rows.info.names.name_count() + rows.info.names.sample_count(), 0u);

        ReaderRun listing(b);
        listing.info.name_keeping = NameKeeping::listing_only;
        listing.lay_out(plan);
        EXPECT_EQ(listed(listing.info.names), listed(full.info.names)) << plan.index();
        EXPECT_EQ(listing.info.names.form, full.info.names.form);
        // The row count is still worked out as if the rows had been written, though the list
        // itself stays blank.
        EXPECT_EQ(listing.info.name_row_count, full.info.name_row_count) << plan.index();
        const NameRow blank[name_list_rows] = {};
        EXPECT_EQ(0, std::memcmp(listing.info.name_list, blank, sizeof blank)) << plan.index();
    }
}

// The handler's cell and count are set before the layout, which must leave both alone. It also
// writes no "Patterns" text and no listing.
TEST(TwoLists, OwnRowsAreLeftAsTheHandlerWroteThem) {
    ReaderRun run(Bytes(10));
    set_cell(run.info.name_list[0].left, cell_width, "details");
    run.info.name_row_count = 1;
    run.lay_out(OwnRows{});
    EXPECT_EQ(run.left(0), "details");
    EXPECT_EQ(run.info.name_row_count, 1);
    EXPECT_EQ(run.info.names.form, ListForm::none);
    EXPECT_STREQ(run.info.song_length_text, "");
}

// The next file starts from blank rows, whatever row count the viewer left
// behind (fewer in its short form, a message's lines, more than the rows).
TEST(TwoLists, ResetBlanksEveryRowAFileWrote) {
    // 255 names fill 128 rows, so a reset that went by the count would leave old rows behind at 0
    // or 3 and run past the list at 300.
    for (int16_t left_count : {int16_t(0), int16_t(3), int16_t(300)}) {
        ReaderRun run(numbered_names(255, 20, 30, 22));
        run.lay_out(NameTable{20, 30, 255, 22});
        run.info.name_row_count = left_count;
        run.info.reset();
        for (int row = 0; row < name_list_rows; ++row) {
            ASSERT_EQ(run.left(row), "") << left_count << " " << row;
            ASSERT_EQ(run.right(row), "") << left_count << " " << row;
        }
        EXPECT_EQ(run.info.name_row_count, 0);
    }
}

TEST(BigEndian, ItemsReversedWholeItemsOnly) {
    // Six bytes hold one whole item of four. The two left over are not put into the second value,
    // which stays 0.
    MemorySource source(std::vector<uint8_t>{0x12, 0x34, 0x56, 0x78, 0x9A, 0xBC});
    Reader r(source);
    uint32_t values[2] = {0, 0};
    EXPECT_EQ(read_big_endian(values, 4, 2, r), 1u);
    EXPECT_EQ(values[0], 0x12345678u);
    EXPECT_EQ(values[1], 0u);
}

TEST(Plans, CountsAreBounded) {
    // Instruments keep the low 8 bits of their count.
    EXPECT_EQ(GroupedNames(0x1FF).instruments().size(), 255u);
    // The low 8 bits of 0x1FF are 255 and those of 0x100 are 0, so the latter gives no instruments
    // at all.
    EXPECT_TRUE(GroupedNames(0x100).instruments().empty());
    GroupedNames grouped(2);
    EXPECT_FALSE(grouped.sample(2, at(1, 1))); // no such instrument
    // Dealing the samples out in turn shows that the limit is on the total: the next one is
    // refused although neither instrument has that many.
    for (size_t s = 0; s < GroupedNames::max_samples; ++s) grouped.sample(s % 2, at(1, 1));
    EXPECT_FALSE(grouped.sample(0, at(1, 1)));
    EXPECT_EQ(grouped.instruments()[0].samples.size() + grouped.instruments()[1].samples.size(),
              GroupedNames::max_samples);
    // A stored length beyond the byte a width is kept in shows the name cut.
    EXPECT_EQ(counted_name(7, 40).width, 40u);
    EXPECT_EQ(counted_name(7, 65535).width, 255u);
}

// 0xFFFFFFFF is the last position that fits. One more gives no value instead of wrapping to 0.
TEST(Plans, PositionsPast32BitsLocateNothing) {
    EXPECT_EQ(offset32(0), 0u);
    EXPECT_EQ(offset32(0xFFFFFFFFull), 0xFFFFFFFFu);
    EXPECT_EQ(offset32(0x100000000ull), std::nullopt);
    FormatDescriptor d;
    place_song_name(d, 1234, 20);
    EXPECT_EQ(d.song_name_offset, 1234u);
    EXPECT_EQ(d.song_name_length, 20u);
    // Cut to 32 bits this would be 5, a place near the start of the file. The call must also clear
    // the 1234 and 20 set just before, not leave them standing.
    place_song_name(d, 0x100000005ull, 20);
    EXPECT_EQ(d.song_name_offset, 0u);
    EXPECT_EQ(d.song_name_length, 0u); // no song name rather than one read at the start
}

} // namespace
} // namespace sondrix::test
