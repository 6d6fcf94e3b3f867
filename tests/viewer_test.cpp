// The viewer driven through a scripted input device, asserting on the grid
// it shows: layout, scrolling, Short/Long, the song message, key-bar clicks,
// mouse dragging, message boxes and the deleted mark.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>

#include "driver/run.h"
#include "formats/byte_source.h"
#include "tests/scripted_device.h"
#include "viewer/viewer.h"

namespace sondrix::test {
namespace {

// The horizontal line character of code page 437, repeated to build the expected headings.
std::string rules(size_t n) {
    return std::string(n, '\xC4');
}

// Columns and rows count from 1 as on the screen, so the first character of the string is column
// 1.
std::string row_text(const TextScreen& s, int row) {
    std::string text;
    for (int column = 1; column <= s.columns(); ++column)
        text += char(s.cell(column, row).character);
    return text;
}
// Takes a 1-based column. A length that runs past the right edge is cut there.
std::string text_at(const TextScreen& s, int column, int row, size_t length) {
    return row_text(s, row).substr(column - 1, length);
}
// The colour byte of a cell: the background in the high four bits, the character in the low four.
uint8_t attr(const TextScreen& s, int column, int row) {
    return s.cell(column, row).attribute;
}

// One file as the examination hands it over.
struct File {
    std::unique_ptr<ModuleInfo> info = std::make_unique<ModuleInfo>();
    MessageLocator locator;
    std::vector<uint8_t> bytes;

