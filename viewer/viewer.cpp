/*
 * Runs the interactive loop for one module file: a session draws the page, then works frame by
 * frame until a key leaves the file. Keyboard, key-bar clicks and drags meet in one pending code,
 * which dispatch turns into a command. Names and song message share the list area, the view's top
 * line and name_row_count in the ModuleInfo, so switching views swaps that count and leaving puts
 * it back. Commands that change key labels mark the key bar stale, and the end of the frame
 * redraws it. Labels, banner and the started flag live in the Viewer and outlast the session.
 */
#include "viewer/viewer.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "screen/keys.h"
#include "viewer/delete_mark.h"
#include "viewer/message_box.h"
#include "viewer/message_view.h"
#include "viewer/name_list.h"

namespace sondrix {

namespace {

// Equal to none of the LabelSet values 0 to 2, so the next follow_shift_keys draws the key bar
// whatever keys are held.
constexpr int label_state_stale = 0xFF;
constexpr int slot_width = 8;
constexpr int alt_offset = key::alt_f1 - key::f1; // 45
constexpr size_t file_name_width = 39;

// Columns count from 1, eight to a slot: columns 1 to 8 give slot 1, column 20 gives 19 / 8 + 1 =
// 3, column 80 gives 10.
int slot_of(int column) {
    return (column - 1) / slot_width + 1;
}

// What the keys box lists: the keys, then what they do.
struct KeyHelp {
    std::string_view keys;
    std::string_view does;
};

constexpr KeyHelp key_help[] = {
    {"Up, Down, Home, End", "scroll the list (PgUp, PgDn held)"},
    {"F3", "the song message and back"},
    {"F5", "Short or Long: instruments, samples"},
    {"F8, Alt-F8", "Delete (asks first), UnDel"},
    {"Alt-F9", "25 rows or the tall mode"},
    {"F9, Esc", "the next file"},
    {"F10, q, Alt-X", "quit"},
    {"F1; ?", "About; this list"},
};
// The longest keys text has 19 characters, which leaves two blanks before the second column;
// list_keys would cut a text longer than 21.
constexpr size_t key_help_column = 21;

} // namespace

// One file in the viewer: the loop state and the commands.
class FileSession {
  public:
    FileSession(Viewer& v, Reader& stream, MessageLocator& locator, ModuleInfo& info,
                Deletable deletable)
        : v_(v), device_(v.device_), s_(v.device_.screen()), mouse_(v.device_.mouse()),
          stream_(stream), locator_(locator), info_(info), deletable_(deletable) {}

    ViewerAnswer run();

  private:
    void start();
    // True when the key leaves the file; result_ then tells how.
    bool dispatch(uint16_t code);
    void take_mouse_event();
    void drag_step();
    void follow_shift_keys();
    void redraw_all();
    void draw_page();
    void draw_current(int top);
    void scroll(int direction);
    void switch_message_view();
    void switch_short_long_names();
    void about();
    void list_keys();
    void ask_delete();
    void switch_line_mode();
    bool offers_short_long_here() const { return offers_short_long(info_); }

    Viewer& v_;
    ScreenDevice& device_;
    TextScreen& s_;
    Mouse& mouse_;
    Reader& stream_;
    MessageLocator& locator_;
    ModuleInfo& info_;
    Deletable deletable_;
    ListView view_;

