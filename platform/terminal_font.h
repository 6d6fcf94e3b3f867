// A terminal has no font plane to read or write: it draws its own glyphs.
// As the host-font check sees it, it holds the normal font (none of a
// host's own shapes), so boxes keep the standard frame; what is written
// is kept, so a restore has somewhere to go.
#pragma once

#include <cstdint>

#include "screen/font.h"

namespace sondrix {

class TerminalFont final : public Font {
  public:
    int character_height() const override { return 16; }
    uint8_t scan_line(uint8_t code, int line) const override { return lines_[code][line & 31]; }
    void set_scan_line(uint8_t code, int line, uint8_t bits) override {
        lines_[code][line & 31] = bits;
    }

  private:
    uint8_t lines_[256][32] = {};
};

} // namespace sondrix
