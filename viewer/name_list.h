// The list area's name view: the two-column name list drawn from a line,
// and the Short/Long switch that folds an instrument's samples into one
// line.
#pragma once

#include <cstdint>

#include "formats/module_info.h"
#include "screen/grid.h"

namespace sondrix {

// Shared with the song message view: view_top is the line on row 6.
struct ListView {
    int view_top = 0;
    uint8_t short_mode = 0; // 1: only instrument rows are lines
    int full_row_count = 0; // the whole list's rows while Short is on
};

// Lines of the list area.
inline int visible_lines(const TextScreen& s) {
    return s.rows() - list_first_row;
}

// Names that come grouped by instrument, each with its samples.
bool offers_short_long(const ModuleInfo& info);

// The name_list row shown for a line, or -1 for a blank line.
int row_for_line(const ModuleInfo& info, const ListView& view, int line);
void draw_names(TextScreen& s, const ModuleInfo& info, ListView& view, int top);

// Flips short_mode and rewrites the sample counts on instrument rows.
void switch_short_long(ModuleInfo& info, ListView& view);
// The top that keeps the same instrument at the top after a switch, for
// the mode the view is now in.
int top_after_switch(const ModuleInfo& info, const ListView& view, int old_top, int visible);

} // namespace sondrix
