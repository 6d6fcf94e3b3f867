/*
 * Copies the listed glyphs out of a font into one buffer, compares its start with a reference, and
 * later writes the same bytes back. Both directions pack by the height that check stored, so
 * restore must follow a check; before one the height is 0 and nothing is written.
 */
#include "screen/font.h"

#include <algorithm>
#include <cstring>

namespace sondrix {

namespace {

// Seven scan lines of B7h, B6h and B5h as the buffer keeps them.
constexpr uint8_t host_reference[28] = {
    0,    0,    0x16, 0x18, 0,    0,    0x16, 0x18, 0,    0,    0x16, 0x18, 0,    0,
    0x16, 0x18, 0,    0,    0x16, 0x18, 0,    0,    0x16, 0x18, 0,    0,    0x16, 0x18,
};

} // namespace

bool GlyphStore::check(const Font& font) {
    height_ = std::clamp(font.character_height(), 0, max_height);
    for (int g = 0; g < glyph_groups; ++g) {
        for (int j = 0; j < height_; ++j) {
            uint8_t* at = &buffer_[static_cast<size_t>(4 * (g * height_ + j))];
            at[1] = font.scan_line(glyph_list[3 * g + 2], j);
            at[2] = font.scan_line(glyph_list[3 * g + 1], j);
            at[3] = font.scan_line(glyph_list[3 * g], j);
        }
    }
    // The 28 bytes are seven lines of the first group alone; with fewer than seven lines the
    // second group's bytes would fall into the comparison.
    return height_ >= 7 && std::memcmp(buffer_.data(), host_reference, sizeof host_reference) == 0;
}

void GlyphStore::restore(Font& font) const {
    for (int g = 0; g < glyph_groups; ++g) {
        for (int j = 0; j < height_; ++j) {
            const uint8_t* at = &buffer_[static_cast<size_t>(4 * (g * height_ + j))];
            font.set_scan_line(glyph_list[3 * g + 2], j, at[1]);
            font.set_scan_line(glyph_list[3 * g + 1], j, at[2]);
            font.set_scan_line(glyph_list[3 * g], j, at[3]);
        }
    }
}

} // namespace sondrix
