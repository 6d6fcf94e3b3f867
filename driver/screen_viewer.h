// The viewer of viewer/ as the examination's FileViewer.
#pragma once

#include "driver/examine.h"
#include "screen/device.h"
#include "viewer/viewer.h"

namespace sondrix {

class ScreenViewer final : public FileViewer {
  public:
    explicit ScreenViewer(ScreenDevice& device);
    ViewerOutcome show(Reader& stream, Kind kind, MessageLocator& locator,
                       ModuleInfo& info) override;
    Viewer& viewer() { return viewer_; }

  private:
    Viewer viewer_;
};

} // namespace sondrix
