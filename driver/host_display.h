// The screen side of a host invocation: the host's colours and font, the
// question about a packed module, and what is put back for the host.
#pragma once

#include <cstdint>
#include <optional>

#include "screen/font.h"
#include "screen/ports.h"
#include "viewer/viewer.h"

namespace sondrix {

class HostDisplay {
  public:
    HostDisplay(ScreenDevice& device, Viewer& viewer, Font& font)
        : device_(device), viewer_(viewer), font_(font) {}

    // Takes the colour set (0 to 3; others keep the start colours) and,
    // for the viewer, tells a host font by its glyphs: the boxes then draw
    // their right and bottom edges in the host's frame characters.
    void begin(std::optional<uint8_t> colour_set, bool for_viewer);
    // "View as text?" about a packed module: true for View.
    bool ask_view_packed(bool music_module_compressor);
    // After the viewer switched line modes: the start mode again, which
    // reloads the normal font, and the host's glyphs put back.
    void end();

  private:
    ScreenDevice& device_;
    Viewer& viewer_;
    Font& font_;
    GlyphStore glyphs_;
    bool start_tall_ = false;
};

} // namespace sondrix
