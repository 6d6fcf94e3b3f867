// The PC's colour numbers in the order of the terminal's (ANSI) colours:
// blue and red, cyan and brown swap places.
#pragma once

namespace sondrix {

inline constexpr short ansi_of_pc[8] = {0, 4, 2, 6, 1, 5, 3, 7};

} // namespace sondrix
