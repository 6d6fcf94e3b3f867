/*
 * Shows the song message in the list area: its heading replaces the column headings, and
 * draw_message clears the area, writes the lines from top on and records top in the view.
 */
#include "viewer/message_view.h"

#include <algorithm>
#include <string>

#include "viewer/layout.h"

namespace sondrix {

void draw_message_heading(TextScreen& s) {
    const std::string rule3(3, static_cast<char>(rule_char));
    s.set_write_position(2, heading_row);
    // 3 + 13 + 62 = 78 characters, as wide as the column headings, so nothing of them remains.
    s.write_text(rule3 + " Songmessage " + std::string(62, static_cast<char>(rule_char)));
}

void draw_message(TextScreen& s, const ModuleInfo& info, const MessageLocator& locator,
                  ListView& view, int top) {
    const int visible = visible_lines(s);
    s.clear_list_text(visible * s.columns());
    const bool loaded = info.message.loaded;
    // A message that is not loaded counts as zero lines, so the loop skips every row and
    // message_line is not called.
    const int lines = std::min<int>(info.name_row_count, loaded ? locator.line_count : 0);
    for (int d = 0; d < visible; ++d) {
        int line = top + d;
        if (line < 0 || line >= lines) continue;
        MessageLine text = message_line(info.message, locator, line);
        // One row each: a line never runs on into the next row.
        size_t length =
            std::min<size_t>({text.length, locator.line_width, static_cast<size_t>(s.columns())});
        s.set_write_position(1, list_first_row + d);
        s.write_text(std::string_view(text.text, length));
    }
    view.view_top = top;
}

} // namespace sondrix
