// The viewer's fixed screen: title row, information panel, column headings,
// the list area and the function-key bar with its label sets.
#pragma once

#include <string_view>

#include "formats/module_info.h"
#include "screen/grid.h"
#include "screen/mouse.h"

namespace sondrix {

inline constexpr int key_count = 10;
inline constexpr int label_size = 7; // six characters and the terminator
inline constexpr int panel_first_row = 2;
inline constexpr int heading_row = 5;
inline constexpr uint8_t rule_char = 0xC4;

enum LabelSet { labels_normal = 0, labels_alt = 1, labels_digits = 2 };

// Kept for the whole run: the F3 and F5 entries change with the view.
struct KeyLabels {
    char normal[key_count][label_size] = {"About", "", "",       "",     "",
                                          "",      "", "Delete", "Next", "Quit"};
    char alt[key_count][label_size] = {"", "", "", "", "", "", "", "UnDel", "EGA Ln", ""};
};

// Key 3: 0 "Messag", 1 "Instr."; key 5: 0 "Short", 1 "Long"; a negative
// choice empties the entry. Other keys are left alone.
void set_label(KeyLabels& labels, int key, int choice);
// Digits, then the labels of set 0 or 1; set 2 shows the digits alone.
void draw_key_labels(TextScreen& s, Mouse& mouse, const KeyLabels& labels, int set);

// What stays from file to file: colours, the banner, the key-bar colours.
void draw_static_frame(TextScreen& s, std::string_view banner);
// Rows 2 to 5 filled, and the six entries of the information panel.
void draw_panel(TextScreen& s, const ModuleInfo& info);
void draw_column_headings(TextScreen& s, ListForm form);

// The attribute of the title row: the title's foreground on red.
uint8_t title_row_attribute(const TextScreen& s);

} // namespace sondrix
