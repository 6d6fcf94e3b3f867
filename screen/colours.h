// The colour sets: nine attribute bytes, each with a fixed role on screen.
#pragma once

#include <array>
#include <cstdint>

namespace sondrix {

enum ColourRole : int {
    colour_panel,     // the viewer screen, information panel and list area
    colour_host_text, // text lines of a host's quick-info panel (foreground only)
    colour_title,     // its foreground on red colours the title row
    colour_key_digit, // digits and separators of the function-key bar
    colour_key_label, // the six-cell label fields of the function-key bar
    colour_box,       // message box body; its background shades buttons
    colour_box_title,
    colour_button,
    colour_focused_button,
    colour_role_count,
};

struct ColourSet {
    std::array<uint8_t, colour_role_count> attribute;
    uint8_t operator[](ColourRole role) const { return attribute[role]; }
    bool operator==(const ColourSet&) const = default;
};

inline constexpr int selectable_colour_set_count = 4;

// The active set at start, and the sets a host invocation may choose.
extern const ColourSet start_colours;
extern const ColourSet selectable_colours[selectable_colour_set_count];

// Attribute bytes: low nibble foreground, high nibble background.
inline constexpr uint8_t make_attribute(int foreground, int background) {
    return static_cast<uint8_t>(((background & 0x0F) << 4) | (foreground & 0x0F));
}

} // namespace sondrix