    // The key code for the next dispatch, 0 for none; keyboard, key bar and drag write here.
    uint16_t pending_ = 0;
    int label_state_ = label_state_stale;
    bool message_view_ = false;
    // The name list's row count while the message view has its own line count in
    // info_.name_row_count.
    int saved_row_count_ = 0;
    MouseEvent event_{};
    int pressed_slot_ = -1;
    bool dragging_ = false;
    int drag_countdown_ = 0;
    // Goes back to the caller in the ViewerAnswer; no file is deleted here.
    bool marked_deleted_ = false;
    ViewerResult result_ = ViewerResult::next;
};

// The panel fills rows 2 to 5, so the headings on row 5 must come after it.
void FileSession::draw_page() {
    draw_panel(s_, info_);
    draw_column_headings(s_, info_.names.form);
    draw_names(s_, info_, view_, 0);
}

void FileSession::draw_current(int top) {
    mouse_.hide();
    if (message_view_)
        draw_message(s_, info_, locator_, view_, top);
    else
        draw_names(s_, info_, view_, top);
    mouse_.show();
}

// After a line-mode switch or a resized terminal the grid is new.
void FileSession::redraw_all() {
    const int top = view_.view_top;
    s_.hide_cursor();
    draw_static_frame(s_, v_.banner_);
    if (message_view_) {
        // The message stays, from where it stood; the names come back with F3.
        draw_panel(s_, info_);
        draw_message_heading(s_);
        draw_message(s_, info_, locator_, view_, top);
    } else {
        draw_page();
    }
    // A file still marked deleted keeps its mark.
    if (marked_deleted_) show_deleted_mark(s_);
    label_state_ = label_state_stale;
}

void FileSession::start() {
    if (!v_.started_) {
        mouse_.initialise();
        s_.hide_cursor();
        draw_static_frame(s_, v_.banner_);
        v_.started_ = true;
    }
    // The labels outlive the file, so both are set again here, or the previous file's choices
    // would show.
    set_label(v_.labels_, 5, offers_short_long_here() ? 0 : -1);
    set_label(v_.labels_, 3, locator_.offset != 0 ? 0 : -1);
    mouse_.hide();
    draw_page();
    mouse_.show();
}

void FileSession::scroll(int direction) {
    const int top = view_.view_top;
    // The last top puts the final row on the last visible line: 100 rows and 19 lines stop at 81.
    if (direction > 0 && info_.name_row_count - visible_lines(s_) > top)
        draw_current(top + 1);
    else if (direction < 0 && top > 0)
        draw_current(top - 1);
}

void FileSession::switch_message_view() {
    if (!message_view_) {
        if (locator_.offset == 0) return;
        saved_row_count_ = info_.name_row_count;
        draw_message_heading(s_);
        // The message stays loaded while the view flips, so a second visit does not read the
        // stream again; run frees it at the end.
        if (!info_.message.loaded &&
            load_song_message(stream_, locator_, info_.message) == MessageLoad::out_of_memory) {
            s_.clear_list_text(visible_lines(s_) * s_.columns());
            s_.set_write_position(2, list_first_row);
            s_.write_text("Sondrix internal error: Out of memory");
        }
        // scroll and End work from name_row_count, so it takes the message's line count; 0 after a
        // failed load leaves nothing to scroll down to.
        info_.name_row_count = static_cast<int16_t>(info_.message.loaded ? locator_.line_count : 0);
        message_view_ = true;
        if (info_.message.loaded) draw_current(0);
        set_label(v_.labels_, 3, 1);
        set_label(v_.labels_, 5, -1);
    } else {
        // Count and flag go back before the drawing: draw_current picks the view by the flag, and
        // draw_names stops at the count.
        info_.name_row_count = static_cast<int16_t>(saved_row_count_);
        message_view_ = false;
        draw_current(0);
        set_label(v_.labels_, 3, 0);
        if (offers_short_long_here()) set_label(v_.labels_, 5, view_.short_mode);
        draw_column_headings(s_, info_.names.form);
    }
    label_state_ = label_state_stale;
}

void FileSession::switch_short_long_names() {
    // In the message view name_row_count holds message lines, which switch_short_long would take
    // for name rows.
    if (message_view_ || !offers_short_long_here()) return;
    const int old_top = view_.view_top;
    switch_short_long(info_, view_);
    // top_after_switch expects the view already flipped, with old_top still counted in the mode
    // just left.
    draw_current(top_after_switch(info_, view_, old_top, visible_lines(s_)));
    set_label(v_.labels_, 5, view_.short_mode);
    label_state_ = label_state_stale;
}

void FileSession::about() {
    BoxRequest r = centred_box(s_, 50);
    r.title = "About";
    r.button_set = buttons_ok;
    r.host_frame = v_.host_frame();
    r.lines = {v_.banner_,
               "Sondrix",
               "",
               "Supports most moduleformats",
               "Read sondrix.txt for more info",
               "",
               "Sondrix by",
               "Sondrix authors"};
    message_box(device_, r);
}

// The lines padded to one width, so that the box's centring keeps the
// columns.
void FileSession::list_keys() {
    std::vector<std::string> text;
    size_t width = 0;
    for (const KeyHelp& k : key_help) {
        std::string line(k.keys);
        line.resize(key_help_column, ' ');
        line += k.does;
        width = std::max(width, line.size());
        text.push_back(std::move(line));
    }
    // The box lines are views into these strings, so the padding comes first and text has to live
    // until the box closes. The widest line is 21 + 35 = 56 characters, which makes the box 60
    // wide.
    for (std::string& line : text) line.resize(width, ' ');
    BoxRequest r = centred_box(s_, static_cast<int>(width) + 4);
    r.title = "Keys";
    r.button_set = buttons_ok;
    r.host_frame = v_.host_frame();
    r.lines.assign(text.begin(), text.end());
    message_box(device_, r);
}

void FileSession::ask_delete() {
    if (marked_deleted_) return;
    if (deletable_ == Deletable::inside_archive) {
        constexpr std::string_view why = "Files inside archives cannot be deleted";
        BoxRequest r = centred_box(s_, static_cast<int>(why.size()) + 4);
        r.title = "Delete";
        r.host_frame = v_.host_frame();
        r.lines = {why};
        message_box(device_, r);
        return;
    }
    std::string_view name(info_.file_name, strnlen(info_.file_name, file_name_width));
    // Wide enough for the whole name inside the frame.
    BoxRequest r = centred_box(s_, std::max(40, static_cast<int>(name.size()) + 4));
    r.title = "Delete";
    r.button_set = buttons_delete_cancel;
    r.host_frame = v_.host_frame();
    r.lines = {"Do you wish to delete", name};
    // Esc and Cancel leave the file unmarked. After Delete the box has put its cells back, so the
    // mark is drawn on the restored panel.
    if (message_box(device_, r) == box_delete) {
        show_deleted_mark(s_);
        marked_deleted_ = true;
    }
}

void FileSession::switch_line_mode() {
    const Geometry before = s_.read_geometry();
    if (!v_.line_modes_offered_) return;
    if (before.video_mode != video_mode_colour && before.video_mode != video_mode_tall) return;
    if (v_.host_mode_.active) v_.host_mode_.line_mode_switched = true;
    mouse_.hide();
    device_.set_line_mode(before.video_mode == video_mode_colour);
    redraw_all();
    // A terminal without the rows for the tall mode stays at its normal
    // height; the pointer then stays where it is.
    const Geometry after = s_.read_geometry();
    if (after.rows != before.rows) mouse_.rescale(after.video_mode == video_mode_colour);
    mouse_.show();
}

bool FileSession::dispatch(uint16_t code) {
    switch (code) {
    case key::esc:
    case key::f9:
        result_ = ViewerResult::next;
        return true;
    case key::f10:
    case key::alt_x:
    case key::quit_letter:
        result_ = ViewerResult::quit;
        return true;
    case key::f1:
        about();
        break;
    case key::keys_letter:
        list_keys();
        break;
    case key::f3:
        switch_message_view();
        break;
    case key::f5:
        switch_short_long_names();
        break;
    case key::f8:
        ask_delete();
        break;
    case key::alt_f8:
        remove_deleted_mark(s_, info_);
        marked_deleted_ = false;
        break;
    case key::alt_f9:
        switch_line_mode();
        break;
    case key::home:
        if (view_.view_top > 0) draw_current(0);
        break;
    case key::end: {
        // A list that fits the screen gives 0 or less, and the view stays put.
        const int t = info_.name_row_count - visible_lines(s_);
        if (t > view_.view_top) draw_current(t);
        break;
    }
    case key::up:
        scroll(-1);
        break;
    case key::down:
        scroll(+1);
        break;
    default:
        break;
    }
    return false;
}

// Takes at most one event a frame. A key-bar click counts on release, and only in the slot where
// the button went down, so sliding off cancels it.
void FileSession::take_mouse_event() {
    if (mouse_.events_pending() == 0) return;
    mouse_.next_event(event_);
    const bool on_key_bar = event_.row == s_.rows();
    if (event_.buttons & mouse_button::left_pressed) {
        if (on_key_bar)
            pressed_slot_ = slot_of(event_.column);
        else if (event_.row >= list_first_row)
            dragging_ = true;
    } else if (event_.buttons & mouse_button::left_released) {
        if (on_key_bar && slot_of(event_.column) == pressed_slot_) {
            // The codes for F1 to F10 must be consecutive: slot 3 gives F1 + 2, which is F3, and
            // Alt adds 45 for Alt-F3. Another shift state drops the click.
            pending_ = static_cast<uint16_t>(key::f1 + pressed_slot_ - 1);
            if (event_.shift == shift::alt)
                pending_ = static_cast<uint16_t>(pending_ + alt_offset);
            else if (event_.shift != 0)
                pending_ = 0;
        }
        dragging_ = false;
    }
}

void FileSession::drag_step() {
    if (drag_countdown_ != 0) {
        --drag_countdown_;
        return;
    }
    if (!dragging_) return;
    // Distance from the middle of the list area: 25 rows give (25 + 6) / 2 = 15.
    const int d = mouse_.pointer_row() - (s_.rows() + list_first_row) / 2;
    if (d > 1) pending_ = key::down;
    if (d < -1) pending_ = key::up;
    // The further from the middle, the shorter the pause: with 25 rows, 3 rows away waits 25 - 9 =
    // 16 frames, while 9 rows away gives -2, held at 0, and scrolls a line every frame.
    drag_countdown_ = std::max(s_.rows() - 3 * std::abs(d), 0);
}

void FileSession::follow_shift_keys() {
    const uint8_t state = device_.shift_state();
    if ((state & shift::ctrl) && label_state_ != labels_digits) {
        draw_key_labels(s_, mouse_, v_.labels_, labels_digits);
        label_state_ = labels_digits;
    }
    if ((state & shift::alt) && label_state_ != labels_alt) {
        draw_key_labels(s_, mouse_, v_.labels_, labels_alt);
        label_state_ = labels_alt;
    }
    if (!(state & (shift::ctrl | shift::alt)) && label_state_ != labels_normal) {
        label_state_ = labels_normal;
        draw_key_labels(s_, mouse_, v_.labels_, labels_normal);
    }
}

ViewerAnswer FileSession::run() {
    start();
    for (;;) {
        // A code from the mouse goes first; a waiting key stays unread until a later frame.
        if (pending_ == 0 && device_.key_waiting() != 0) pending_ = device_.read_key();
        if (dispatch(pending_)) break;
        pending_ = 0;
        const uint16_t held = device_.held_keys();
        // The page keys are polled rather than dispatched, so holding one scrolls a line a frame.
        if (held == held::page_down) scroll(+1);
        if (held == held::page_up) scroll(-1);
        device_.wait_frame();
        if (device_.take_geometry_change()) {
            mouse_.hide();
            redraw_all();
            mouse_.show();
        }
        take_mouse_event();
        drag_step();
        follow_shift_keys();
    }
    mouse_.hide();
    if (info_.message.loaded) free_song_message(info_.message);
    // Leaving from the message view must give info its name rows back, since the caller's
    // ModuleInfo outlives the session.
    if (message_view_) info_.name_row_count = static_cast<int16_t>(saved_row_count_);
    return ViewerAnswer{result_, marked_deleted_};
}

ViewerAnswer Viewer::show(Reader& stream, MessageLocator& locator, ModuleInfo& info,
                          Deletable deletable) {
    // A new session resets view, mark and drag state; it holds references to the arguments, so it
    // lives only for this call.
    FileSession session(*this, stream, locator, info, deletable);
    return session.run();
}

} // namespace sondrix
