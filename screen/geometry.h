// The shapes of text screen the viewer draws on: 80 columns by the PC's 25
// rows, by 24 where the terminal has no more (the list area is then one
// line shorter), or the tall mode of as many rows as the terminal has, up
// to 50. Everything that decides a grid's height asks here.
#pragma once

namespace sondrix {

inline constexpr int video_mode_colour = 3; // colour text at the normal height
inline constexpr int video_mode_tall = 64;  // the same with more than 25 rows
inline constexpr int standard_columns = 80;
inline constexpr int standard_rows = 25;
// The layout's least: every box and the key bar still fit.
inline constexpr int fewest_rows = 24;
inline constexpr int tallest_rows = 50;

struct Geometry {
    int video_mode = video_mode_colour;
    int rows = standard_rows;
    int columns = standard_columns;
    bool operator==(const Geometry&) const = default;
};

// A terminal this size shows the viewer; a smaller one gets a notice.
constexpr bool fits_viewer(int terminal_columns, int terminal_rows) {
    return terminal_columns >= standard_columns && terminal_rows >= fewest_rows;
}

// The grid on a terminal of terminal_rows: the tall mode where it is wanted
// and the terminal has more than 25 rows, else the normal height.
Geometry grid_for_terminal(int terminal_rows, bool tall_wanted);

} // namespace sondrix
