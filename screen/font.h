// The character font as a host invocation sees it: the check that tells a
// host's own font (with its own frame glyphs) from the normal one, and the
// glyphs kept to put back after a line-mode switch reloaded the normal font.
#pragma once

#include <array>
#include <cstdint>

#include "screen/ports.h"

namespace sondrix {

// 33 codes in 11 groups of three: box-drawing characters and the two
// vertical arrows.
inline constexpr int glyph_groups = 11;
inline constexpr uint8_t glyph_list[glyph_groups * 3] = {
    0xB5, 0xB6, 0xB7, 0xB8, 0xB9, 0xBA, 0xBB, 0xBC, 0xBD, 0xBE, 0xBF,
    0xC0, 0xC4, 0xC5, 0xC6, 0xC7, 0xC8, 0xC9, 0xCA, 0xCB, 0xCC, 0xCD,
    0xCE, 0xCF, 0xD0, 0xD1, 0xD2, 0xD3, 0xD8, 0xD9, 0xDA, 0x18, 0x19,
};

class GlyphStore {
  public:
    // Keeps the glyphs of the list; true when the font has the host's
    // shapes (B5h, B6h and B7h in their first seven scan lines).
    bool check(const Font& font);
    // Writes the kept glyphs back.
    void restore(Font& font) const;

  private:
    static constexpr int max_height = 32;
    // Per group and scan line: an unused byte, then the line of the third,
    // second and first character of the group.
    std::array<uint8_t, glyph_groups * max_height * 4> buffer_{};
    int height_ = 0;
};

} // namespace sondrix
