/*
 * Runs a modal box: it saves the cells under the box and its shadow, draws frame, text and
 * buttons, loops until result_ is no longer 0, then puts the cells back. Each pass waits for a
 * frame and takes at most one key and one mouse event, either of which can set result_. A click
 * answers on release, so pressed_ and drawn_pressed_ carry the press from one pass to the next.
 * Colours and button positions have to be worked out before drawing, and the cells saved before
 * it.
 */
#include "viewer/message_box.h"

#include <algorithm>
#include <array>
#include <string>

#include "screen/keys.h"

namespace sondrix {

namespace {

struct Button {
    const char* label; // six characters
    int hot_position;  // 1-based, in the label
    uint16_t hot_key;
    int value;
};

constexpr Button cancel_button{"Cancel", 2, key::alt_a, box_cancel};
constexpr Button view_button{" View ", 2, key::alt_v, box_view};
constexpr Button delete_button{"Delete", 1, key::alt_d, box_delete};
constexpr Button ok_button{"  OK  ", 3, key::alt_o, box_ok};

constexpr int button_cells = 11; // ten of face and the shade to its right
constexpr uint8_t shadow_attribute = 0x07;
constexpr uint8_t hot_letter_attribute = 0xF0;
constexpr uint8_t upper_half = 0xDF, lower_half = 0xDC;

namespace frame {
constexpr uint8_t top_left = 0xC9, horizontal = 0xCD, top_right = 0xBB, vertical = 0xBA;
constexpr uint8_t host_right = 0xBD, bottom_left = 0xC8, host_bottom = 0xCA, bottom_right = 0xBC;
} // namespace frame

// Rows of the colour table, with one attribute per button cell; colour_rows is their count. The
// below rows are for the line under the face, which holds its shade.
enum ColourRow { face, face_focused, below_face, face_pressed, below_pressed, colour_rows };

class Box {
  public:
    Box(ScreenDevice& device, const BoxRequest& r)
        : device_(device), s_(device.screen()), mouse_(device.mouse()), r_(r),
          n_(static_cast<int>(r.lines.size())), rows_at_open_(s_.rows()),
          columns_at_open_(s_.columns()) {}

    int run();

  private:
    void build_colours();
    void choose_buttons();
    void save_cells();
    void draw();
    void draw_button(int i);
    void draw_state(int i, bool focused);
    void draw_pressed(int i, bool pressed);
    void track_pointer(int i);
    bool contains(int i, int column, int row) const;
    void take_key(uint16_t code);
    void take_mouse();
    void restore();
    void write(int column, int row, std::string_view text) {
        s_.set_write_position(column, row);
        s_.write_text(text);
    }

