// PLACEHOLDER, to be replaced by the viewer of viewer/: shows the file's
// name and type on the grid and goes on to the next file at any key. It is
// here so that a run on a terminal works from end to end meanwhile.
#pragma once

#include "driver/examine.h"
#include "screen/device.h"

namespace sondrix {

class PlaceholderViewer final : public FileViewer {
  public:
    explicit PlaceholderViewer(ScreenDevice& device) : device_(device) {}
    int show(Reader& stream, int kind, MessageLocator& locator, ModuleInfo& info) override;

  private:
    void draw(const ModuleInfo& info);
    ScreenDevice& device_;
};

} // namespace sondrix
