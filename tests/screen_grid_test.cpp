/*
 * Checks the text screen as a grid of cells, each a character with an attribute, addressed by
 * column and row from 1. Many tests paint a grid with a known pattern, run one operation and
 * compare single cells or the whole copied image, so that stray changes show as well as missing
 * ones. Text writes share a write position that each write moves on, so their order within a test
 * matters.
 */
#include <gtest/gtest.h>

#include <string>

#include "screen/grid.h"

namespace sondrix {
namespace {

// Reads characters only and does not wrap: columns past 80 give blanks, so text that runs into the
// next row needs a second call.
std::string text_at(const TextScreen& s, int column, int row, int length) {
    std::string out;
    for (int i = 0; i < length; ++i) out += static_cast<char>(s.cell(column + i, row).character);
    return out;
}

// A grid whose every cell has its own attribute, so that any change shows.
TextScreen painted_grid(int rows = 25) {
    TextScreen s;
    // The mode set blanks the grid and fixes its height, so it has to come before the painting.
    s.set_mode(video_mode_colour, rows);
    for (int r = 1; r <= rows; ++r)
        for (int c = 1; c <= s.columns(); ++c)
            s.set_cell(c, r, Cell{'x', static_cast<uint8_t>(c + r)});
    return s;
}

TEST(Geometry, ModeThreeWithMoreThan25RowsReadsAsTallMode) {
    struct Case {
        int mode, rows, expected;
    } cases[] = {{3, 25, 3}, {3, 50, 64}, {3, 43, 64}, {64, 30, 64}, {7, 25, 7}, {1, 25, 1}};
    for (const Case& c : cases) {
        TextScreen s;
        // The row count matters for mode 3: 50 rows read back as 64, while 25 rows stay 3. Modes 7
        // and 1 come back as they were set.
        s.set_mode(c.mode, c.rows);
        EXPECT_EQ(s.read_geometry(), (Geometry{c.expected, c.rows, 80})) << c.mode << "/" << c.rows;
    }
}

TEST(Geometry, GridHeightForTheTerminalAndTheSmallestThatFits) {
    struct Case {
        int terminal_rows;
        bool tall;
        Geometry grid;
    } cases[] = {
        {24, false, {3, 24, 80}}, {24, true, {3, 24, 80}},  {25, true, {3, 25, 80}},
        {30, false, {3, 25, 80}}, {30, true, {64, 30, 80}}, {60, true, {64, 50, 80}},
        {10, false, {3, 24, 80}}, // the notice is shown; the grid waits at 24 rows
    };
    // Without the tall wish a terminal of 30 rows still gets 25. With it the grid follows the
    // terminal up to 50 rows, and the mode becomes 64 once there are more than 25.
    for (const Case& c : cases)
        EXPECT_EQ(grid_for_terminal(c.terminal_rows, c.tall), c.grid)
            << c.terminal_rows << (c.tall ? " tall" : "");
    EXPECT_TRUE(fits_viewer(80, 24));
    EXPECT_TRUE(fits_viewer(200, 60));
    // Each of these two is one short in a single direction, so both limits are tested alone.
    EXPECT_FALSE(fits_viewer(79, 24));
    EXPECT_FALSE(fits_viewer(80, 23));
}

TEST(Geometry, ModeSetBlanksGridAndOnlyModeThreeTurnsBlinkingOn) {
    TextScreen s;
    // Colour, hidden cursor and blinking off are set first so that the mode set has something to
    // undo.
    s.fill(1, 1, 80, 25, 0x1F);
    s.hide_cursor();
    s.blinking_off();
    s.set_mode(video_mode_tall, 50);
    EXPECT_FALSE(s.blinking());
    EXPECT_FALSE(s.cursor_hidden());
    EXPECT_EQ(s.cell(80, 50), (Cell{' ', 0x07}));
    s.set_mode(video_mode_colour, 25);
    EXPECT_TRUE(s.blinking());
}

TEST(WriteText, RunsOnIntoNextRowAndLeavesAttributes) {
    TextScreen s = painted_grid();
    // Columns 75 to 80 take six characters, and the other four land in row 4.
    s.set_write_position(75, 3);
    s.write_text("0123456789");
    EXPECT_EQ(text_at(s, 75, 3, 6), "012345");
    EXPECT_EQ(text_at(s, 1, 4, 4), "6789");
    EXPECT_EQ(s.cell(5, 4).character, 'x');
    for (int c = 75; c <= 80; ++c) EXPECT_EQ(s.cell(c, 3).attribute, c + 3);
    for (int c = 1; c <= 4; ++c) EXPECT_EQ(s.cell(c, 4).attribute, c + 4);
    // The column is not wrapped, and the next write follows on.
    EXPECT_EQ(s.write_column(), 85);
    EXPECT_EQ(s.write_row(), 3);
    s.write_text("AB");
    // Column 85 of row 3 is five cells past column 80, which is column 5 of row 4.
    EXPECT_EQ(text_at(s, 5, 4, 2), "AB");
}

TEST(WriteText, StopsAtZeroByteAndEmptyTextKeepsPosition) {
    TextScreen s = painted_grid();
    s.set_write_position(10, 2);
    // The explicit length keeps the zero byte and "cd" in the view; without it the view itself
    // would already end at "ab".
    s.write_text(std::string_view("ab\0cd", 5));
    EXPECT_EQ(text_at(s, 10, 2, 4), "abxx");
    EXPECT_EQ(s.write_column(), 12);
    s.write_text("");
    EXPECT_EQ(s.write_column(), 12);
    EXPECT_EQ(s.write_row(), 2);
}

TEST(WriteText, NothingLandsOutsideTheGrid) {
    TextScreen s = painted_grid();
    const std::vector<uint8_t> before = s.copy_out();
    // These positions are outside even when counted as one run of cells: row 25, column 81 is cell
    // 2000, the first past the end. Column 81 of an earlier row would run on into the next one
    // instead.
    for (auto [column, row] : {std::pair{0, 0}, {-5, 1}, {1, 26}, {81, 25}, {1, 1000}}) {
        s.set_write_position(column, row);
        s.write_text("zz");
    }
    EXPECT_EQ(s.copy_out(), before);
    // Text that passes the last cell keeps only the part inside.
    s.set_write_position(79, 25);
    s.write_text("abcd");
    EXPECT_EQ(text_at(s, 79, 25, 2), "ab");
    EXPECT_EQ(s.copy_out().size(), before.size());
}

TEST(FormattedWrite, WritesCharactersAndAttributeAndAdvances) {
    TextScreen s = painted_grid();
    s.set_write_position(55, 2);
    // The integer division gives 0. The 13 characters fill columns 55 to 67, in attribute 1 * 16 +
    // 15 = 0x1F.
    s.formatted_write(15, 1, "Filesize: %lukB", 1023ul / 1024);
    EXPECT_EQ(text_at(s, 55, 2, 13), "Filesize: 0kB");
    EXPECT_EQ(s.cell(55, 2).attribute, 0x1F);
    EXPECT_EQ(s.cell(67, 2).attribute, 0x1F);
    EXPECT_EQ(s.cell(68, 2).attribute, 68 + 2);
    EXPECT_EQ(s.write_column(), 68);
    // Backgrounds above 7 do not exist for the text library.
    s.formatted_write(14, 9, "!");
    // Background 9 keeps its low three bits, 1, which with foreground 14 gives 0x1E.
    EXPECT_EQ(s.cell(68, 2).attribute, 0x1E);
}

TEST(Fill, SpacesInAttributeOverRectangleClippedToGrid) {
    TextScreen s = painted_grid();
    s.fill(2, 3, 4, 5, 0x4E);
    for (int r = 2; r <= 6; ++r) {
        for (int c = 1; c <= 5; ++c) {
            bool inside = c >= 2 && c <= 4 && r >= 3 && r <= 5;
            EXPECT_EQ(s.cell(c, r), (inside ? Cell{' ', 0x4E} : Cell{'x', uint8_t(c + r)}))
                << c << "," << r;
        }
    }
    const std::vector<uint8_t> before = s.copy_out();
    s.fill(10, 1, 9, 25, 0x00); // right left of left: nothing
    EXPECT_EQ(s.copy_out(), before);
    // All four edges lie outside or reach past the grid except the top, so only rows 24 and 25 are
    // filled, over their full width.
    s.fill(-3, 24, 200, 90, 0x30);
    EXPECT_EQ(s.cell(1, 25), (Cell{' ', 0x30}));
    EXPECT_EQ(s.cell(80, 24), (Cell{' ', 0x30}));
    EXPECT_EQ(s.cell(80, 23).character, 'x');
}

TEST(KeyBar, PaintsLastRowInDigitAndLabelPattern) {
    for (int rows : {25, 50}) {
        TextScreen s = painted_grid(rows);
        const std::vector<uint8_t> before = s.copy_out();
        s.paint_key_bar(0x07, 0x30);
        for (int c = 1; c <= 80; ++c) {
            // Digits at column 1, two columns before each label field from
            // 8 on, and 72 to 74.
            bool digit = c == 1 || (c >= 72 && c <= 74) || (c >= 8 && c < 72 && (c - 8) % 8 < 2);
            EXPECT_EQ(s.cell(c, rows), (Cell{' ', uint8_t(digit ? 0x07 : 0x30)})) << c;
        }
        std::vector<uint8_t> after = s.copy_out();
        // Each cell takes two bytes, so with 25 rows the bar starts at byte 3840 and everything
        // before it must be unchanged.
        size_t last_row = static_cast<size_t>(rows - 1) * 80 * 2;
        EXPECT_TRUE(std::equal(before.begin(), before.begin() + last_row, after.begin()));
    }
}

TEST(ClearListText, BlanksListRowsCharactersOnly) {
    TextScreen s = painted_grid();
    // The count is in cells: 19 * 80 = 1520 from the start of row 6 ends with row 24, leaving the
    // last row alone.
    s.clear_list_text((25 - 6) * 80);
    for (int r = 1; r <= 25; ++r) {
        for (int c = 1; c <= 80; ++c) {
            bool list = r >= 6 && r <= 24;
            EXPECT_EQ(s.cell(c, r), (Cell{uint8_t(list ? ' ' : 'x'), uint8_t(c + r)}));
        }
    }
    TextScreen t = painted_grid();
    t.clear_list_text(1 << 30); // stops at the end of the grid
    EXPECT_EQ(t.cell(80, 25).character, ' ');
    EXPECT_EQ(t.cell(80, 5).character, 'x');
}

TEST(ColourSets, SelectCopiesSetAndIgnoresOtherNumbers) {
    TextScreen s;
    EXPECT_EQ(s.colours(), start_colours);
    // Set 1 is the start set with a light cyan panel.
    ColourSet expected = start_colours;
    expected.attribute[colour_panel] = 0x1B;
    EXPECT_EQ(selectable_colours[1], expected);
    s.select_colour_set(3);
    EXPECT_EQ(s.colour(colour_focused_button), 0x6E);
    // A number that is not accepted leaves set 3, chosen above, in force.
    for (int bad : {-1, 4, 255}) {
        s.select_colour_set(bad);
        EXPECT_EQ(s.colours(), selectable_colours[3]);
    }
}

TEST(CopyScreen, RoundTripsAndTakesOnlyWhatFits) {
    TextScreen s = painted_grid();
    const std::vector<uint8_t> image = s.copy_out();
    EXPECT_EQ(image.size(), 25u * 80 * 2);
    // Wiping the grid first makes sure that the match below comes from the copy back.
    s.fill(1, 1, 80, 25, 0x00);
    s.copy_in(image);
    EXPECT_EQ(s.copy_out(), image);

    // Two bytes are one cell, character first, so cell 2 keeps its attribute of 2 + 1 = 3.
    s.copy_in(std::vector<uint8_t>{'A', 0x12});
    EXPECT_EQ(s.cell(1, 1), (Cell{'A', 0x12}));
    EXPECT_EQ(s.cell(2, 1), (Cell{'x', 3}));
    std::vector<uint8_t> big(60 * 80 * 2, 'B');
    s.copy_in(big);
    EXPECT_EQ(s.copy_out().size(), image.size());
    EXPECT_EQ(s.cell(80, 25), (Cell{'B', 'B'}));
}

TEST(Cells, ReadsOutsideGiveBlankAndWritesOutsideDoNothing) {
    TextScreen s = painted_grid();
    const std::vector<uint8_t> before = s.copy_out();
    EXPECT_EQ(s.cell(81, 1), Cell{});
    EXPECT_EQ(s.cell(1, 0), Cell{});
    s.set_cell(81, 1, Cell{'q', 1}); // would be column 1 of row 2 if not checked
    // Unchecked, column 0 of row 2 would be column 80 of row 1, and row 26 would start just past
    // the last cell.
    s.set_attribute(0, 2, 0x55);
    s.set_character(1, 26, 'q');
    EXPECT_EQ(s.copy_out(), before);
}

} // namespace
} // namespace sondrix
