/*
 * Turns away a terminal without colours, and shows files through the viewer. take_terminal has to
 * come before show, which only passes the file on.
 */
#include "driver/full_screen.h"

namespace sondrix {

bool refuse_monochrome(FullScreen* screen, OutputStream& err) {
    if (screen == nullptr || !screen->terminal.monochrome()) return false;
    err.write("\nSondrix doesn't support monochrome screens, sorry");
    // On a terminal the shell's prompt then starts a line of its own.
    if (err.is_terminal()) err.write("\n");
    err.flush();
    return true;
}

void ViewerShow::take_terminal() {
    // The take-over is tried again on each call; the flag silences only the repeated message.
    if (!screen_.terminal.take_over() && !take_over_failed_) {
        err_.write("\nsondrix: cannot take over the terminal; no file can be shown");
        take_over_failed_ = true;
    }
}

ViewerAnswer ViewerShow::show(OpenFile& file, Kind, MessageLocator& locator, ModuleInfo& info,
                              Deletable deletable) {
    return screen_.viewer.show(file.stream, locator, info, deletable);
}

} // namespace sondrix
