/*
 * Draws a panel with the file's name and module type, then checks once a frame for a key,
 * repainting when the grid has changed shape.
 */
#include "platform/placeholder_viewer.h"

#include "driver/run.h"
#include "formats/module_info.h"

namespace sondrix {

void PlaceholderViewer::draw(const ModuleInfo& info) {
    TextScreen& s = device_.screen();
    s.fill(1, 1, s.columns(), s.rows(), s.colour(colour_panel));
    // Keeps the title's foreground and forces background 4, red: 0x1E becomes 0x4E.
    s.fill(1, 1, s.columns(), 1, static_cast<uint8_t>((s.colour(colour_title) & 0x0F) | 0x40));
    s.set_write_position(s.columns() / 2 - 19, 1);
    s.write_text(banner);
    s.set_write_position(3, 3);
    s.write_text("Filename: ");
    s.write_text(info.file_name);
    s.set_write_position(1, 4);
    s.write_text("Moduletype: ");
    s.write_text(info.current_descriptor.type_name);
    s.paint_key_bar(s.colour(colour_key_digit), s.colour(colour_key_label));
    s.set_write_position(1, s.rows());
    s.write_text("Any key: next file");
}

int PlaceholderViewer::show(Reader&, int, MessageLocator&, ModuleInfo& info) {
    draw(info);
    for (;;) {
        device_.wait_frame();
        if (device_.take_geometry_change()) {
            device_.screen().hide_cursor();
            draw(info);
        }
        if (device_.key_waiting()) {
            // The key is taken out of the queue here, or it would still be waiting when the next
            // file is shown.
            device_.read_key();
            return examined_next;
        }
    }
}

} // namespace sondrix
