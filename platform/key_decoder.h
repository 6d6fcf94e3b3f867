// Terminal input bytes to key codes and mouse reports: the legacy xterm and
// Linux console sequences, xterm SGR mouse reports and the kitty keyboard
// protocol (press, repeat, release, and the modifier keys themselves).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace sondrix {

enum class InputKind : uint8_t {
    none,        // a sequence that means nothing here (taken and dropped)
    key,         // a key: code (0 when it has none), scan, shift, action
    modifiers,   // a modifier key alone went down or up: shift holds the new state
    mouse,       // an SGR mouse report
    kitty_flags, // the terminal's answer to the kitty keyboard query
};

enum class KeyAction : uint8_t { press = 1, repeat = 2, release = 3 };

struct InputEvent {
    InputKind kind = InputKind::none;
    uint16_t code = 0; // BIOS key code
    uint8_t scan = 0;  // scan code of the key without modifiers, 0 for characters
    uint8_t shift = 0; // BIOS shift flags the sequence carried
    KeyAction action = KeyAction::press;
    // Mouse reports, 1-based cells.
    int button = 0; // 0 left, 1 middle, 2 right, 3 none (a plain motion)
    bool wheel = false;
    bool motion = false;
    bool released = false;
    int column = 0;
    int row = 0;
    int flags = 0; // kitty_flags
};

class InputDecoder {
  public:
    void feed(std::string_view bytes) { buffer_.append(bytes); }
    // The next complete event; false when the bytes left are none or the
    // start of a sequence that may yet go on.
    bool next(InputEvent& event);
    // Bytes wait for the rest of a sequence.
    bool partial() const { return !buffer_.empty(); }
    // Nothing more came in time: what waits is taken as it stands (a lone
    // ESC is the Esc key, ESC and a letter an Alt letter).
    void flush();

  private:
    std::string buffer_;
    bool final_ = false;
};

// The code page 437 byte of a Unicode character, 0 when there is none.
uint8_t cp437_of(char32_t c);

} // namespace sondrix
