// The screen device over a real terminal: the grid shown by the presenter,
// keys and mouse reports read from the terminal, a 70 Hz frame clock.
#pragma once

#include <chrono>
#include <cstdint>
#include <deque>
#include <string>
#include <termios.h>

#include "platform/key_decoder.h"
#include "platform/presenter.h"
#include "screen/ports.h"

namespace sondrix {

struct TerminalInfo {
    std::string name; // $TERM
    int colours = 0;  // from terminfo; fewer than 8 is a monochrome screen
    int columns = 0;  // the window's size when it was probed
    int rows = 0;
    bool linux_console = false;
};

class TerminalDevice final : public ScreenDevice {
  public:
    using Clock = std::chrono::steady_clock;

    TerminalDevice(int fd, TerminalInfo info, bool utf8);
    ~TerminalDevice() override;
    TerminalDevice(const TerminalDevice&) = delete;
    TerminalDevice& operator=(const TerminalDevice&) = delete;

    // Takes the terminal (alternate screen, raw keys, mouse reports) and
    // gives it back; both may be called more than once.
    bool enter();
    void leave();
    bool entered() const { return presenter_.started(); }

    TextScreen& screen() override { return grid_; }
    Mouse& mouse() override { return mouse_; }
    void set_line_mode(bool more_rows) override;
    bool take_geometry_change() override;
    void wait_frame() override;
    int key_waiting() override;
    uint16_t read_key() override;
    uint8_t shift_state() override;
    uint16_t held_keys() override;

  private:
    void read_input(int timeout_ms);
    void take_events(Clock::time_point now);
    void take_key(const InputEvent& e, Clock::time_point now);
    void take_mouse(const InputEvent& e, Clock::time_point now);
    void queue_key(uint16_t code);
    void follow_window();
    void set_grid(const Geometry& shape);
    void send(const std::string& bytes);
    std::string mouse_modes(bool on) const;
    // Tells the signal guard how to leave and re-enter as things stand.
    void guard();

    int fd_;
    TerminalInfo info_;
    bool utf8_;
    termios saved_modes_{};
    termios active_modes_{};
    Presenter presenter_;
    TextScreen grid_;
    Mouse mouse_;
    InputDecoder decoder_;
    std::deque<uint16_t> keys_;
    bool tall_wanted_ = false; // more than 25 rows while the window has them
    bool geometry_changed_ = false;
    bool kitty_ = false; // release events come, so nothing is guessed from time
    uint8_t reported_shift_ = 0;
    Clock::time_point shift_until_{};
    uint16_t held_ = 0;
    Clock::time_point held_until_{};
    Clock::time_point next_tick_{};
    Clock::time_point partial_since_{};
};

// Reads the terminal's size and what terminfo says of TERM; false when
// there is no terminal there that can be drawn on.
bool probe_terminal(int fd, TerminalInfo& info);

} // namespace sondrix
