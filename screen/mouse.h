// The mouse as the viewer sees it: a 32-slot ring of button events in text
// coordinates, the pointer position, and the pointer rescale of a line-mode
// switch. Positions come in as driver coordinates, 8 units per text cell.
#pragma once

#include <array>
#include <cstdint>

#include "screen/geometry.h"

namespace sondrix {

struct MouseEvent {
    uint16_t column = 0; // 1-based
    uint16_t row = 0;    // 1-based
    uint16_t buttons = 0;
    uint16_t shift = 0;
    bool operator==(const MouseEvent&) const = default;
};

namespace mouse_button {
inline constexpr uint16_t left_pressed = 2, left_released = 4;
inline constexpr uint16_t right_pressed = 8, right_released = 16;
inline constexpr uint16_t event_mask = 0x1E;
} // namespace mouse_button

inline constexpr int units_per_cell = 8;

// One writer (the input side), one reader (the viewer): empty when head and
// tail meet, full at 31 events.
class MouseEventRing {
  public:
    static constexpr uint8_t slots = 32;
    // False when full: the event is lost.
    bool push(const MouseEvent& event);
    // The record at tail into event; unchanged when empty.
    void next(MouseEvent& event);
    // Head minus tail as they stand: non-zero when something is queued.
    int pending() const { return static_cast<int>(head_) - static_cast<int>(tail_); }

  private:
    std::array<MouseEvent, slots> ring_{};
    uint8_t head_ = 0;
    uint8_t tail_ = 0;
};

// Doubles or halves a vertical driver coordinate for a switch between 25
// rows and the tall mode, keeping a pointer on the 25th row on the last row.
int rescaled_vertical(int y, bool to_25_rows);

class Mouse {
  public:
    // Whether the terminal reports the mouse at all (the driver's reset answer).
    void set_driver_present(bool present) { driver_present_ = present; }
    // Rows of the current screen, which bound a rescaled pointer.
    void set_row_count(int rows) { row_count_ = rows; }

    void initialise();
    void show();
    void hide();
    void shut_down();
    bool present() const { return present_; }
    bool suspended() const { return suspended_; }

    int pointer_row() const { return present_ ? y_ / units_per_cell + 1 : 0; }
    int pointer_column() const { return present_ ? x_ / units_per_cell + 1 : 0; }
    int events_pending() const { return present_ ? ring_.pending() : 0; }
    void next_event(MouseEvent& event) {
        if (present_) ring_.next(event);
    }
    void rescale(bool to_25_rows);

    // Driver side: a button event (the driver's bits, the shift flags at the
    // moment) and a plain movement.
    void on_event(int x, int y, uint16_t bits, uint8_t shift_flags);
    void on_motion(int x, int y);

  private:
    bool driver_present_ = false;
    bool present_ = false;
    bool suspended_ = false;
    int x_ = 0;
    int y_ = 0;
    int row_count_ = standard_rows;
    MouseEventRing ring_;
};

} // namespace sondrix
