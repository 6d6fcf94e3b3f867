// The full-screen viewer: shows one file at a time and runs the user's
// commands on it, one pass per display frame, until Next or Quit.
#pragma once

#include <string>

#include "formats/message.h"
#include "formats/module_info.h"
#include "formats/reader.h"
#include "screen/ports.h"
#include "viewer/layout.h"
#include "viewer/viewer_answer.h"

namespace sondrix {

// A host invocation as the viewer sees it.
struct HostMode {
    bool active = false;
    // The host's own font is loaded: boxes draw their right and bottom
    // edges in its frame characters.
    bool host_font = false;
    // A line-mode switch has reloaded the normal font since.
    bool line_mode_switched = false;
};

class Viewer {
  public:
    Viewer(ScreenDevice& device, std::string banner_text)
        : device_(device), banner_(std::move(banner_text)) {}

    // Off without an EGA or VGA: Alt-F9 does nothing then.
    void set_line_modes_offered(bool offered) { line_modes_offered_ = offered; }
    void set_host_mode(HostMode mode) { host_mode_ = mode; }
    const HostMode& host_mode() const { return host_mode_; }

    // Runs the viewer on one identified file; the song message is read
    // from stream when asked for and freed before this returns.
    ViewerAnswer show(Reader& stream, MessageLocator& locator, ModuleInfo& info,
                      Deletable deletable = Deletable::yes);

  private:
    friend class FileSession;
    bool host_frame() const { return host_mode_.host_font && !host_mode_.line_mode_switched; }
    ScreenDevice& device_;
    std::string banner_;
    KeyLabels labels_;
    bool started_ = false;
    bool line_modes_offered_ = true;
    HostMode host_mode_;
};

} // namespace sondrix
