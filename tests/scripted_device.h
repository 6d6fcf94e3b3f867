// A ScreenDevice for tests: a grid, a mouse and a script of steps, one per
// display frame. Each wait_frame first runs the step's check on the grid as
// it would be shown, then delivers the step's keys, mouse events, pointer
// move, shift state and held keys. Once the script is used up every frame
// brings an Esc, and a session that still goes on fails.
#pragma once

#include <deque>
#include <functional>
#include <optional>
#include <stdexcept>
#include <vector>

#include "screen/keys.h"
#include "screen/ports.h"

namespace sondrix::test {

struct Step {
    std::vector<uint16_t> keys;
    // Column, row, button bits, shift flags; the pointer goes there first.
    std::vector<MouseEvent> mouse;
    std::optional<std::pair<int, int>> pointer; // column, row
    std::optional<uint8_t> shift;               // stays until changed
    std::optional<uint16_t> held;               // stays until changed
    std::function<void(const TextScreen&)> check;
};

class ScriptedDevice final : public ScreenDevice {
  public:
    // A terminal of terminal_rows, shown at its normal height first (25
    // rows, 24 on a terminal of 24); Alt-F9 gives the tall mode of the rest.
    explicit ScriptedDevice(int terminal_rows = tallest_rows) : terminal_rows_(terminal_rows) {
        mouse_.set_driver_present(true);
        set_grid(false);
    }

    ScriptedDevice& then(Step step) {
        script_.push_back(std::move(step));
        return *this;
    }
    ScriptedDevice& key(uint16_t code) { return then(Step{{code}, {}, {}, {}, {}, {}}); }
    ScriptedDevice& frames(int count) {
        for (int i = 0; i < count; ++i) then(Step{});
        return *this;
    }
    ScriptedDevice& check(std::function<void(const TextScreen&)> f) {
        Step s;
        s.check = std::move(f);
        return then(std::move(s));
    }
    ScriptedDevice& click(int column, int row, uint16_t buttons, uint8_t shift_flags = 0) {
        Step s;
        s.mouse.push_back(MouseEvent{static_cast<uint16_t>(column), static_cast<uint16_t>(row),
                                     buttons, shift_flags});
        return then(std::move(s));
    }
    ScriptedDevice& point(int column, int row) {
        Step s;
        s.pointer = std::make_pair(column, row);
        return then(std::move(s));
    }

    int frames_shown() const { return frames_; }
    int frames_past_script() const { return past_script_; }
    int line_mode_switches() const { return switches_; }

    TextScreen& screen() override { return grid_; }
    Mouse& mouse() override { return mouse_; }
    void set_line_mode(bool more_rows) override {
        ++switches_;
        set_grid(more_rows);
    }
    bool take_geometry_change() override { return false; }
    void wait_frame() override {
        ++frames_;
        if (script_.empty()) {
            // A session that ignores Esc would never end: fail it instead.
            if (++past_script_ > max_frames_past_script)
                throw std::runtime_error("the session did not end after its script");
            keys_.push_back(key::esc);
            return;
        }
        Step step = std::move(script_.front());
        script_.pop_front();
        if (step.check) step.check(grid_);
        for (uint16_t k : step.keys) keys_.push_back(k);
        if (step.pointer) move_pointer(step.pointer->first, step.pointer->second);
        for (const MouseEvent& e : step.mouse) {
            move_pointer(e.column, e.row);
            mouse_.on_event((e.column - 1) * units_per_cell, (e.row - 1) * units_per_cell,
                            e.buttons, static_cast<uint8_t>(e.shift));
        }
        if (step.shift) shift_ = *step.shift;
        if (step.held) held_ = *step.held;
    }
    int key_waiting() override { return keys_.empty() ? 0 : 1; }
    uint16_t read_key() override {
        while (keys_.empty()) wait_frame();
        uint16_t k = keys_.front();
        keys_.pop_front();
        return k;
    }
    uint8_t shift_state() override { return shift_; }
    uint16_t held_keys() override { return held_; }

  private:
    static constexpr int max_frames_past_script = 1000;
    void set_grid(bool tall) {
        const Geometry shape = grid_for_terminal(terminal_rows_, tall);
        grid_.set_mode(shape.video_mode, shape.rows, shape.columns);
        mouse_.set_row_count(grid_.rows());
    }
    void move_pointer(int column, int row) {
        mouse_.on_motion((column - 1) * units_per_cell, (row - 1) * units_per_cell);
    }

    TextScreen grid_;
    Mouse mouse_;
    int terminal_rows_;
    std::deque<Step> script_;
    std::deque<uint16_t> keys_;
    uint8_t shift_ = 0;
    uint16_t held_ = 0;
    int frames_ = 0;
    int past_script_ = 0;
    int switches_ = 0;
};

} // namespace sondrix::test
