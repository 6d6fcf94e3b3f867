#include "screen/geometry.h"

#include <algorithm>

namespace sondrix {

Geometry grid_for_terminal(int terminal_rows, bool tall_wanted) {
    const int tall = std::min(terminal_rows, tallest_rows);
    if (tall_wanted && tall > standard_rows) return {video_mode_tall, tall, standard_columns};
    // A terminal smaller still shows the notice; its grid waits at 24 rows.
    const int normal = terminal_rows >= standard_rows ? standard_rows : fewest_rows;
    return {video_mode_colour, normal, standard_columns};
}

} // namespace sondrix
