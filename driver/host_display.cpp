#include "driver/host_display.h"

#include "viewer/message_box.h"

namespace sondrix {

namespace {

constexpr int host_invocation = 1;
constexpr int host_font_found = 3;

} // namespace

void HostDisplay::begin(int colour_set, bool for_viewer) {
    TextScreen& s = device_.screen();
    start_tall_ = s.read_geometry().video_mode == video_mode_tall;
    if (colour_set >= 0) s.select_colour_set(colour_set);
    bool host_font = for_viewer && glyphs_.check(font_);
    viewer_.set_host_mode_level(host_font ? host_font_found : host_invocation);
}

bool HostDisplay::ask_view_packed(bool music_module_compressor) {
    BoxRequest box = centred_box(device_.screen(), music_module_compressor ? 64 : 50);
    box.title = "Sondrix";
    box.button_set = buttons_view_cancel;
    box.host_frame = viewer_.host_mode_level() > 2;
    if (music_module_compressor)
        box.lines = {"The module has been compressed with Music Module Compressor",
                     "View as text?"};
    else
        box.lines = {"The module has been crunced with PowerPacker", "View as text?"};
    return message_box(device_, box) == box_view;
}

void HostDisplay::end() {
    int level = viewer_.host_mode_level();
    if (level != 2 && level != 4) return;
    device_.set_line_mode(start_tall_);
    glyphs_.restore(font_);
}

} // namespace sondrix
