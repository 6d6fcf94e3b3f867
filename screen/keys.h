// Key codes as the PC BIOS gives them: a key with a character gives that
// character (code page 437), a key without one 256 plus its scan code.
#pragma once

#include <cstdint>

namespace sondrix {

inline constexpr uint16_t extended_key = 256;
inline constexpr uint16_t extended(uint8_t scan) {
    return static_cast<uint16_t>(extended_key + scan);
}

namespace scan {
inline constexpr uint8_t esc = 0x01, backspace = 0x0E, tab = 0x0F, enter = 0x1C;
inline constexpr uint8_t f1 = 0x3B, shift_f1 = 0x54, ctrl_f1 = 0x5E, alt_f1 = 0x68;
inline constexpr uint8_t f11 = 0x85, f12 = 0x86;
inline constexpr uint8_t home = 0x47, up = 0x48, page_up = 0x49, left = 0x4B, right = 0x4D;
inline constexpr uint8_t end = 0x4F, down = 0x50, page_down = 0x51, insert = 0x52, del = 0x53;
inline constexpr uint8_t alt_1 = 0x78; // Alt-1 .. Alt-9, Alt-0, Alt-minus, Alt-equals
} // namespace scan

namespace key {
inline constexpr uint16_t tab = 9, enter = 13, esc = 27, space = 32;
inline constexpr uint16_t alt_o = extended(0x18), alt_a = extended(0x1E), alt_d = extended(0x20);
inline constexpr uint16_t alt_x = extended(0x2D), alt_v = extended(0x2F);
inline constexpr uint16_t f1 = extended(scan::f1); // F1..F10 follow on
inline constexpr uint16_t f3 = f1 + 2, f5 = f1 + 4, f8 = f1 + 7, f9 = f1 + 8, f10 = f1 + 9;
inline constexpr uint16_t alt_f1 = extended(scan::alt_f1); // Alt-F1..Alt-F10 follow on
inline constexpr uint16_t alt_f8 = alt_f1 + 7, alt_f9 = alt_f1 + 8;
inline constexpr uint16_t home = extended(scan::home), up = extended(scan::up);
inline constexpr uint16_t page_up = extended(scan::page_up), left = extended(scan::left);
inline constexpr uint16_t right = extended(scan::right), end = extended(scan::end);
inline constexpr uint16_t down = extended(scan::down), page_down = extended(scan::page_down);
// Quit and About where the terminal keeps F10 and F1 for itself, as in less.
inline constexpr uint16_t quit_letter = 'q', keys_letter = '?';
} // namespace key

// The BIOS keyboard flags; the viewer and the box look at Ctrl and Alt.
namespace shift {
inline constexpr uint8_t right_shift = 0x01, left_shift = 0x02, ctrl = 0x04, alt = 0x08;
inline constexpr uint8_t scroll_lock = 0x10, num_lock = 0x20, caps_lock = 0x40;
} // namespace shift

// Bits of the held-key word: set while the key is held down.
namespace held {
inline constexpr uint16_t page_down = 0x01, page_up = 0x02;
}

} // namespace sondrix
