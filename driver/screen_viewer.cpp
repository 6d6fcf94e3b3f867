/*
 * Shows a file in the full-screen viewer and turns its answer into the examination's outcome.
 */
#include "driver/screen_viewer.h"

#include "driver/run.h"

namespace sondrix {

ScreenViewer::ScreenViewer(ScreenDevice& device) : viewer_(device, banner) {}

ViewerOutcome ScreenViewer::show(Reader& stream, Kind kind, MessageLocator& locator,
                                 ModuleInfo& info) {
    ViewerAnswer answer = viewer_.show(stream, kind, locator, info);
    // Every result but viewer_quit becomes examined_next; the deletion mark passes through
    // unchanged.
    return ViewerOutcome{answer.result == viewer_quit ? examined_quit : examined_next,
                         answer.marked_deleted};
}

} // namespace sondrix
