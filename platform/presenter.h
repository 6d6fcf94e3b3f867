// Shows the cell grid on the terminal through ncursesw: code page 437
// glyphs as Unicode, the 16 PC colours, and only the cells that changed
// since the last frame. A terminal smaller than 80 x 24 gets a notice
// instead of a garbled screen.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "screen/grid.h"

struct screen;

namespace sondrix {

class Presenter {
  public:
    Presenter() = default;
    Presenter(const Presenter&) = delete;
    Presenter& operator=(const Presenter&) = delete;
    ~Presenter() { stop(); }

    // Takes the terminal on fd (alternate screen, no echo, hidden cursor);
    // false when ncurses cannot drive it.
    bool start(int fd, const char* term_name, bool utf8);
    // Gives the terminal back as it was.
    void stop();
    bool started() const { return screen_ != nullptr; }

    // The grid, top left, on a terminal of the given size.
    void present(const TextScreen& grid, int terminal_columns, int terminal_rows);
    // The terminal's size changed, or its contents are lost: repaint all.
    void resize(int terminal_columns, int terminal_rows);

    // Terminal strings, for leaving and re-entering from a signal handler.
    std::string leave_sequence() const;
    std::string enter_sequence() const;

  private:
    void draw_cell(int column, int row, uint8_t character, uint8_t attribute, bool blinking);
    void show_too_small(int terminal_columns, int terminal_rows);

    ::screen* screen_ = nullptr;
    FILE* out_ = nullptr;
    FILE* in_ = nullptr;
    bool utf8_ = true;
    bool linux_console_ = false;
    int colours_ = 0;             // 16, 8 or 0
    std::vector<uint32_t> shown_; // what the terminal holds, cell by cell
    bool shown_blinking_ = true;
    bool too_small_shown_ = false;
    int shown_cursor_ = -1;
};

} // namespace sondrix
