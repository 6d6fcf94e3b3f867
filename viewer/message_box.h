// The framed, shadowed message box with one or two push buttons, answered
// from the keyboard or the mouse. It puts back every cell it covered.
#pragma once

#include <string_view>
#include <vector>

#include "screen/ports.h"

namespace sondrix {

enum BoxAnswer { box_cancel = 1, box_view = 2, box_delete = 3, box_ok = 4 };
enum ButtonSet { buttons_view_cancel = 2, buttons_delete_cancel = 3, buttons_ok = 4 };

inline constexpr int box_top_row = 7;

struct BoxRequest {
    int top = box_top_row;
    int left = 1; // column of the left edge
    int width = 40;
    std::string_view title;
    int button_set = buttons_ok;
    bool host_frame = false; // right and bottom edges in the host's characters
    std::vector<std::string_view> lines;
};

// A box of this width centred across the screen, its top edge on row 7:
// the tallest box still fits above the key bar of a 24-row screen.
BoxRequest centred_box(const TextScreen& s, int width);

// Shows the box until a button is chosen; Esc answers box_cancel. When the
// screen changes size under it, the box is gone with the old grid: it
// answers box_cancel and leaves the redraw to the caller.
int message_box(ScreenDevice& device, const BoxRequest& request);

} // namespace sondrix
