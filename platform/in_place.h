// Text drawn onto the terminal as it stands, for the quick-info panel of a
// host invocation: the cursor is kept, nothing is cleared, and no control
// byte taken from a file reaches the terminal.
#pragma once

#include <string>
#include <vector>

#include "driver/ports.h"

namespace sondrix {

std::string in_place_sequence(const std::vector<PanelText>& texts, bool utf8);

} // namespace sondrix
