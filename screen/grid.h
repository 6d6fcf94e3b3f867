// The PC text screen as a grid of cells: one character byte (code page 437)
// and one attribute byte per cell, stored row after row from column 1 of
// row 1. Positions are 1-based (column, row). Everything the viewer and the
// message box draw goes through here; the terminal is somebody else's job.
//
// Like the PC screen the operations do no layout checks of their own (text
// runs on into the next row), but no write ever lands outside the grid.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "screen/colours.h"
#include "screen/geometry.h"

namespace sondrix {

inline constexpr int list_first_row = 6;
inline constexpr int key_bar_width = 80;

struct Cell {
    uint8_t character = ' ';
    uint8_t attribute = 0x07;
    bool operator==(const Cell&) const = default;
};

class TextScreen {
  public:
    TextScreen() { set_mode(video_mode_colour, standard_rows); }

    // What a mode set does: a blank grid (spaces, light grey on black), the
    // cursor shown again; a mode 3 set also turns blinking back on.
    void set_mode(int mode, int rows, int columns = standard_columns);
    // Mode 3 with more than 25 rows reads as 64.
    Geometry read_geometry() const;
    int rows() const { return rows_; }
    int columns() const { return columns_; }

    void hide_cursor() { cursor_hidden_ = true; }
    bool cursor_hidden() const { return cursor_hidden_; }
    // From now on attribute bit 7 selects the bright backgrounds.
    void blinking_off() { blinking_ = false; }
    bool blinking() const { return blinking_; }

    void set_write_position(int column, int row);
    int write_column() const { return write_column_; }
    int write_row() const { return write_row_; }

    // Characters only, from the write position on, until the end of the
    // text or its first zero byte; the column then advances by the count
    // written, past the row's end if need be, so the next write follows on.
    void write_text(std::string_view text);
    // printf-style, written with characters and the attribute made of
    // foreground (0-15) and background (0-7); advances like write_text.
    [[gnu::format(printf, 4, 5)]] void formatted_write(int foreground, int background,
                                                       const char* format, ...);
    // Spaces in the attribute over columns left..right of rows top..bottom.
    void fill(int left, int top, int right, int bottom, uint8_t attribute);
    // The last row becomes spaces in the function-key bar's colour pattern.
    void paint_key_bar(uint8_t digit, uint8_t label);
    // Spaces into the character bytes of count cells from column 1 of row 6.
    void clear_list_text(int count);

    const ColourSet& colours() const { return colours_; }
    uint8_t colour(ColourRole role) const { return colours_[role]; }
    // Set 0 to 3; any other number changes nothing.
    void select_colour_set(int number);

    // The whole grid as character/attribute byte pairs, and back; copy_in
    // takes as much of the image as fits.
    std::vector<uint8_t> copy_out() const { return cells_; }
    void copy_in(const std::vector<uint8_t>& image);

    // Single cells, for the message box; outside the grid a read gives a
    // blank cell and a write does nothing.
    Cell cell(int column, int row) const;
    void set_cell(int column, int row, Cell cell);
    void set_character(int column, int row, uint8_t character);
    void set_attribute(int column, int row, uint8_t attribute);

    const std::vector<uint8_t>& bytes() const { return cells_; }

  private:
    // Cell number of a position, which may lie outside the grid.
    long long index_of(int column, int row) const;
    bool inside(long long index) const { return index >= 0 && index < cell_count(); }
    long long cell_count() const { return static_cast<long long>(cells_.size() / 2); }
    void put_character(long long index, uint8_t character);
    void put_attribute(long long index, uint8_t attribute);
    void write_cells(std::string_view text, const uint8_t* attribute);

    std::vector<uint8_t> cells_;
    int mode_ = video_mode_colour;
    int rows_ = standard_rows;
    int columns_ = standard_columns;
    int write_column_ = 1;
    int write_row_ = 1;
    bool cursor_hidden_ = false;
    bool blinking_ = true;
    ColourSet colours_ = start_colours;
};

} // namespace sondrix
