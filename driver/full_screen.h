// The full-screen side of a run, present when there is a terminal to draw
// on: the terminal, the viewer of every file and the host's display, put
// together in main.cpp. Without it every run behaves as a console run.
#pragma once

#include "driver/examine.h"
#include "driver/host_display.h"
#include "driver/ports.h"
#include "viewer/viewer.h"

namespace sondrix {

struct FullScreen {
    Terminal& terminal;
    Viewer& viewer;
    HostDisplay& host;
};

// A terminal without colours stands for the PC's monochrome adapter, which
// the viewer refuses: true after the notice on err. Console reports and
// the host's quick-info panel draw no screen and run on any terminal.
bool refuse_monochrome(FullScreen* screen, OutputStream& err);

// The viewer as a way of showing a file.
class ViewerShow final : public FileShow {
  public:
    ViewerShow(FullScreen& screen, OutputStream& err) : screen_(screen), err_(err) {}
    // The viewer needs the terminal for every file; a terminal that cannot
    // be taken over is told of once.
    void take_terminal();
    ViewerAnswer show(OpenFile& file, Kind kind, MessageLocator& locator, ModuleInfo& info,
                      Deletable deletable) override;

  private:
    FullScreen& screen_;
    OutputStream& err_;
    bool take_over_failed_ = false;
};

} // namespace sondrix
