/*
 * Keeps the cells in one flat byte vector and turns positions into cell numbers, so a run of text
 * flows from one row to the next by itself. Text, key bar and list clearing work on cell numbers,
 * where only the grid's two ends are checked; the single-cell calls and fill check column and row
 * as well. A mode set rebuilds the vector and resets the write position, but leaves the chosen
 * colour set alone.
 */
#include "screen/grid.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <string>

namespace sondrix {

namespace {

constexpr uint8_t blank_attribute = 0x07;
constexpr size_t formatted_limit = 512;

// Two key-digit cells and six key-label cells: one key's slot on the bar.
constexpr int template_cells = 8;
constexpr int template_digit_cells = 2;

} // namespace

void TextScreen::set_mode(int mode, int rows, int columns) {
    mode_ = mode;
    rows_ = std::max(rows, 0);
    columns_ = std::max(columns, 0);
    cells_.assign(static_cast<size_t>(rows_) * static_cast<size_t>(columns_) * 2, 0);
    for (size_t i = 0; i < cells_.size(); i += 2) {
        cells_[i] = ' ';
        cells_[i + 1] = blank_attribute;
    }
    cursor_hidden_ = false;
    // Other modes leave the blinking state as it was.
    if (mode == video_mode_colour) blinking_ = true;
    write_column_ = 1;
    write_row_ = 1;
}

Geometry TextScreen::read_geometry() const {
    int mode = mode_ == video_mode_colour && rows_ > standard_rows ? video_mode_tall : mode_;
    return {mode, rows_, columns_};
}

void TextScreen::set_write_position(int column, int row) {
    write_column_ = column;
    write_row_ = row;
}

// On 80 columns, column 2 of row 3 is cell 2 * 80 + 1 = 161, its character at byte 322 and its
// attribute at 323. The sums are done in long long so that far-off positions don't overflow an int
// before the bounds check.
long long TextScreen::index_of(int column, int row) const {
    return (static_cast<long long>(row) - 1) * columns_ + (static_cast<long long>(column) - 1);
}

void TextScreen::put_character(long long index, uint8_t character) {
    if (inside(index)) cells_[static_cast<size_t>(index) * 2] = character;
}

void TextScreen::put_attribute(long long index, uint8_t attribute) {
    if (inside(index)) cells_[static_cast<size_t>(index) * 2 + 1] = attribute;
}

// A null attribute keeps the colours already there. Four characters from column 79 of row 1 end in
// column 2 of row 2; the write column becomes 83, which index_of maps to column 3 of row 2, so the
// next write joins on.
void TextScreen::write_cells(std::string_view text, const uint8_t* attribute) {
    size_t length = std::min(text.find('\0'), text.size());
    long long at = index_of(write_column_, write_row_);
    for (size_t i = 0; i < length; ++i) {
        put_character(at + static_cast<long long>(i), static_cast<uint8_t>(text[i]));
        if (attribute != nullptr) put_attribute(at + static_cast<long long>(i), *attribute);
    }
    write_column_ += static_cast<int>(length);
}

void TextScreen::write_text(std::string_view text) {
    write_cells(text, nullptr);
}

void TextScreen::formatted_write(int foreground, int background, const char* format, ...) {
    char text[formatted_limit];
    va_list args;
    va_start(args, format);
    int n = std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    if (n <= 0) return;
    uint8_t attribute = make_attribute(foreground, background & 0x07);
    // vsnprintf returns the length the full text would have had, so the count is cut to the 511
    // characters that the buffer can hold.
    write_cells(std::string_view(text, std::min(static_cast<size_t>(n), sizeof text - 1)),
                &attribute);
}

void TextScreen::fill(int left, int top, int right, int bottom, uint8_t attribute) {
    left = std::max(left, 1);
    top = std::max(top, 1);
    right = std::min(right, columns_);
    bottom = std::min(bottom, rows_);
    for (int row = top; row <= bottom; ++row) {
        for (int column = left; column <= right; ++column) {
            set_cell(column, row, Cell{' ', attribute});
        }
    }
}

void TextScreen::paint_key_bar(uint8_t digit, uint8_t label) {
    uint8_t slot[template_cells];
    for (int i = 0; i < template_cells; ++i) slot[i] = i < template_digit_cells ? digit : label;
    uint8_t bar[key_bar_width];
    int at = 0;
    // The first key lacks the leading separator; the last one gets an extra.
    for (int i = 1; i < template_cells; ++i) bar[at++] = slot[i];
    // The widths add up to the whole bar: 7 cells for the first key, 8 * 8 for the middle ones, 1
    // extra separator and 8 for the last, 80 in all.
    for (int key = 0; key < 8; ++key) {
        for (int i = 0; i < template_cells; ++i) bar[at++] = slot[i];
    }
    bar[at++] = slot[0];
    for (int i = 0; i < template_cells; ++i) bar[at++] = slot[i];

    long long first = index_of(1, rows_);
    for (int i = 0; i < key_bar_width; ++i) {
        put_character(first + i, ' ');
        put_attribute(first + i, bar[i]);
    }
}

void TextScreen::clear_list_text(int count) {
    long long first = index_of(1, list_first_row);
    // Stops at the end of the grid, so a count larger than the list area is harmless; a negative
    // one clears nothing.
    for (long long i = 0; i < count && inside(first + i); ++i) put_character(first + i, ' ');
}

void TextScreen::select_colour_set(int number) {
    if (number >= 0 && number < selectable_colour_set_count) colours_ = selectable_colours[number];
}

void TextScreen::copy_in(const std::vector<uint8_t>& image) {
    // Bytes past the end of a shorter image keep their present content.
    std::copy_n(image.begin(), std::min(image.size(), cells_.size()), cells_.begin());
}

Cell TextScreen::cell(int column, int row) const {
    if (column < 1 || column > columns_ || row < 1 || row > rows_) return Cell{};
    auto at = static_cast<size_t>(index_of(column, row)) * 2;
    return Cell{cells_[at], cells_[at + 1]};
}

void TextScreen::set_cell(int column, int row, Cell cell) {
    set_character(column, row, cell.character);
    set_attribute(column, row, cell.attribute);
}

// The column needs its own check: column 81 of row 1 would otherwise be cell 80, a valid cell at
// the start of row 2.
void TextScreen::set_character(int column, int row, uint8_t character) {
    if (column < 1 || column > columns_ || row < 1 || row > rows_) return;
    put_character(index_of(column, row), character);
}

void TextScreen::set_attribute(int column, int row, uint8_t attribute) {
    if (column < 1 || column > columns_ || row < 1 || row > rows_) return;
    put_attribute(index_of(column, row), attribute);
}

} // namespace sondrix
