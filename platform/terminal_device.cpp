#include "platform/terminal_device.h"

#include "platform/fd_write.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <poll.h>
#include <sys/ioctl.h>
#include <unistd.h>
#ifdef __linux__
#include <linux/keyboard.h>
#include <linux/tiocl.h>
#endif

#include "platform/terminfo.h"
#include "platform/tty_guard.h"
#include "screen/keys.h"

namespace sondrix {

namespace {

using namespace std::chrono_literals;

constexpr auto frame_time = std::chrono::nanoseconds(1'000'000'000 / 70);
// A lone ESC is the Esc key once this long has passed without more bytes.
constexpr auto escape_wait = 25ms;
// A terminal reports no key releases: PgUp and PgDn count as held until no
// repeat came for this long, and Ctrl and Alt of a report count as held for
// a moment after it.
constexpr auto hold_time = 120ms;
constexpr auto modifier_hold_time = 250ms;
constexpr size_t key_buffer_size = 15; // as many as the BIOS keyboard buffer holds
constexpr int wheel_lines = 3;
constexpr uint16_t ctrl_c = 3, ctrl_z = 26, ctrl_backslash = 28;

constexpr char mouse_on[] = "\x1b[?1002h\x1b[?1006h";
constexpr char mouse_off[] = "\x1b[?1006l\x1b[?1002l";
constexpr char kitty_query[] = "\x1b[?u";
// Disambiguated keys, event types, alternate keys, every key as a sequence.
constexpr char kitty_push[] = "\x1b[>15u";
constexpr char kitty_pop[] = "\x1b[<u";

bool window_size(int fd, int& columns, int& rows) {
    winsize size{};
    if (::ioctl(fd, TIOCGWINSZ, &size) != 0 || size.ws_col == 0 || size.ws_row == 0) return false;
    columns = size.ws_col;
    rows = size.ws_row;
    return true;
}

bool linux_shift_state(int fd, uint8_t& flags) {
#ifdef __linux__
    char request = TIOCL_GETSHIFTSTATE;
    if (::ioctl(fd, TIOCLINUX, &request) != 0) return false;
    auto state = static_cast<unsigned char>(request);
    flags = 0;
    if (state & (1 << KG_SHIFT)) flags |= shift::left_shift;
    if (state & (1 << KG_CTRL)) flags |= shift::ctrl;
    if (state & (1 << KG_ALT)) flags |= shift::alt;
    return true;
#else
    (void)fd;
    (void)flags;
    return false;
#endif
}

// Terminals that speak xterm's mouse protocol; the Linux console does not.
bool reports_mouse(const std::string& term) {
    return term.rfind("linux", 0) != 0 && term.rfind("vt", 0) != 0;
}

uint16_t held_bit(uint8_t scan_code) {
    if (scan_code == scan::page_up) return held::page_up;
    if (scan_code == scan::page_down) return held::page_down;
    return 0;
}

} // namespace

bool probe_terminal(int fd, TerminalInfo& info) {
    const char* term = std::getenv("TERM");
    if (term == nullptr || *term == '\0' || std::strcmp(term, "dumb") == 0) return false;
    TerminfoFacts facts;
    if (!read_terminfo(term, fd, facts)) return false;
    info.name = term;
    info.colours = facts.colours;
    if (!window_size(fd, info.columns, info.rows)) {
        info.columns = facts.columns;
        info.rows = facts.lines;
    }
    uint8_t flags = 0;
    info.linux_console = linux_shift_state(fd, flags);
    return facts.addressable;
}

TerminalDevice::TerminalDevice(int fd, TerminalInfo info, bool utf8)
    : fd_(fd), info_(std::move(info)), utf8_(utf8) {
    // A terminal with the rows for it starts in the tall mode.
    tall_wanted_ = info_.rows > standard_rows;
    set_grid(grid_for_terminal(info_.rows, tall_wanted_));
    grid_.hide_cursor();
    mouse_.set_driver_present(reports_mouse(info_.name));
}

TerminalDevice::~TerminalDevice() {
    leave();
}

void TerminalDevice::send(const std::string& bytes) {
    write_all(fd_, bytes.data(), bytes.size());
}

bool TerminalDevice::enter() {
    if (entered()) return true;
    if (::tcgetattr(fd_, &saved_modes_) != 0) return false;
    if (!presenter_.start(fd_, info_.name.c_str(), utf8_)) return false;
    // Keys come as bytes, at once; Ctrl-C and Ctrl-Z keep their signals.
    active_modes_ = saved_modes_;
    ::tcgetattr(fd_, &active_modes_);
    active_modes_.c_iflag &= ~static_cast<tcflag_t>(IXON | ICRNL | INLCR | IGNCR | ISTRIP);
    active_modes_.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO | IEXTEN);
    active_modes_.c_cc[VMIN] = 1;
    active_modes_.c_cc[VTIME] = 0;
    ::tcsetattr(fd_, TCSADRAIN, &active_modes_);
    guard();
    send(mouse_modes(true));
    if (!info_.linux_console) send(kitty_query);
    window_size(fd_, info_.columns, info_.rows);
    presenter_.resize(info_.columns, info_.rows);
    next_tick_ = Clock::now();
    return true;
}

std::string TerminalDevice::mouse_modes(bool on) const {
    if (!reports_mouse(info_.name)) return {};
    return on ? mouse_on : mouse_off;
}

void TerminalDevice::guard() {
    std::string kitty_on = kitty_ ? kitty_push : "";
    std::string kitty_off = kitty_ ? kitty_pop : "";
    guard_terminal(fd_, saved_modes_, active_modes_,
                   mouse_modes(false) + kitty_off + presenter_.leave_sequence(),
                   presenter_.enter_sequence() + mouse_modes(true) + kitty_on);
}

void TerminalDevice::leave() {
    if (!entered()) return;
    send(mouse_modes(false) + (kitty_ ? kitty_pop : ""));
    presenter_.stop();
    ::tcsetattr(fd_, TCSADRAIN, &saved_modes_);
    release_terminal();
    kitty_ = false;
}

void TerminalDevice::set_grid(const Geometry& shape) {
    grid_.set_mode(shape.video_mode, shape.rows, shape.columns);
    mouse_.set_row_count(grid_.rows());
}

void TerminalDevice::set_line_mode(bool more_rows) {
    tall_wanted_ = more_rows;
    set_grid(grid_for_terminal(info_.rows, tall_wanted_));
}

bool TerminalDevice::take_geometry_change() {
    bool changed = geometry_changed_;
    geometry_changed_ = false;
    return changed;
}

void TerminalDevice::follow_window() {
    bool resumed = take_resumed();
    if (!take_window_change() && !resumed) return;
    window_size(fd_, info_.columns, info_.rows);
    presenter_.resize(info_.columns, info_.rows);
    // The grid follows the window's height: the tall mode down to the
    // normal height and back, the normal height between 24 and 25 rows.
    Geometry wanted = grid_for_terminal(info_.rows, tall_wanted_);
    if (wanted == grid_.read_geometry()) return;
    bool hidden = grid_.cursor_hidden();
    bool blinking = grid_.blinking();
    set_grid(wanted);
    if (hidden) grid_.hide_cursor();
    if (!blinking) grid_.blinking_off();
    geometry_changed_ = true;
}

void TerminalDevice::queue_key(uint16_t code) {
    if (code != 0 && keys_.size() < key_buffer_size) keys_.push_back(code);
}

void TerminalDevice::take_key(const InputEvent& e, Clock::time_point now) {
    reported_shift_ = e.shift;
    shift_until_ = now + modifier_hold_time;
    uint16_t bit = held_bit(e.scan);
    // Without release events a press of one also ends the hold of the other.
    if (e.action == KeyAction::release) {
        held_ &= static_cast<uint16_t>(~bit);
        return;
    }
    // Under the kitty protocol Ctrl-C and Ctrl-Z come as key sequences, so
    // the terminal sends no signal for them: they still do what they do.
    if (kitty_ && e.action == KeyAction::press) {
        if (e.code == ctrl_c) ::raise(SIGINT);
        if (e.code == ctrl_z) ::raise(SIGTSTP);
        if (e.code == ctrl_backslash) ::raise(SIGQUIT);
    }
    if (bit != 0) {
        held_ = kitty_ ? static_cast<uint16_t>(held_ | bit) : bit;
        held_until_ = now + hold_time;
    }
    queue_key(e.code);
}

void TerminalDevice::take_mouse(const InputEvent& e, Clock::time_point now) {
    uint8_t flags = e.shift;
    if (kitty_) {
        flags |= reported_shift_;
    } else {
        reported_shift_ = e.shift;
        shift_until_ = now + modifier_hold_time;
    }
    if (e.wheel) {
        if (e.button <= 1)
            for (int i = 0; i < wheel_lines; ++i) queue_key(e.button == 0 ? key::up : key::down);
        return;
    }
    // Beyond the grid (a wide or tall window) there is nothing to click on.
    if (e.column < 1 || e.row < 1 || e.column > grid_.columns() || e.row > grid_.rows()) return;
    int x = (e.column - 1) * units_per_cell;
    int y = (e.row - 1) * units_per_cell;
    uint16_t bits = 0;
    if (!e.motion && e.button == 0)
        bits = e.released ? mouse_button::left_released : mouse_button::left_pressed;
    if (!e.motion && e.button == 2)
        bits = e.released ? mouse_button::right_released : mouse_button::right_pressed;
    if (bits == 0)
        mouse_.on_motion(x, y);
    else
        mouse_.on_event(x, y, bits, flags);
}

void TerminalDevice::take_events(Clock::time_point now) {
    InputEvent e;
    while (decoder_.next(e)) {
        switch (e.kind) {
        case InputKind::key:
            take_key(e, now);
            break;
        case InputKind::modifiers:
            reported_shift_ = e.shift;
            shift_until_ = now + modifier_hold_time;
            break;
        case InputKind::mouse:
            take_mouse(e, now);
            break;
        case InputKind::kitty_flags:
            if (!kitty_ && entered()) {
                send(kitty_push);
                kitty_ = true;
                guard();
            }
            break;
        case InputKind::none:
            break;
        }
    }
}

void TerminalDevice::read_input(int timeout_ms) {
    if (!entered()) {
        ::poll(nullptr, 0, timeout_ms);
        return;
    }
    pollfd p{fd_, POLLIN, 0};
    int ready = ::poll(&p, 1, timeout_ms);
    Clock::time_point now = Clock::now();
    if (ready > 0 && (p.revents & (POLLIN | POLLHUP | POLLERR))) {
        char bytes[4096];
        ssize_t n = ::read(fd_, bytes, sizeof bytes);
        if (n > 0) {
            decoder_.feed(std::string_view(bytes, static_cast<size_t>(n)));
            partial_since_ = now;
            take_events(now);
        } else if (n == 0 || (errno != EINTR && errno != EAGAIN)) {
            // The terminal has gone: end as a hangup does, or poll() would
            // report it again at once, for ever.
            end_as_hang_up();
        }
    }
    if (decoder_.partial() && now - partial_since_ >= escape_wait) {
        decoder_.flush();
        take_events(now);
    }
}

void TerminalDevice::wait_frame() {
    follow_window();
    presenter_.present(grid_, info_.columns, info_.rows);
    Clock::time_point now = Clock::now();
    next_tick_ += frame_time;
    if (next_tick_ <= now) next_tick_ = now + frame_time;
    while (now < next_tick_) {
        auto wait = next_tick_ - now;
        if (decoder_.partial())
            wait = std::min<Clock::duration>(wait, partial_since_ + escape_wait - now);
        auto ms =
            std::chrono::ceil<std::chrono::milliseconds>(std::max<Clock::duration>(wait, 0ns));
        read_input(static_cast<int>(ms.count()));
        follow_window();
        presenter_.present(grid_, info_.columns, info_.rows);
        now = Clock::now();
    }
}

int TerminalDevice::key_waiting() {
    // Without the terminal no view can be worked: each one ends at once.
    if (!entered()) return 1;
    if (keys_.empty()) read_input(0);
    return keys_.empty() ? 0 : 1;
}

uint16_t TerminalDevice::read_key() {
    if (!entered()) return key::esc;
    while (keys_.empty()) wait_frame();
    uint16_t code = keys_.front();
    keys_.pop_front();
    return code;
}

uint8_t TerminalDevice::shift_state() {
    uint8_t flags = 0;
    if (info_.linux_console && linux_shift_state(fd_, flags)) return flags;
    if (kitty_ || Clock::now() < shift_until_) return reported_shift_;
    return 0;
}

uint16_t TerminalDevice::held_keys() {
    if (!kitty_ && Clock::now() >= held_until_) held_ = 0;
    return held_;
}

} // namespace sondrix