    // A usable file with no rows and no message. The size of 2048 is what the panel shows as 2kB.
    File() {
        std::snprintf(info->file_name, sizeof info->file_name, "test.mod");
        std::snprintf(info->song_name, sizeof info->song_name, "a song");
        std::snprintf(info->song_length_text, sizeof info->song_length_text, "3 Patterns");
        std::snprintf(info->current_descriptor.type_name, 25, "Protracker");
        info->current_descriptor.channel_count = 4;
        info->names.form = ListForm::one_list;
        info->file_size = 2048;
    }
    // Fills one row of both columns but leaves name_row_count alone; the callers set that when all
    // rows are in.
    void set(int row, const char* left, const char* right) {
        set_cell(info->name_list[row].left, cell_width, left);
        set_cell(info->name_list[row].right, cell_width, right);
    }
};

// Rows "left N" / "right N", one list.
File single_list(int rows) {
    File f;
    // Rows are numbered from 0, so the number in a cell is also the index of its line in the list.
    for (int i = 0; i < rows; ++i)
        f.set(i, ("left " + std::to_string(i)).c_str(), ("right " + std::to_string(i)).c_str());
    f.info->name_row_count = static_cast<int16_t>(rows);
    return f;
}

// Fasttracker 2 layout: instrument k has samples[k] samples.
File grouped(const std::vector<int>& samples) {
    File f;
    f.info->names.form = ListForm::two_lists;
    f.info->names_grouped = true;
    int row = 0;
    for (size_t k = 0; k < samples.size(); ++k) {
        for (int j = 0; j < std::max(samples[k], 1); ++j, ++row) {
            const std::string n = std::to_string(k + 1), m = std::to_string(j + 1);
            std::string left = j == 0 ? std::string(3 - n.size(), ' ') + n + "  inst" + n : "";
            std::string right =
                samples[k] > 0 ? std::string(3 - m.size(), ' ') + m + "  smp" + n + "." + m : "";
            f.set(row, left.c_str(), right.c_str());
        }
    }
    f.info->name_row_count = static_cast<int16_t>(row);
    return f;
}

// A song message of the given lines, "line 0" on, after 16 bytes of header.
void add_message(File& f, int lines) {
    std::string text;
    // A carriage return ends each line, and the locator keeps its default line settings.
    for (int i = 0; i < lines; ++i) text += "line " + std::to_string(i) + "\r";
    f.bytes.assign(16, 0);
    f.bytes.insert(f.bytes.end(), text.begin(), text.end());
    // The 16 bytes in front keep the offset away from 0, which stands for no message.
    f.locator.offset = 16;
    f.locator.length = static_cast<uint32_t>(text.size());
}

ViewerAnswer show(ScriptedDevice& d, File& f, Viewer* shared = nullptr) {
    Viewer own(d, banner);
    Viewer& v = shared ? *shared : own;
    MemorySource source(f.bytes);
    Reader stream(source);
    return v.show(stream, f.locator, *f.info);
}

// What row 6 shows: the top line of the list area.
std::function<void(const TextScreen&)> top_is(const std::string& text) {
    // The text is captured by value because the check runs later, when the argument may be gone.
    // Only the start of the row is compared, so a trailing blank in the expected text tells "left
    // 2 " from "left 20".
    return [text](const TextScreen& s) {
        EXPECT_EQ(row_text(s, 6).substr(0, text.size()), text) << row_text(s, 6);
    };
}

// Ten slots of eight columns. Slot n starts at column 8 * (n - 1) + 1, so slot 3 covers 17 to 24,
// with its label from column 18.
const std::string normal_bar =
    "1About  2       3Messag 4       5Short  6       7       8Delete 9Next   10Quit  ";

TEST(ViewerLayout, PanelHeadingsAndKeyBarLabelSets) {
    File f = grouped({2, 1});
    // The message is needed for the Messag label in slot 3.
    add_message(f, 3);
    ScriptedDevice d;
    d.frames(1).check([](const TextScreen& s) {
        EXPECT_EQ(row_text(s, 1).substr(20, 38), banner);
        EXPECT_EQ(attr(s, 1, 1), 0x4F);
        EXPECT_EQ(text_at(s, 1, 2, 19), "  Songname: a song ");
        EXPECT_EQ(text_at(s, 55, 2, 14), "Filesize: 2kB ");
        EXPECT_EQ(text_at(s, 1, 3, 22), "Moduletype: Protracker");
        EXPECT_EQ(text_at(s, 45, 3, 21), "Number of channels: 4");
        EXPECT_EQ(text_at(s, 3, 4, 18), "Filename: test.mod");
        EXPECT_EQ(text_at(s, 53, 4, 22), "Songlength: 3 Patterns");
        EXPECT_EQ(row_text(s, 5), " " + rules(3) + " Instrumentname  " + rules(23) +
                                      " Samplename " + rules(23) + " ");
        EXPECT_EQ(row_text(s, 25), normal_bar);
        EXPECT_EQ(attr(s, 1, 25), 0x07);
        EXPECT_EQ(attr(s, 2, 25), 0x30);
    });
    // Ctrl held by itself empties all the labels. The state lasts until a later step sets another
    // one.
    d.then(Step{{}, {}, {}, shift::ctrl, {}, {}}).frames(1).check([](const TextScreen& s) {
        EXPECT_EQ(row_text(s, 25), "1       2       3       4       5       6       7       "
                                   "8       9       10      ");
    });
    // With Ctrl and Alt both held the Alt labels stay.
    d.then(Step{{}, {}, {}, uint8_t(shift::ctrl | shift::alt), {}, {}})
        .frames(1)
        .check([](const TextScreen& s) {
            EXPECT_EQ(row_text(s, 25), "1       2       3       4       5       6       7       "
                                       "8UnDel  9EGA Ln 10      ");
        });
    // An explicit 0 lets both keys go, and the normal labels must return.
    d.then(Step{{}, {}, {}, uint8_t(0), {}, {}}).frames(1).check([](const TextScreen& s) {
        EXPECT_EQ(row_text(s, 25), normal_bar);
    });
    show(d, f);
    EXPECT_EQ(d.frames_past_script(), 1);
}

TEST(ViewerLayout, HeadingsSizesAndLabelsByFile) {
    struct Case {
        ListForm form;
        uint64_t size;
        std::string heading;
        std::string size_text;
    } cases[] = {
        {ListForm::one_list, 1023,
         rules(3) + " Samplename " + rules(28) + " Samplename " + rules(23), "Filesize: 0kB "},
        {ListForm::none, 1024, rules(78), "Filesize: 1kB "},
        {ListForm::two_lists, 2047,
         rules(3) + " Instrumentname  " + rules(23) + " Samplename " + rules(23), "Filesize: 1kB "},
    };
    // Sizes are cut to whole kilobytes: 1023 gives 0, 1024 gives 1 and 2047 still gives 1. Each
    // heading fills 78 columns, for example 3 + 12 + 28 + 12 + 23 for one list.
    for (const Case& c : cases) {
        File f = single_list(3);
        // The rows stay the same; the form alone decides the heading.
        f.info->names.form = c.form;
        f.info->file_size = c.size;
        ScriptedDevice d;
        d.frames(1).check([&](const TextScreen& s) {
            EXPECT_EQ(text_at(s, 2, 5, 78), c.heading);
            EXPECT_EQ(text_at(s, 55, 2, 14), c.size_text);
            // No song message, no Short/Long: no F3 and F5 labels.
            EXPECT_EQ(text_at(s, 18, 25, 6), "      ");
            EXPECT_EQ(text_at(s, 34, 25, 6), "      ");
        });
        show(d, f);
    }
}

TEST(ViewerScrolling, HeldKeysEndHomeAndBounds) {
    File f = single_list(30);
    ScriptedDevice d;
    // Held PgDn: one line per frame, stopping at the last page.
    d.then(Step{{}, {}, {}, {}, held::page_down, {}}).frames(20).check([](const TextScreen& s) {
        // Rows 6 to 24 show 19 lines, so the last page of 30 starts at 30 - 19 = 11. Twenty frames
        // are more than the way there takes.
        EXPECT_EQ(text_at(s, 1, 6, 7), "left 11");
        EXPECT_EQ(text_at(s, 1, 24, 7), "left 29");
        EXPECT_EQ(text_at(s, 41, 24, 8), "right 29");
    });
    // Both held: nothing moves.
    d.then(Step{{}, {}, {}, {}, uint16_t(held::page_down | held::page_up), {}})
        .frames(5)
        .check(top_is("left 11 "));
    // The step itself is a pass too, so with three more frames the list moves four lines, from 11
    // to 7.
    d.then(Step{{}, {}, {}, {}, held::page_up, {}})
        .frames(3)
        .then(Step{{}, {}, {}, {}, uint16_t(0), {}});
    d.check(top_is("left 7 "));
    // Up on the first line and Down on the last page must not leave the list.
    d.key(key::home).check(top_is("left 0 ")).key(key::up).check(top_is("left 0 "));
    d.key(key::end).check(top_is("left 11")).key(key::down).check(top_is("left 11"));
    d.key(key::up).check(top_is("left 10"));
    show(d, f);

    // A list shorter than the area: Down and End do nothing, the rest is blank.
    File small = single_list(10);
    ScriptedDevice d2;
    d2.key(key::down).key(key::end).check([](const TextScreen& s) {
        EXPECT_EQ(text_at(s, 1, 6, 7), "left 0 ");
        EXPECT_EQ(text_at(s, 1, 15, 7), "left 9 ");
        // Ten lines end on row 15, so row 16 is the first blank one.
        EXPECT_EQ(row_text(s, 16), std::string(80, ' '));
    });
    show(d2, small);
}

TEST(ViewerShortLong, NumbersTopAfterSwitchAndLabel) {
    // Ten instruments of three samples make 30 lines in Long and 10 in Short.
    File f = grouped(std::vector<int>(10, 3));
    ScriptedDevice d;
    d.key(key::f5).frames(1).check([](const TextScreen& s) {
        EXPECT_EQ(text_at(s, 1, 6, 10), "  1  inst1");
        // In Short the number on the right is the instrument's sample count, next to the name of
        // its first sample. After the switch back it is the sample's own number again.
        EXPECT_EQ(text_at(s, 41, 6, 12), "  3  smp1.1 ");
        EXPECT_EQ(text_at(s, 1, 15, 11), " 10  inst10");
        EXPECT_EQ(text_at(s, 41, 15, 13), "  3  smp10.1 ");
        EXPECT_EQ(row_text(s, 16), std::string(80, ' ')); // past the last instrument
        EXPECT_EQ(text_at(s, 34, 25, 6), "Long  ");
    });
    d.key(key::f5).frames(1).check([](const TextScreen& s) {
        EXPECT_EQ(text_at(s, 41, 6, 12), "  1  smp1.1 ");
        EXPECT_EQ(text_at(s, 1, 7, 10), "          ");
        EXPECT_EQ(text_at(s, 41, 7, 12), "  2  smp1.2 ");
        EXPECT_EQ(text_at(s, 41, 8, 12), "  3  smp1.3 ");
        EXPECT_EQ(text_at(s, 34, 25, 6), "Short ");
    });
    // Long top 4 (a sample of instrument 2) -> Short top 2 (instrument 3) -> Long top 6.
    for (int i = 0; i < 4; ++i) d.key(key::down);
    d.key(key::f5).check(top_is("  3  inst3"));
    d.key(key::f5).check(top_is("  3  inst3")).check([](const TextScreen& s) {
        EXPECT_EQ(text_at(s, 41, 7, 12), "  2  smp3.2 ");
    });
    show(d, f);

    // Top among the last instrument's samples: Short shows its last page.
    File tail = grouped({2, 25});
    ScriptedDevice d2;
    d2.key(key::end).check(top_is("          ")).key(key::f5).check(top_is("  1  inst1"));
    show(d2, tail);
}

TEST(ViewerMessage, ShowScrollBackAndOnlyWithMessage) {
    File f = grouped({2, 2});
    add_message(f, 100);
    const std::string heading = " " + rules(3) + " Songmessage " + rules(62) + " ";
    ScriptedDevice d;
    d.key(key::f3).frames(1).check([&](const TextScreen& s) {
        EXPECT_EQ(row_text(s, 5), heading);
        EXPECT_EQ(row_text(s, 6), "line 0" + std::string(74, ' '));
        // While the message is shown, F3 leads back to the instruments and F5 loses its label.
        EXPECT_EQ(text_at(s, 17, 25, 7), "3Instr.");
        EXPECT_EQ(text_at(s, 33, 25, 7), "5      ");
    });
    d.key(key::end).check(top_is("line 81 ")).key(key::down).check([](const TextScreen& s) {
        EXPECT_EQ(text_at(s, 1, 6, 8), "line 81 ");
        EXPECT_EQ(text_at(s, 1, 24, 8), "line 99 ");
    });
    d.key(key::f5).check(top_is("line 81 ")); // no Short/Long over the message
    d.key(key::home).check(top_is("line 0 "));
    d.key(key::f3).frames(1).check([](const TextScreen& s) {
        EXPECT_EQ(text_at(s, 2, 5, 20), rules(3) + " Instrumentname  ");
        EXPECT_EQ(text_at(s, 1, 6, 10), "  1  inst1");
        EXPECT_EQ(text_at(s, 17, 25, 14), "3Messag 4     ");
        EXPECT_EQ(text_at(s, 33, 25, 7), "5Short ");
    });
    // Again, after End: the message from its first line.
    d.key(key::f3).key(key::end).key(key::f3).key(key::f3).check(top_is("line 0 "));
    show(d, f);

    File plain = single_list(3);
    ScriptedDevice d2;
    // Without a message F3 does nothing, so heading and list stay as they were.
    d2.key(key::f3).check([](const TextScreen& s) {
        EXPECT_EQ(text_at(s, 2, 5, 14), rules(3) + " Samplename");
        EXPECT_EQ(text_at(s, 1, 6, 6), "left 0");
    });
    show(d2, plain);
}

TEST(ViewerMessage, LineModeSwitchKeepsMessageFromItsTop) {
    File f = single_list(5);
    add_message(f, 30);
    ScriptedDevice d;
    d.key(key::f3).key(key::end).key(key::alt_f9).frames(1).check([](const TextScreen& s) {
        ASSERT_EQ(s.rows(), 50);
        EXPECT_EQ(text_at(s, 2, 5, 15), rules(3) + " Songmessage");
        EXPECT_EQ(text_at(s, 1, 6, 8), "line 11 ");
        EXPECT_EQ(text_at(s, 1, 24, 8), "line 29 ");
        for (int row = 25; row < 50; ++row) EXPECT_EQ(row_text(s, row), std::string(80, ' '));
        EXPECT_EQ(text_at(s, 17, 50, 7), "3Instr.");
    });
    // The list behind the message starts at its first line, so index 4 is on row 10.
    d.key(key::f3).check([](const TextScreen& s) { EXPECT_EQ(text_at(s, 1, 10, 6), "left 4"); });
    show(d, f);
}

TEST(ViewerKeyBar, ClicksGiveFunctionKeys) {
    const int bar = 25;
    struct Case {
        const char* what;
        // Press and release must fall in the same slot, and the shift state that counts is the one
        // at the release. Column 25 is already slot 4, 66 to 70 lies in slot 9 and 75 to 80 in
        // slot 10.
        int press_column, release_column, release_row;
        uint8_t shift;
        bool message_shown;
        int rows;
        ViewerResult result;
    } cases[] = {
        {"F3", 20, 23, bar, 0, true, 25, ViewerResult::next},
        {"other slot", 20, 25, bar, 0, false, 25, ViewerResult::next},
        {"Ctrl cancels", 20, 20, bar, shift::ctrl, false, 25, ViewerResult::next},
        {"Shift cancels", 20, 20, bar, shift::left_shift, false, 25, ViewerResult::next},
        {"Alt-F9 switches", 66, 70, bar, shift::alt, false, 50, ViewerResult::next},
        {"F10 quits", 75, 80, bar, 0, false, 25, ViewerResult::quit},
        {"Alt-F3 is nothing", 20, 20, bar, shift::alt, false, 25, ViewerResult::next},
    };
    for (const Case& c : cases) {
        File f = single_list(3);
        add_message(f, 2);
        ScriptedDevice d;
        d.click(c.press_column, bar, mouse_button::left_pressed)
            .click(c.release_column, c.release_row, mouse_button::left_released, c.shift)
            .frames(1)
            .check([&](const TextScreen& s) {
                // The message heading shows whether F3 took effect, and the row count shows
                // whether Alt-F9 did.
                EXPECT_EQ(text_at(s, 6, 5, 11) == "Songmessage", c.message_shown) << c.what;
                EXPECT_EQ(s.rows(), c.rows) << c.what;
            });
        EXPECT_EQ(show(d, f).result, c.result) << c.what;
    }
}

TEST(ViewerKeyBar, DragReleasedOverEarlierSlotAndAltUnDel) {
    File f = single_list(3);
    add_message(f, 2);
    ScriptedDevice d;
    // The first click opens the message and the F3 key closes it again. This leaves a remembered
    // press on slot 3 for the drag below.
    d.click(20, 25, mouse_button::left_pressed).click(20, 25, mouse_button::left_released);
    d.key(key::f3).frames(1).check(
        [](const TextScreen& s) { EXPECT_EQ(text_at(s, 6, 5, 10), "Samplename"); });
    // A drag from the list released over slot 3: the earlier press still counts.
    d.click(10, 10, mouse_button::left_pressed).click(21, 25, mouse_button::left_released);
    d.frames(1).check([](const TextScreen& s) { EXPECT_EQ(text_at(s, 6, 5, 11), "Songmessage"); });
    // F8 confirmed, then Alt with a click on slot 8 takes the mark away.
    d.key(key::f8).key(key::alt_d).frames(1).check([](const TextScreen& s) {
        EXPECT_EQ(text_at(s, 13, 4, 14), "**  Deleted **");
    });
    // Columns 57 to 64 are slot 8, so with Alt this is Alt-F8.
    d.click(60, 25, mouse_button::left_pressed)
        .click(60, 25, mouse_button::left_released, shift::alt);
    d.frames(1).check([](const TextScreen& s) { EXPECT_EQ(text_at(s, 13, 4, 9), "test.mod "); });
    EXPECT_FALSE(show(d, f).marked_deleted);
}

TEST(ViewerDrag, CountdownByDistanceFromMiddle) {
    struct Case {
        int terminal_rows;
        // The farther the pointer is from the middle, the shorter the wait between two lines. On
        // row 17 the first pass scrolls at once and the next line comes at pass 21; on row 24 each
        // pass scrolls.
        int row;
        int frames;
        const char* top;
    } cases[] = {
        {50, 17, 1, "left 1 "},
        {50, 17, 20, "left 1 "},
        {50, 17, 21, "left 2 "}, // every 20 passes
        {50, 14, 40, "left 0 "},
        {50, 16, 40, "left 0 "}, // the middle rows
        {50, 24, 5, "left 5 "},  // every pass
        // On 24 rows the middle is row 15 too, and the waits are a pass shorter.
        {24, 17, 19, "left 1 "},
        {24, 17, 20, "left 2 "},
        {24, 14, 40, "left 0 "},
        {24, 16, 40, "left 0 "},
        {24, 23, 5, "left 5 "},
    };
    for (const Case& c : cases) {
        File f = single_list(60);
        ScriptedDevice d(c.terminal_rows);
        // The press is itself the first pass, so one frame fewer is added.
        d.click(10, c.row, mouse_button::left_pressed).frames(c.frames - 1).check(top_is(c.top));
        // While a drag makes a key every pass the keyboard waits: release.
        d.click(10, c.row, mouse_button::left_released);
        show(d, f);
    }
    // Pressed near the top and held on row 6: scrolls up every pass; a release stops it.
    File f = single_list(60);
    ScriptedDevice d;
    // The last page of 60 lines starts at 41. The press and two frames are three passes, which
    // gives 38.
    d.key(key::end).click(10, 6, mouse_button::left_pressed).frames(2).check(top_is("left 38"));
    // The pass that takes the release still moves one line, to 37. The frames after it must leave
    // the list alone.
    d.click(10, 6, mouse_button::left_released).frames(5).check(top_is("left 37"));
    show(d, f);
}

TEST(MessageBox, AboutBoxLayoutEscAndRestore) {
    File f = single_list(30);
    ScriptedDevice d;
    std::vector<uint8_t> before;
    // The picture before the box is kept to compare both the shadow and the restored screen with
    // it.
    d.frames(2).check([&](const TextScreen& s) { before = s.bytes(); });
    d.key(key::f1).check([&](const TextScreen& s) {
        // The box is 50 columns wide, 15 to 64: a corner, 20 rules, the title of 7, 21 rules and a
        // corner.
        EXPECT_EQ(text_at(s, 15, 7, 50),
                  "\xC9" + std::string(20, '\xCD') + " About " + std::string(21, '\xCD') + "\xBB");
        // The title has its own colour on columns 36 to 42; column 35 is still frame.
        EXPECT_EQ(attr(s, 36, 7), 0xF7);
        EXPECT_EQ(attr(s, 42, 7), 0xF7);
        EXPECT_EQ(attr(s, 35, 7), 0x7F);
        EXPECT_EQ(text_at(s, 15, 16, 50), "\xBA" + std::string(16, ' ') + "Sondrix authors" +
                                              std::string(17, ' ') + "\xBA");
        EXPECT_EQ(text_at(s, 15, 20, 1), "\xC8");
        EXPECT_EQ(text_at(s, 36, 18, 6), "  OK  ");
        EXPECT_EQ(attr(s, 38, 18), 0xE0); // the hot letter of the focused button
        // The shadow: right of the box and under it, characters kept.
        EXPECT_EQ(attr(s, 65, 8), 0x07);
        EXPECT_EQ(attr(s, 16, 21), 0x07);
        // The bytes hold a character and then its colour for each cell, row by row. Row 21, column
        // 16 is therefore at 2 * (20 * 80 + 15), and the colour is one byte later.
        EXPECT_EQ(s.cell(16, 21).character, before[2 * (20 * 80 + 15)]);
        // The shadow is shifted to the right, so the cell under the box's left edge keeps its
        // colour.
        EXPECT_EQ(attr(s, 15, 21), before[2 * (20 * 80 + 14) + 1]);
    });
    // One button: the focus stays on it.
    d.key(key::tab).key(key::right).check([](const TextScreen& s) {
        EXPECT_EQ(attr(s, 38, 18), 0xE0);
    });
    // Closing must put back every character and colour that the box and its shadow covered.
    d.key(key::esc).check([&](const TextScreen& s) { EXPECT_EQ(s.bytes(), before); });
    show(d, f);
}

TEST(MessageBox, DeleteBoxKeys) {
    struct Case {
        std::vector<uint16_t> keys;
        bool marked;
    } cases[] = {
        {{key::enter}, false}, // Cancel has the focus
        {{key::tab, key::enter}, true},
        {{key::space, key::enter}, true}, // Space moves the focus, chooses nothing
        {{key::left, key::left, key::enter}, false},
        {{key::alt_d}, true},
        {{'d', key::alt_v, key::esc}, false}, // plain letters and Alt-V choose nothing
        {{key::esc}, false},
    };
    for (const Case& c : cases) {
        File f = single_list(3);
        ScriptedDevice d;
        d.key(key::f8);
        for (uint16_t k : c.keys) d.key(k);
        // The mark is checked twice: as the panel shows it and in the answer given to the caller.
        d.frames(1).check([&](const TextScreen& s) {
            EXPECT_EQ(text_at(s, 13, 4, 14) == "**  Deleted **", c.marked) << c.keys.size();
        });
        EXPECT_EQ(show(d, f).marked_deleted, c.marked) << c.keys.size();
    }
}

TEST(MessageBox, DeleteBoxHotLettersFocusAndRestore) {
    File f = single_list(30);
    ScriptedDevice d;
    std::vector<uint8_t> before;
    d.frames(2).check([&](const TextScreen& s) { before = s.bytes(); });
    d.key(key::f8).check([](const TextScreen& s) {
        EXPECT_EQ(text_at(s, 28, 12, 6), "Delete");
        EXPECT_EQ(text_at(s, 46, 12, 6), "Cancel");
        // A button without focus has black text with a hot letter in another colour. Cancel has
        // the focus and other colours, and its hot letter is the second one, in column 47.
        EXPECT_EQ(attr(s, 28, 12), 0xF0);
        EXPECT_EQ(attr(s, 27, 12), 0xF7);
        EXPECT_EQ(attr(s, 45, 12), 0xE4);
        EXPECT_EQ(attr(s, 47, 12), 0xE0);
        EXPECT_EQ(s.cell(36, 12), (Cell{0xDC, 0x70}));
        // With 0x77 the character has the colour of its background and can't be seen. The button's
        // shadow thus starts one column to the right, at 27.
        EXPECT_EQ(s.cell(26, 13), (Cell{0xDF, 0x77}));
        EXPECT_EQ(s.cell(27, 13), (Cell{0xDF, 0x70}));
    });
    // Alt-V belongs to no button and leaves the box open. Tab then swaps the colours of the two
    // buttons.
    d.key(key::alt_v).key(key::tab).check([](const TextScreen& s) {
        EXPECT_EQ(text_at(s, 20, 7, 1), "\xC9"); // still open
        EXPECT_EQ(attr(s, 27, 12), 0xE4);
        EXPECT_EQ(attr(s, 28, 12), 0xE0);
        EXPECT_EQ(attr(s, 45, 12), 0xF7);
        EXPECT_EQ(attr(s, 47, 12), 0xF0);
    });
    // A second Tab returns the focus to Cancel, so Enter closes the box without a mark and the old
    // screen must come back whole.
    d.key(key::tab).key(key::enter).check([&](const TextScreen& s) {
        EXPECT_EQ(s.bytes(), before);
    });
    EXPECT_FALSE(show(d, f).marked_deleted);
}

TEST(MessageBox, MousePressDragAndRelease) {
    // A pressed button moves one column to the right, from 26-35 to 27-36, and covers the place of
    // its shadow. The hot letter moves along, from 28 to 29.
    auto pressed_look = [](const TextScreen& s) {
        EXPECT_EQ(attr(s, 26, 12), 0x77);
        EXPECT_EQ(attr(s, 27, 12), 0xE4);
        EXPECT_EQ(attr(s, 36, 12), 0xE4);
        EXPECT_EQ(text_at(s, 26, 12, 11), "   Delete  ");
        EXPECT_EQ(attr(s, 29, 12), 0xE0);
        // The lower shadow is hidden by giving it the background's colour.
        for (int c = 26; c <= 36; ++c) EXPECT_EQ(attr(s, c, 13), 0x77) << c;
        EXPECT_EQ(attr(s, 45, 12), 0xF7); // the focus left Cancel
    };
    // Back in place with its shadow, but still in the focus colours, since the press took the
    // focus from Cancel.
    auto released_look = [](const TextScreen& s) {
        EXPECT_EQ(text_at(s, 26, 12, 11), "  Delete  \xDC");
        EXPECT_EQ(attr(s, 27, 12), 0xE4);
        EXPECT_EQ(attr(s, 28, 12), 0xE0);
        EXPECT_EQ(attr(s, 36, 12), 0x70);
        EXPECT_EQ(attr(s, 26, 13), 0x77);
        EXPECT_EQ(attr(s, 27, 13), 0x70);
    };
    File f = single_list(3);
    ScriptedDevice d;
    d.key(key::f8).click(30, 12, mouse_button::left_pressed).check(pressed_look);
    // While the button is held, its look follows the pointer: released outside, pressed again on
    // return. Column 36 counts as inside, because the pressed button covers it.
    d.point(50, 20).check(released_look).point(36, 12).check(pressed_look);
    // The choice is made at the release over the button, not at the press.
    d.click(36, 12, mouse_button::left_released).frames(1).check([](const TextScreen& s) {
        EXPECT_EQ(text_at(s, 13, 4, 14), "**  Deleted **");
    });
    EXPECT_TRUE(show(d, f).marked_deleted);

    // Released beside the button: nothing chosen, drawn released, box open.
    File g = single_list(3);
    ScriptedDevice d2;
    d2.key(key::f8).click(30, 12, mouse_button::left_pressed);
    d2.click(50, 20, mouse_button::left_released).check(released_look);
    // A release with no press after it does nothing either.
    d2.click(30, 12, mouse_button::left_released).check(released_look);
    // Esc can close the box only because the two releases before it chose nothing.
    d2.key(key::esc);
    EXPECT_FALSE(show(d2, g).marked_deleted);
}

TEST(DeleteMark, LongestNameHiddenAndShownAgain) {
    const std::string name = "abcdefghijklmnopqrstuvwxyz0123456789ABC";
    // The columns expected below are worked out from this length.
    ASSERT_EQ(name.size(), 39u);
    File f = single_list(3);
    set_cell(f.info->file_name, sizeof f.info->file_name, name.c_str());
    ScriptedDevice d;
    d.key(key::f8).check([&](const TextScreen& s) {
        // The box grows to keep the whole name inside its frame.
        EXPECT_EQ(text_at(s, 19, 10, 43), "\xBA " + name + " \xBA");
    });
    d.key(key::tab).key(key::enter).check([](const TextScreen& s) {
        // The mark has 14 characters, and 26 blanks must wipe the rest of the long name. The S
        // behind them begins the song length heading, which stays untouched.
        EXPECT_EQ(text_at(s, 13, 4, 41), "**  Deleted **" + std::string(26, ' ') + "S");
    });
    // On a file already marked F8 opens no box, so the corner is missing.
    d.key(key::f8).check([](const TextScreen& s) { EXPECT_NE(text_at(s, 19, 7, 1), "\xC9"); });
    // Alt-F8 removes the mark, and the whole name returns in the panel's colour.
    d.key(key::alt_f8).check([&](const TextScreen& s) {
        EXPECT_EQ(text_at(s, 13, 4, 41), name + " S");
        EXPECT_EQ(attr(s, 13, 4), 0x1F);
    });
    EXPECT_FALSE(show(d, f).marked_deleted);
}

TEST(ViewerCommands, LeavingAndTheMarkPerFile) {
    struct Case {
        uint16_t key;
        ViewerResult result;
    } cases[] = {{key::esc, ViewerResult::next},
                 {key::f9, ViewerResult::next},
                 {key::f10, ViewerResult::quit},
                 {key::alt_x, ViewerResult::quit},
                 {key::quit_letter, ViewerResult::quit}};
    for (const Case& c : cases) {
        File f = single_list(3);
        ScriptedDevice d;
        d.key(c.key);
        EXPECT_EQ(show(d, f).result, c.result) << c.key;
        // No frame was asked for after the script, so the key itself ended the show.
        EXPECT_EQ(d.frames_past_script(), 0) << c.key;
    }
    ScriptedDevice d;
    Viewer v(d, banner);
    File first = single_list(3), second = single_list(3);
    // F9 ends the first file here. The steps queued after that show are played for the second file
    // on the same viewer.
    d.key(key::f8).key(key::alt_d).key(key::f9);
    EXPECT_TRUE(show(d, first, &v).marked_deleted);
    // The next file starts unmarked, and F8 asks again.
    d.frames(1).check([](const TextScreen& s) { EXPECT_EQ(text_at(s, 13, 4, 9), "test.mod "); });
    d.key(key::f8).check([](const TextScreen& s) { EXPECT_EQ(text_at(s, 20, 7, 1), "\xC9"); });
    // Marked and then unmarked before leaving, so the answer must be false although Delete was
    // confirmed.
    d.key(key::alt_d).key(key::alt_f8).key(key::esc);
    EXPECT_FALSE(show(d, second, &v).marked_deleted);
}

TEST(ViewerCommands, LineModeSwitchRedrawsRescalesAndKeepsMark) {
    File f = single_list(60);
    ScriptedDevice d;
    // Positions are in pixels, eight to a cell and counted from 0, so 8 * 24 is row 25.
    d.mouse().on_motion(8 * 10, 8 * 24); // pointer on the key bar
    d.key(key::f8).key(key::alt_d).key(key::alt_f9).frames(1).check([&](const TextScreen& s) {
        ASSERT_EQ(s.rows(), 50);
        EXPECT_EQ(text_at(s, 1, 50, 16), "1About  2       ");
        // Rows 6 to 49 hold 44 lines, the last of them index 43.
        EXPECT_EQ(text_at(s, 1, 49, 7), "left 43");
        EXPECT_EQ(text_at(s, 13, 4, 14), "**  Deleted **");
        // The pointer must be rescaled with the screen, or it would no longer be on the key bar.
        EXPECT_EQ(d.mouse().pointer_row(), 50);
        EXPECT_TRUE(s.cursor_hidden());
    });
    d.key(key::alt_f9).frames(1).check([&](const TextScreen& s) {
        EXPECT_EQ(s.rows(), 25);
        EXPECT_EQ(text_at(s, 1, 25, 16), "1About  2       ");
        EXPECT_EQ(d.mouse().pointer_row(), 25);
    });
    show(d, f);
    EXPECT_EQ(d.line_mode_switches(), 2);

    // Without an EGA or VGA the key is ignored.
    ScriptedDevice d2;
    Viewer v(d2, banner);
    // With line modes not offered, neither the device may be switched nor the host mode noted as
    // switched.
    v.set_line_modes_offered(false);
    v.set_host_mode({.active = true});
    d2.key(key::alt_f9);
    show(d2, f, &v);
    EXPECT_EQ(d2.line_mode_switches(), 0);
    EXPECT_FALSE(v.host_mode().line_mode_switched);
}

TEST(ViewerCommands, FirstLineModeSwitchIsNotedForTheHostAndEndsTheHostFrame) {
    struct Case {
        const char* what;
        // The fields are: host active, host font, line mode already switched. The host's frame is
        // expected where the font is set and no switch has happened yet.
        HostMode mode;
        bool host_frame_before;
        bool switched_after;
    } cases[] = {
        {"host", {true, false, false}, false, true},
        {"host font", {true, true, false}, true, true},
        {"host, switched", {true, false, true}, false, true},
        {"host font, switched", {true, true, true}, false, true},
        {"no host", {}, false, false},
    };
    for (const Case& c : cases) {
        File f = single_list(3);
        ScriptedDevice d;
        Viewer v(d, banner);
        v.set_host_mode(c.mode);
        // The Delete box's right edge: BDh in the host's frame style.
        d.key(key::f8).check([&](const TextScreen& s) {
            // Column 59 is the right edge of the box, on a row below its top corner.
            EXPECT_EQ(s.cell(59, 8).character, c.host_frame_before ? 0xBD : 0xBA) << c.what;
        });
        // The second switch returns to the first line mode, yet the note for the host must stay
        // set.
        d.key(key::esc).key(key::alt_f9).key(key::alt_f9);
        show(d, f, &v);
        EXPECT_EQ(v.host_mode().line_mode_switched, c.switched_after) << c.what;
        // The switch ends the use of the host's frame but doesn't change what is recorded about
        // the font.
        EXPECT_EQ(v.host_mode().host_font, c.mode.host_font) << c.what;
    }
}

// A terminal of 24 rows: the same screen, the list area one line shorter.
const std::string key_bar_end = "8Delete 9Next   10Quit  ";

TEST(ViewerOn24Rows, ListAreaOfEighteenLinesAndKeyBarOnRow24) {
    File f = single_list(30);
    ScriptedDevice d(fewest_rows);
    auto key_bar_on_24 = [](const TextScreen& s) {
        ASSERT_EQ(s.rows(), 24);
        EXPECT_EQ(text_at(s, 1, 24, 9), "1About  2");
        EXPECT_EQ(text_at(s, 57, 24, 24), key_bar_end);
        EXPECT_EQ(attr(s, 1, 24), 0x07);
        EXPECT_EQ(attr(s, 2, 24), 0x30);
        EXPECT_EQ(attr(s, 1, 23), 0x1F);
    };
    d.frames(1).check(key_bar_on_24).check([](const TextScreen& s) {
        EXPECT_EQ(text_at(s, 1, 6, 7), "left 0 ");
        // The list has rows 6 to 23, which is 18 lines, so the first page ends with index 17 and
        // the last page of 30 starts at 12.
        EXPECT_EQ(text_at(s, 1, 23, 7), "left 17");
    });
    d.key(key::end).check(key_bar_on_24).check([](const TextScreen& s) {
        EXPECT_EQ(text_at(s, 1, 6, 7), "left 12");
        EXPECT_EQ(text_at(s, 1, 23, 7), "left 29");
        EXPECT_EQ(text_at(s, 41, 23, 8), "right 29");
    });
    // Down is refused on the last page and Up moves one line, which leaves the held key below a
    // single line to go.
    d.key(key::down).check(top_is("left 12")).key(key::up).check(top_is("left 11"));
    // Held PgDn stops at the same last page.
    d.then(Step{{}, {}, {}, {}, held::page_down, {}}).frames(5).check(top_is("left 12"));
    d.then(Step{{}, {}, {}, {}, uint16_t(0), {}});
    d.key(key::home).check(top_is("left 0 "));
    // No tall mode on such a terminal: Alt-F9 redraws the same 24 rows.
    d.key(key::alt_f9).frames(1).check(key_bar_on_24).check(top_is("left 0 "));
    show(d, f);
    // The switch is still asked of the device and counted, although the rows stay the same.
    EXPECT_EQ(d.line_mode_switches(), 1);
}

TEST(ViewerOn24Rows, SongMessageAndShortLong) {
    File f = grouped(std::vector<int>(10, 3));
    add_message(f, 100);
    ScriptedDevice d(fewest_rows);
    d.key(key::f3).frames(1).check([](const TextScreen& s) {
        EXPECT_EQ(text_at(s, 6, 5, 11), "Songmessage");
        EXPECT_EQ(text_at(s, 17, 24, 7), "3Instr.");
    });
    d.key(key::end).check([](const TextScreen& s) {
        EXPECT_EQ(text_at(s, 1, 6, 8), "line 82 ");
        EXPECT_EQ(text_at(s, 1, 23, 8), "line 99 ");
        EXPECT_EQ(text_at(s, 1, 24, 9), "1About  2");
    });
    d.key(key::f3).frames(1).check([](const TextScreen& s) {
        EXPECT_EQ(text_at(s, 1, 6, 10), "  1  inst1");
        EXPECT_EQ(text_at(s, 17, 24, 14), "3Messag 4     ");
    });
    // 30 lines Long, 10 Short: the top instrument of Long's last page stays on top.
    d.key(key::end)
        .check(top_is("  5  inst5"))
        .key(key::f5)
        .frames(1)
        .check([](const TextScreen& s) {
            EXPECT_EQ(text_at(s, 1, 6, 10), "  5  inst5");
            EXPECT_EQ(text_at(s, 1, 11, 11), " 10  inst10");
            EXPECT_EQ(row_text(s, 12), std::string(80, ' '));
            EXPECT_EQ(text_at(s, 33, 24, 7), "5Long  ");
        });
    show(d, f);
}

TEST(ViewerOn24Rows, BoxesFitAboveTheKeyBarAndPutTheScreenBack) {
    File f = single_list(30);
    ScriptedDevice d(fewest_rows);
    std::vector<uint8_t> before;
    d.frames(2).check([&](const TextScreen& s) { before = s.bytes(); });
    d.key(key::f1).check([&](const TextScreen& s) {
        EXPECT_EQ(text_at(s, 15, 7, 1), "\xC9");
        EXPECT_EQ(text_at(s, 36, 18, 6), "  OK  ");
        EXPECT_EQ(text_at(s, 15, 20, 1), "\xC8");
        EXPECT_EQ(attr(s, 16, 21), 0x07); // the shadow
        EXPECT_EQ(attr(s, 16, 22), before[2 * (21 * 80 + 15) + 1]);
        EXPECT_EQ(text_at(s, 57, 24, 24), key_bar_end);
    });
    // Letters mean nothing in a box: q leaves it open.
    d.key(key::quit_letter).check([](const TextScreen& s) {
        EXPECT_EQ(text_at(s, 15, 7, 1), "\xC9");
    });
    d.key(key::esc).check([&](const TextScreen& s) { EXPECT_EQ(s.bytes(), before); });
    // ? lists the keys, its columns kept by lines of one width.
    d.key(key::keys_letter).check([&](const TextScreen& s) {
        EXPECT_NE(row_text(s, 7).find("\xCD Keys \xCD"), std::string::npos);
        struct Cell {
            int column, row;
            std::string text;
        };
        for (const Cell& c :
             {Cell{10, 7, "\xC9"}, Cell{12, 9, "Up, Down, Home, End"},
              Cell{33, 9, "scroll the list"}, Cell{12, 15, "F10, q, Alt-X"}, Cell{33, 15, "quit"},
              Cell{12, 16, "F1; ?"}, Cell{33, 16, "About; this list"}, Cell{10, 20, "\xC8"},
              Cell{57, 24, key_bar_end}})
            EXPECT_EQ(text_at(s, c.column, c.row, c.text.size()), c.text) << c.row;
    });
    d.key(key::esc).check([&](const TextScreen& s) { EXPECT_EQ(s.bytes(), before); });
    d.key(key::f8).check([](const TextScreen& s) {
        EXPECT_EQ(text_at(s, 28, 12, 6), "Delete");
        EXPECT_EQ(attr(s, 21, 15), 0x07); // the shadow under it
    });
    d.key(key::tab).key(key::enter).check([&](const TextScreen& s) {
        EXPECT_EQ(text_at(s, 13, 4, 14), "**  Deleted **");
        // Below the panel every cell is as it was.
        const size_t panel_bytes = 2 * 4 * 80;
        EXPECT_TRUE(std::equal(s.bytes().begin() + panel_bytes, s.bytes().end(),
                               before.begin() + panel_bytes));
    });
    EXPECT_TRUE(show(d, f).marked_deleted);
}

TEST(ViewerOn24Rows, KeyBarClicksOnRow24) {
    struct Click {
        const char* what;
        int press_row, release_column, release_row;
        bool message_shown;
        ViewerResult result;
    } clicks[] = {
        {"F3", 24, 23, 24, true, ViewerResult::next},
        {"released in the list", 24, 20, 23, false, ViewerResult::next},
        {"F10 quits", 24, 76, 24, false, ViewerResult::quit},
    };
    for (const Click& c : clicks) {
        File f = single_list(3);
        add_message(f, 2);
        ScriptedDevice d(fewest_rows);
        // Press and release share a column, so the cases differ just in the row of the release and
        // in the slot.
        const int press_column = c.release_column;
        d.click(press_column, c.press_row, mouse_button::left_pressed)
            .click(c.release_column, c.release_row, mouse_button::left_released)
            .frames(1)
            .check([&](const TextScreen& s) {
                EXPECT_EQ(text_at(s, 6, 5, 11) == "Songmessage", c.message_shown) << c.what;
            });
        EXPECT_EQ(show(d, f).result, c.result) << c.what;
    }
}

} // namespace
} // namespace sondrix::test
