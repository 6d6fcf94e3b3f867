#include "viewer/name_list.h"

#include <algorithm>
#include <cstring>

namespace sondrix {

namespace {

constexpr int right_column = 41;
constexpr size_t number_width = 3; // the sample number, right-aligned

int row_count(const ModuleInfo& info) {
    return std::clamp<int>(info.name_row_count, 0, name_list_rows);
}

bool instrument_row(const ModuleInfo& info, int row) {
    return info.name_list[row].left[0] != '\0';
}

// A continuation row right under an instrument row: its instrument has
// more than one sample.
bool second_sample_row(const ModuleInfo& info, int row) {
    return row >= 1 && !instrument_row(info, row) && instrument_row(info, row - 1);
}

void write_cell(TextScreen& s, int column, int row, const char* cell) {
    s.set_write_position(column, row);
    s.write_text(std::string_view(cell, strnlen(cell, cell_width - 1)));
}

} // namespace

bool offers_short_long(const ModuleInfo& info) {
    return info.names_grouped;
}

int row_for_line(const ModuleInfo& info, const ListView& view, int line) {
    // Lines past the end are blank, and nothing past the list's 256 rows is read.
    if (line < 0 || line >= row_count(info)) return -1;
    if (view.short_mode == 0) return line;
    int full = std::clamp(view.full_row_count, 0, name_list_rows);
    for (int row = 0, seen = 0; row < full; ++row) {
        if (instrument_row(info, row) && seen++ == line) return row;
    }
    return -1;
}

void draw_names(TextScreen& s, const ModuleInfo& info, ListView& view, int top) {
    const int visible = visible_lines(s);
    s.clear_list_text(visible * s.columns());
    for (int d = 0; d < visible; ++d) {
        int row = row_for_line(info, view, top + d);
        if (row < 0) continue;
        write_cell(s, 1, list_first_row + d, info.name_list[row].left);
        write_cell(s, right_column, list_first_row + d, info.name_list[row].right);
    }
    view.view_top = top;
}

void switch_short_long(ModuleInfo& info, ListView& view) {
    if (view.short_mode == 0) {
        const int full = row_count(info);
        view.full_row_count = full;
        int instruments = 0;
        for (int i = 0; i < full; ++i) {
            if (instrument_row(info, i)) {
                ++instruments;
            } else if (second_sample_row(info, i)) {
                int j = i + 1;
                while (j < full && !instrument_row(info, j)) ++j;
                // The number of the instrument's last sample is its sample count.
                std::memcpy(info.name_list[i - 1].right, info.name_list[j - 1].right, number_width);
            }
        }
        info.name_row_count = static_cast<int16_t>(instruments);
        view.short_mode = 1;
    } else {
        const int full = std::clamp(view.full_row_count, 0, name_list_rows);
        info.name_row_count = static_cast<int16_t>(full);
        for (int i = 1; i < full; ++i) {
            if (second_sample_row(info, i)) std::memcpy(info.name_list[i - 1].right, "  1", 3);
        }
        view.short_mode = 0;
    }
}

int top_after_switch(const ModuleInfo& info, const ListView& view, int old_top, int visible) {
    const int full = std::clamp(view.full_row_count, 0, name_list_rows);
    if (view.short_mode == 1) {
        // Old top is a row: the instrument at or after it goes to the top.
        int a = std::max(old_top, 0);
        while (a < full && !instrument_row(info, a)) ++a;
        // Among the last instrument's samples: the last page of the list.
        if (a >= full) return std::max(row_count(info) - visible, 0);
        int before = 0;
        for (int row = 0; row < a; ++row) before += instrument_row(info, row) ? 1 : 0;
        return before;
    }
    // Old top is a Short line: the row of that instrument.
    for (int row = 0, seen = 0; row < full; ++row) {
        if (instrument_row(info, row) && seen++ == old_top) return row;
    }
    return 0;
}

} // namespace sondrix
