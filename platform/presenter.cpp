/*
 * Drives a curses screen from the cell grid, frame by frame. start() makes the screen and numbers
 * the colour pairs; present() then compares each cell of the grid with shown_, the record of the
 * last frame, and hands the differing ones to draw_cell(), which turns a character and attribute
 * byte into a glyph, a pair and curses attributes. Emptying shown_ is how start(), resize() and
 * the size notice make the next present() repaint everything. Without a screen, before start() or
 * after stop(), present() and resize() do nothing.
 */
#include "platform/presenter.h"

#include <algorithm>
#include <cstring>
#include <curses.h>
#include <unistd.h>

#include "platform/pc_colours.h"
#include "platform/terminfo.h"
#include "text/charset.h"
#include "text/text.h"

namespace sondrix {

namespace {

// A cell is packed into 16 bits, at most 0xFFFF, so this value differs from every real cell and
// forces a draw.
constexpr uint32_t nothing_shown = 0xFFFFFFFF;

// The brightness bit keeps its place, only the low three bits are reordered: 9 becomes 4 + 8 = 12.
short ansi16(int pc) {
    return static_cast<short>(ansi_of_pc[pc & 7] + (pc & 8));
}

// Gives 1 to 256, leaving out pair 0, which init_pair cannot set: 7 on 1 is 1 + 7 + 16 = 24.
short pair16(int foreground, int background) {
    return static_cast<short>(1 + foreground + 16 * background);
}

// Eight colours give 64 pairs with pair 0 fixed to the default colours; the
// default (light grey on black) takes pair 0 and black on black its place.
short pair8(int foreground, int background) {
    // Brightness is dropped here; draw_cell() makes up for it with attributes. 14 on 1 gives 4 * 8
    // + 3 = 35.
    int p = ansi_of_pc[background & 7] * 8 + ansi_of_pc[foreground & 7];
    if (p == COLOR_WHITE) return 0;
    if (p == 0) return COLOR_WHITE;
    return static_cast<short>(p);
}

// Without a UTF-8 locale the frames and shades become plain ASCII.
char32_t ascii_glyph(uint8_t c) {
    if (c >= 0x20 && c < 0x7F) return c;
    // The single lines must be tested before the range 0xB4 to 0xDA, which contains 0xBA, 0xC4 and
    // 0xCD and would turn them into '+'.
    if (c == 0xB3 || c == 0xBA) return '|';
    if (c == 0xC4 || c == 0xCD) return '-';
    if (c >= 0xB4 && c <= 0xDA) return '+';
    if ((c >= 0xB0 && c <= 0xB2) || (c >= 0xDB && c <= 0xDF) || c == 0xFE) return '#';
    if (c == 0 || c == 0xFF) return ' ';
    return '?';
}

} // namespace

bool Presenter::start(int fd, const char* term_name, bool utf8) {
    utf8_ = utf8;
    linux_console_ = std::strncmp(term_name, "linux", 5) == 0;
    // Each stream gets a duplicate, since fclose() closes the descriptor beneath it and the
    // caller's fd must stay open.
    int out_fd = ::dup(fd);
    int in_fd = ::dup(fd);
    out_ = out_fd >= 0 ? ::fdopen(out_fd, "w") : nullptr;
    in_ = in_fd >= 0 ? ::fdopen(in_fd, "r") : nullptr;
    if (out_ != nullptr && in_ != nullptr) screen_ = newterm(term_name, out_, in_);
    if (screen_ == nullptr) {
        // A stream owns its descriptor once fdopen() succeeds, so each is closed either through
        // the stream or directly, never both.
        if (out_ != nullptr)
            std::fclose(out_);
        else if (out_fd >= 0)
            ::close(out_fd);
        if (in_ != nullptr)
            std::fclose(in_);
        else if (in_fd >= 0)
            ::close(in_fd);
        out_ = in_ = nullptr;
        return false;
    }
    set_term(screen_);
    cbreak();
    noecho();
    nonl();
    intrflush(stdscr, FALSE);
    // Keeps curses from breaking off an update when input is waiting.
    typeahead(-1);
    curs_set(0);
    colours_ = 0;
    if (has_colors() && start_color() == OK) {
        // The highest pair used is 256, so 256 pairs (0 to 255) would be one too few.
        if (COLORS >= 16 && COLOR_PAIRS > 256) {
            colours_ = 16;
            for (int bg = 0; bg < 16; ++bg)
                for (int fg = 0; fg < 16; ++fg) init_pair(pair16(fg, bg), ansi16(fg), ansi16(bg));
        } else if (COLORS >= 8 && COLOR_PAIRS >= 64) {
            colours_ = 8;
            assume_default_colors(COLOR_WHITE, COLOR_BLACK);
            for (int bg = 0; bg < 8; ++bg)
                for (int fg = 0; fg < 8; ++fg) {
                    short p = pair8(fg, bg);
                    if (p != 0) init_pair(p, ansi_of_pc[fg], ansi_of_pc[bg]);
                }
        }
    }
    shown_.clear();
    return true;
}

void Presenter::stop() {
    if (screen_ == nullptr) return;
    set_term(screen_);
    endwin();
    // The screen uses both streams, so they are closed only after it is deleted.
    delscreen(screen_);
    screen_ = nullptr;
    std::fclose(out_);
    std::fclose(in_);
    out_ = in_ = nullptr;
}

std::string Presenter::leave_sequence() const {
    return terminfo_string("sgr0") + terminfo_string("cnorm") + terminfo_string("rmcup");
}

std::string Presenter::enter_sequence() const {
    return terminfo_string("smcup") + terminfo_string("civis");
}

void Presenter::resize(int terminal_columns, int terminal_rows) {
    if (screen_ == nullptr) return;
    resizeterm(terminal_rows, terminal_columns);
    // Makes curses redraw the whole terminal at the next update instead of trusting its own idea
    // of the contents.
    clearok(curscr, TRUE);
    shown_.clear();
    too_small_shown_ = false;
}

void Presenter::draw_cell(int column, int row, uint8_t character, uint8_t attribute,
                          bool blinking) {
    int foreground = attribute & 0x0F;
    int background = attribute >> 4;
    attr_t attrs = A_NORMAL;
    if (blinking) {
        // With blinking on, the top attribute bit means blink, not a bright background: 0x9E is 14
        // on 1, blinking.
        if (background & 8) attrs |= A_BLINK;
        background &= 7;
    }
    short pair = 0;
    if (colours_ == 16) {
        pair = pair16(foreground, background);
    } else if (colours_ == 8) {
        pair = pair8(foreground, background);
        if (foreground & 8) attrs |= A_BOLD;
        // The Linux console shows blink as a bright background.
        if ((background & 8) && linux_console_) attrs |= A_BLINK;
    } else if (background > foreground) {
        // Without colours, a background numbered above the foreground is taken as inverse: 0x70 is
        // reversed, 0x07 is not.
        attrs |= A_REVERSE;
    }
    wchar_t glyph[2] = {
        static_cast<wchar_t>(utf8_ ? cp437_to_unicode[character] : ascii_glyph(character)), 0};
    cchar_t cell;
    setcchar(&cell, glyph, attrs, pair, nullptr);
    mvwadd_wch(stdscr, row, column, &cell);
}

void Presenter::show_too_small(int terminal_columns, int terminal_rows) {
    std::string text = format_text("Sondrix needs a terminal of at least %d x %d characters; this "
                                   "one is %d x %d. Please make it larger.",
                                   standard_columns, fewest_rows, terminal_columns, terminal_rows);
    werase(stdscr);
    attrset(A_NORMAL);
    // Word-wrapped to the width there is.
    size_t width = static_cast<size_t>(std::max(terminal_columns, 1));
    size_t at = 0;
    for (int row = 0; row < terminal_rows && at < text.size(); ++row) {
        size_t length = std::min(width, text.size() - at);
        if (at + length < text.size()) {
            // The search includes the character just past the row, so a word that exactly fills
            // the width stays whole. At width 10, "Sondrix needs" breaks after 7 characters; a
            // word wider than the row is cut.
            size_t space = text.rfind(' ', at + length);
            if (space != std::string::npos && space > at) length = space - at;
        }
        mvwaddnstr(stdscr, row, 0, text.c_str() + at, static_cast<int>(length));
        at += length;
        while (at < text.size() && text[at] == ' ') ++at;
    }
    wnoutrefresh(stdscr);
    doupdate();
    too_small_shown_ = true;
    shown_.clear();
}

void Presenter::present(const TextScreen& grid, int terminal_columns, int terminal_rows) {
    if (screen_ == nullptr) return;
    set_term(screen_);
    if (!fits_viewer(terminal_columns, terminal_rows)) {
        // Drawn once, then left alone until resize() or a grid frame resets the flag.
        if (!too_small_shown_ || !shown_.empty()) show_too_small(terminal_columns, terminal_rows);
        return;
    }
    const std::vector<uint8_t>& cells = grid.bytes();
    size_t count = cells.size() / 2;
    bool changed = false;
    if (too_small_shown_ || shown_.size() != count || shown_blinking_ != grid.blinking()) {
        werase(stdscr);
        shown_.assign(count, nothing_shown);
        shown_blinking_ = grid.blinking();
        too_small_shown_ = false;
        changed = true;
    }
    int columns = std::max(grid.columns(), 1);
    for (size_t i = 0; i < count; ++i) {
        uint32_t now = cells[2 * i] | (static_cast<uint32_t>(cells[2 * i + 1]) << 8);
        if (shown_[i] == now) continue;
        int row = static_cast<int>(i) / columns;
        int column = static_cast<int>(i) % columns;
        if (row < terminal_rows && column < terminal_columns)
            draw_cell(column, row, cells[2 * i], cells[2 * i + 1], grid.blinking());
        // Recorded even when the cell lies outside the terminal and was not drawn; resize()
        // empties the record, so a larger window gets it.
        shown_[i] = now;
        changed = true;
    }
    // The grid counts from 1, this index from 0: row 2, column 1 of 80 columns is 80. -1 stands
    // for no cursor.
    int cursor = -1;
    if (!grid.cursor_hidden() && grid.write_column() >= 1 && grid.write_column() <= columns &&
        grid.write_row() >= 1 && grid.write_row() <= grid.rows())
        cursor = (grid.write_row() - 1) * columns + grid.write_column() - 1;
    if (cursor != shown_cursor_) {
        curs_set(cursor < 0 ? 0 : 1);
        shown_cursor_ = cursor;
        changed = true;
    }
    if (!changed) return;
    // Drawing cells moves the curses cursor, so it is put back last, even when its own position
    // did not change.
    if (cursor >= 0) wmove(stdscr, cursor / columns, cursor % columns);
    wnoutrefresh(stdscr);
    doupdate();
}

} // namespace sondrix
