// The full-screen viewer: shows one file at a time and runs the user's
// commands on it, one pass per display frame, until Next or Quit.
#pragma once

#include <string>

#include "formats/kind.h"
#include "formats/message.h"
#include "formats/module_info.h"
#include "formats/reader.h"
#include "screen/ports.h"
#include "viewer/layout.h"

namespace sondrix {

// How the user left a file: on to the next one, or out of the run.
enum class ViewerResult { next, quit };

struct ViewerAnswer {
    ViewerResult result = ViewerResult::next;
    // The user confirmed Delete and did not take it back before leaving.
    bool marked_deleted = false;
};

class Viewer {
  public:
    Viewer(ScreenDevice& device, std::string banner_text)
        : device_(device), banner_(std::move(banner_text)) {}

    // 0 without an EGA or VGA: no line-mode switch then.
    void set_adapter_level(int level) { adapter_level_ = level; }
    // 1 to 4 in a host invocation; raised by the first line-mode switch.
    void set_host_mode_level(int level) { host_mode_level_ = level; }
    int host_mode_level() const { return host_mode_level_; }

    // Runs the viewer on one identified file; the song message is read
    // from stream when asked for and freed before this returns.
    ViewerAnswer show(Reader& stream, Kind kind, MessageLocator& locator, ModuleInfo& info);

  private:
    friend class FileSession;
    ScreenDevice& device_;
    std::string banner_;
    KeyLabels labels_;
    bool started_ = false;
    int adapter_level_ = 1;
    int host_mode_level_ = 0;
};

} // namespace sondrix
