// What the screen layer needs from a device, supplied by the platform over
// a real terminal; tests supply their own.
#pragma once

#include <cstdint>

#include "screen/grid.h"
#include "screen/mouse.h"

namespace sondrix {

// What the viewer and the message box use beyond the grid: the line-mode
// switch, the display frame, the keyboard and the mouse.
class ScreenDevice {
  public:
    virtual ~ScreenDevice() = default;

    virtual TextScreen& screen() = 0;
    virtual Mouse& mouse() = 0;

    // The normal height (mode 3: 25 rows, 24 on a terminal of 24) or the
    // tall mode (64), where the device offers it.
    // The grid is blank afterwards: read the geometry again and redraw all.
    virtual void set_line_mode(bool more_rows) = 0;
    // True once after the device changed the geometry by itself (a resized
    // terminal): read the geometry again and redraw all.
    virtual bool take_geometry_change() = 0;

    // The vertical retrace wait: shows what changed in the grid, then
    // sleeps until the next tick of the 70 Hz frame clock, taking input
    // meanwhile. Nothing drawn reaches the terminal before this is called,
    // so every input loop calls it once per turn.
    virtual void wait_frame() = 0;

    // Non-zero when a key is waiting.
    virtual int key_waiting() = 0;
    // The next key code; waits (frame by frame) when none is there.
    virtual uint16_t read_key() = 0;
    // The BIOS keyboard flags (shift::ctrl, shift::alt, ...).
    virtual uint8_t shift_state() = 0;
    // held::page_down and held::page_up while those keys are held.
    virtual uint16_t held_keys() = 0;
};

// The character font as a host invocation sees it (see font.h).
class Font {
  public:
    virtual ~Font() = default;
    // Scan lines per character, at most 32.
    virtual int character_height() const = 0;
    virtual uint8_t scan_line(uint8_t code, int line) const = 0;
    virtual void set_scan_line(uint8_t code, int line, uint8_t bits) = 0;
};

} // namespace sondrix
