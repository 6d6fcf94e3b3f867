#include "screen/mouse.h"

#include <algorithm>

namespace sondrix {

namespace {

// The 25th row doubled lands on row 49; this keeps it on row 50.
constexpr int doubled_last_row = 384;
constexpr int tall_last_row = 392;

} // namespace

bool MouseEventRing::push(const MouseEvent& event) {
    auto next_head = static_cast<uint8_t>((head_ + 1) % slots);
    if (next_head == tail_) return false;
    ring_[head_] = event;
    head_ = next_head;
    return true;
}

void MouseEventRing::next(MouseEvent& event) {
    if (head_ == tail_) return;
    event = ring_[tail_];
    tail_ = static_cast<uint8_t>((tail_ + 1) % slots);
}

int rescaled_vertical(int y, bool to_25_rows) {
    if (to_25_rows) return y / 2;
    int doubled = y * 2;
    return doubled == doubled_last_row ? tall_last_row : doubled;
}

void Mouse::initialise() {
    // Events are collected from here on; the pointer itself is the
    // terminal's and cannot be hidden.
    if (driver_present_) present_ = true;
}

void Mouse::show() {
    if (present_) suspended_ = false;
}

void Mouse::hide() {
    if (present_) suspended_ = true;
}

void Mouse::shut_down() {
    if (present_) suspended_ = true;
}

void Mouse::rescale(bool to_25_rows) {
    if (!present_) return;
    int y = rescaled_vertical(y_, to_25_rows);
    // The driver keeps the pointer on the screen.
    y_ = std::clamp(y, 0, std::max(row_count_ - 1, 0) * units_per_cell);
}

void Mouse::on_event(int x, int y, uint16_t bits, uint8_t shift_flags) {
    on_motion(x, y);
    if (!present_ || suspended_) return;
    MouseEvent event;
    event.column = static_cast<uint16_t>(x / units_per_cell + 1);
    event.row = static_cast<uint16_t>(y / units_per_cell + 1);
    event.buttons = bits & mouse_button::event_mask;
    event.shift = shift_flags & 0x0F;
    if (event.buttons != 0) ring_.push(event);
}

void Mouse::on_motion(int x, int y) {
    x_ = std::max(x, 0);
    y_ = std::max(y, 0);
}

} // namespace sondrix