    ScreenDevice& device_;
    TextScreen& s_;
    Mouse& mouse_;
    // A reference, and the request itself holds only views of its texts, so both have to outlive
    // the box.
    const BoxRequest& r_;
    int n_;
    int rows_at_open_;
    int columns_at_open_;
    std::array<std::array<uint8_t, button_cells>, colour_rows> colours_{};
    std::array<Button, 2> buttons_{};
    // One column left of the button's first cell: a button at b covers b + 1 to b + 11.
    std::array<int, 2> button_column_{};
    int button_row_ = 0;
    int count_ = 0;
    int focus_ = 0;
    // Index of the button the mouse went down on, or -1; it stays set while the pointer is dragged
    // off.
    int pressed_ = -1;
    bool drawn_pressed_ = false;
    // 0 means no answer yet, which works because the BoxAnswer values start at 1.
    int result_ = 0;
    MouseEvent event_{};
    std::vector<std::vector<Cell>> saved_;
};

void Box::build_colours() {
    const uint8_t box = s_.colour(colour_box);
    const auto shade = static_cast<uint8_t>(box & 0xF0);
    // Foreground equal to background, so a half block in this colour cannot be seen: box 0x4F
    // gives shade 0x40 and hidden 0x44.
    const auto hidden = static_cast<uint8_t>(shade | (shade >> 4));
    const uint8_t button = s_.colour(colour_button);
    const uint8_t focused = s_.colour(colour_focused_button);
    for (int c = 0; c < button_cells; ++c) {
        const bool last = c == button_cells - 1;
        colours_[face][c] = last ? shade : button;
        colours_[face_focused][c] = last ? shade : focused;
        colours_[below_face][c] = c == 0 ? hidden : shade;
        // The pressed face moves one cell right: cell 0 takes the box colour, and the last cell,
        // otherwise shade, becomes face.
        colours_[face_pressed][c] = c == 0 ? hidden : focused;
        colours_[below_pressed][c] = hidden;
    }
}

void Box::choose_buttons() {
    const int x = r_.left, w = r_.width;
    // Under the top edge come a blank row, the n_ lines and another blank row: top 7 with two
    // lines puts the buttons on row 12.
    button_row_ = r_.top + n_ + 3;
    switch (r_.button_set) {
    case buttons_view_cancel:
    case buttons_delete_cancel:
        buttons_ = {r_.button_set == buttons_view_cancel ? view_button : delete_button,
                    cancel_button};
        count_ = 2;
        // Cancel starts with the focus, so Enter pressed at once does not view or delete.
        focus_ = 1;
        button_column_ = {x + w / 2 - 15, x + w / 2 + 3};
        break;
    default:
        buttons_ = {ok_button, ok_button};
        count_ = 1;
        focus_ = 0;
        button_column_ = {x + w / 2 - 7, 0};
        break;
    }
}

void Box::save_cells() {
    // One row and one column more than the box, for the shadow: width 40 and two lines save 9 rows
    // of 41 cells.
    for (int row = r_.top; row <= r_.top + n_ + 6; ++row) {
        std::vector<Cell> cells;
        for (int column = r_.left; column <= r_.left + r_.width; ++column)
            cells.push_back(s_.cell(column, row));
        saved_.push_back(std::move(cells));
    }
}

void Box::restore() {
    mouse_.hide();
    for (size_t i = 0; i < saved_.size(); ++i) {
        for (size_t c = 0; c < saved_[i].size(); ++c)
            s_.set_cell(r_.left + static_cast<int>(c), r_.top + static_cast<int>(i), saved_[i][c]);
    }
    mouse_.show();
}

void Box::draw() {
    const int x = r_.left, y = r_.top, w = r_.width;
    const int bottom = y + n_ + 5;
    s_.fill(x, y, x + w - 1, bottom, s_.colour(colour_box));
    // Only attributes change here, so the text under the shadow keeps its characters. Starting one
    // row down and one column in sets the shadow off from the box.
    for (int row = y + 1; row <= y + n_ + 6; ++row) s_.set_attribute(x + w, row, shadow_attribute);
    for (int column = x + 1; column <= x + w; ++column)
        s_.set_attribute(column, y + n_ + 6, shadow_attribute);

    const auto edge = [](uint8_t c, int count) { return std::string(count, static_cast<char>(c)); };
    write(x, y,
          edge(frame::top_left, 1) + edge(frame::horizontal, w - 2) + edge(frame::top_right, 1));
    for (int row = y + 1; row <= y + n_ + 4; ++row) {
        write(x, row, edge(frame::vertical, 1));
        write(x + w - 1, row, edge(r_.host_frame ? frame::host_right : frame::vertical, 1));
    }
    write(x, bottom,
          edge(frame::bottom_left, 1) +
              edge(r_.host_frame ? frame::host_bottom : frame::horizontal, w - 2) +
              edge(frame::bottom_right, 1));

    const int title_length = static_cast<int>(r_.title.size());
    // Leaves one title-coloured cell on each side: width 40 and a 10-character title fill x + 14
    // to x + 25 around text at x + 15 to x + 24.
    s_.fill(x - 1 + (w - title_length) / 2, y, x + 1 + (w - 2 + title_length) / 2, y,
            s_.colour(colour_box_title));
    write(x + (w - title_length) / 2, y, r_.title);

    // A line never covers the frame: at most w - 2 characters, inside it.
    for (int i = 0; i < n_; ++i) {
        std::string_view line = r_.lines[i].substr(0, static_cast<size_t>(std::max(w - 2, 0)));
        const int length = static_cast<int>(line.size());
        write(x + std::max((w - length) / 2, 1), y + 2 + i, line);
    }
    for (int i = 0; i < count_; ++i) draw_button(i);
    draw_state(focus_, true);
}

void Box::draw_button(int i) {
    const int b = button_column_[i], row = button_row_;
    for (int c = 0; c < button_cells; ++c) {
        s_.set_attribute(b + 1 + c, row, colours_[face][c]);
        s_.set_cell(b + 1 + c, row + 1, Cell{upper_half, colours_[below_face][c]});
    }
    s_.set_character(b + button_cells, row, lower_half);
    // The label starts at b + 3 and hot_position counts from 1, hence the + 2.
    s_.set_attribute(b + buttons_[i].hot_position + 2, row, hot_letter_attribute);
    write(b + 3, row, buttons_[i].label);
}

void Box::draw_state(int i, bool focused) {
    const auto& colours = colours_[focused ? face_focused : face];
    const int b = button_column_[i];
    for (int c = 0; c < button_cells; ++c) s_.set_attribute(b + 1 + c, button_row_, colours[c]);
    s_.set_attribute(b + buttons_[i].hot_position + 2, button_row_,
                     static_cast<uint8_t>(colours[0] & 0xF0));
}

void Box::draw_pressed(int i, bool pressed) {
    mouse_.hide();
    const int b = button_column_[i], row = button_row_;
    const auto& face_colours = colours_[pressed ? face_pressed : face_focused];
    const auto& below_colours = colours_[pressed ? below_pressed : below_face];
    for (int c = 0; c < button_cells; ++c) {
        s_.set_cell(b + 1 + c, row, Cell{' ', face_colours[c]});
        s_.set_attribute(b + 1 + c, row + 1, below_colours[c]);
    }
    // Blanking the face also wiped the half block of the shade. The row below only changed
    // attributes, so its characters are still there.
    if (!pressed) s_.set_character(b + button_cells, row, lower_half);
    const int shift = pressed ? 1 : 0;
    s_.set_attribute(b + buttons_[i].hot_position + 2 + shift, row,
                     static_cast<uint8_t>(s_.colour(colour_focused_button) & 0xF0));
    write(b + 3 + shift, row, buttons_[i].label);
    mouse_.show();
}

bool Box::contains(int i, int column, int row) const {
    const int b = button_column_[i];
    return row == button_row_ && column >= b + 1 && column <= b + button_cells;
}

void Box::track_pointer(int i) {
    const bool over = contains(i, mouse_.pointer_column(), mouse_.pointer_row());
    if (over && !drawn_pressed_) {
        draw_pressed(i, true);
        drawn_pressed_ = true;
    } else if (!over && drawn_pressed_) {
        draw_pressed(i, false);
        drawn_pressed_ = false;
    }
}

void Box::take_key(uint16_t code) {
    switch (code) {
    case key::tab:
    case key::space:
    case key::left:
    case key::right:
        draw_state(focus_, false);
        // With two buttons each of these keys moves to the other one; with a single button, modulo
        // 1 keeps the focus at 0.
        focus_ = (focus_ + 1) % count_;
        draw_state(focus_, true);
        break;
    case key::enter:
        result_ = buttons_[focus_].value;
        break;
    case key::esc:
        result_ = box_cancel;
        break;
    default:
        for (int i = 0; i < count_; ++i)
            if (buttons_[i].hot_key == code) result_ = buttons_[i].value;
        break;
    }
}

void Box::take_mouse() {
    mouse_.next_event(event_);
    if (event_.buttons & mouse_button::left_pressed) {
        for (int i = 0; i < count_; ++i) {
            if (!contains(i, event_.column, event_.row)) continue;
            pressed_ = i;
            if (i != focus_) {
                draw_state(focus_, false);
                focus_ = i;
                draw_state(i, true);
            }
            draw_pressed(i, true);
            drawn_pressed_ = true;
        }
    } else if (event_.buttons & mouse_button::left_released) {
        // An answer needs press and release on the same button; letting go elsewhere drops the
        // press.
        for (int i = 0; i < count_; ++i)
            if (i == pressed_ && contains(i, event_.column, event_.row))
                result_ = buttons_[i].value;
        // Only a button that is pressed can be drawn released again.
        if (result_ == 0 && drawn_pressed_ && pressed_ >= 0) draw_pressed(pressed_, false);
        drawn_pressed_ = false;
        pressed_ = -1;
    }
}

int Box::run() {
    build_colours();
    choose_buttons();
    mouse_.hide();
    // Bit 7 of a text attribute means either blinking or a bright background; with blinking off,
    // 0xF0 is black on bright white.
    s_.blinking_off();
    save_cells();
    draw();
    mouse_.show();
    while (result_ == 0) {
        device_.wait_frame();
        // Comes before any key or click is handled, since those draw at the old coordinates.
        // restore is skipped because the saved cells belong to the old grid.
        if (s_.rows() != rows_at_open_ || s_.columns() != columns_at_open_) return box_cancel;
        if (device_.key_waiting()) take_key(device_.read_key());
        if (result_ == 0 && mouse_.events_pending() != 0) take_mouse();
        if (result_ == 0 && pressed_ >= 0) track_pointer(pressed_);
    }
    restore();
    return result_;
}

} // namespace

BoxRequest centred_box(const TextScreen& s, int width) {
    BoxRequest r;
    r.top = box_top_row;
    r.width = width;
    // 80 columns and width 40 give left 20: the box covers columns 20 to 59 and its shadow column
    // 60.
    r.left = s.columns() / 2 - width / 2;
    return r;
}

int message_box(ScreenDevice& device, const BoxRequest& request) {
    Box box(device, request);
    return box.run();
}

} // namespace sondrix
