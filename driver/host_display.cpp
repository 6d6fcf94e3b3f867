/*
 * Prepares the screen for a host's file, asks about packed modules and restores the display
 * afterwards. The calls share state: begin() records the starting line mode and the host mode,
 * which the question and end() then rely on.
 */
#include "driver/host_display.h"

#include "viewer/message_box.h"

namespace sondrix {

void HostDisplay::begin(std::optional<uint8_t> colour_set, bool for_viewer) {
    TextScreen& s = device_.screen();
    // Read before the viewer can switch line modes, since end() returns to this mode.
    start_tall_ = s.read_geometry().video_mode == video_mode_tall;
    if (colour_set) s.select_colour_set(*colour_set);
    viewer_.set_host_mode({.active = true, .host_font = for_viewer && glyphs_.check(font_)});
}

bool HostDisplay::ask_view_packed(bool music_module_compressor) {
    BoxRequest box = centred_box(device_.screen(), music_module_compressor ? 64 : 50);
    box.title = "Sondrix";
    box.button_set = buttons_view_cancel;
    box.host_frame = viewer_.host_mode().host_font;
    if (music_module_compressor)
        box.lines = {"The module has been compressed with Music Module Compressor",
                     "View as text?"};
    else
        box.lines = {"The module has been crunced with PowerPacker", "View as text?"};
    return message_box(device_, box) == box_view;
}

void HostDisplay::end() {
    if (!viewer_.host_mode().line_mode_switched) return;
    device_.set_line_mode(start_tall_);
    // Must follow the mode change, whose font reload would overwrite the restored glyphs.
    glyphs_.restore(font_);
}

} // namespace sondrix
