// The viewer's name list on arbitrary lists: drawing from any top, the
// Short/Long switch and the top kept across it, on 25-, 43- and 50-row
// screens. The input gives the row count, the screen, a series of steps
// and then the cells (a length byte, then that many characters, each).
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>

#include "formats/module_info.h"
#include "screen/grid.h"
#include "viewer/name_list.h"

using namespace sondrix;

namespace {

// Input that has run out reads as zero bytes, so short inputs still give a complete run.
struct Input {
    const uint8_t* p;
    size_t left;
    uint8_t byte() {
        if (left == 0) return 0;
        --left;
        return *p++;
    }
    int16_t i16() { return static_cast<int16_t>(byte() | byte() << 8); }
};

// A trap ends the process, which the fuzzer records as a crash along with the input.
void check(bool ok) {
    if (!ok) __builtin_trap();
}

int instrument_rows(const ModuleInfo& info, int rows) {
    int n = 0;
    for (int r = 0; r < rows; ++r) n += info.name_list[r].left[0] != '\0' ? 1 : 0;
    return n;
}

// The cap leaves room for the closing zero. A zero among the characters ends the text early; as
// the first one in a left cell it makes instrument_rows pass over the row.
void fill_cell(Input& in, char* cell) {
    size_t n = std::min<size_t>(in.byte(), cell_width - 1);
    for (size_t i = 0; i < n; ++i) cell[i] = static_cast<char>(in.byte());
    cell[n] = '\0';
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Input in{data, size};
    static ModuleInfo* info = new ModuleInfo;
    // The record outlives the call, so what the previous input left has to go first.
    info->reset();
    info->name_row_count = in.i16(); // any value, also past 256 or negative
    // Kept apart because switch_short_long changes name_row_count, while the checks need the count
    // the input gave.
    const int16_t given_count = info->name_row_count;
    static const int heights[] = {standard_rows, 43, tallest_rows, fewest_rows};
    const int height = heights[in.byte() % 4];
    const int steps = in.byte() % 32;
    // Per step the action, then the two bytes of a top. The remainder above is at most 31, so the
    // steps fit.
    uint8_t plan[32][3] = {};
    for (int i = 0; i < steps; ++i)
        for (uint8_t& b : plan[i]) b = in.byte();
    for (NameRow& row : info->name_list) {
        if (in.left == 0) break;
        fill_cell(in, row.left);
        fill_cell(in, row.right);
    }

    TextScreen screen;
    const Geometry shape = grid_for_terminal(height, true);
    screen.set_mode(shape.video_mode, shape.rows, shape.columns);
    ListView view;
    // The count a long list must show: -5 becomes 0, and anything above name_list_rows becomes
    // name_list_rows.
    const int rows = std::clamp<int>(given_count, 0, name_list_rows);
    for (int i = 0; i < steps; ++i) {
        // Signed, so the bytes 0xFF 0xFF ask for top -1.
        const int top = static_cast<int16_t>(plan[i][1] | plan[i][2] << 8);
        const int visible = visible_lines(screen);
        switch (plan[i][0] % 3) {
        case 0: {
            // An earlier draw may have left any 16-bit value here, even a negative one; the top
            // after the switch must still lie between 0 and the row count, both included.
            const int old_top = view.view_top;
            switch_short_long(*info, view);
            if (view.short_mode == 1) {
                check(info->name_row_count == instrument_rows(*info, rows));
                check(view.full_row_count == rows);
            } else {
                check(info->name_row_count == rows);
            }
            int new_top = top_after_switch(*info, view, old_top, visible);
            check(new_top >= 0);
            check(new_top <= std::max<int>(info->name_row_count, 0));
            draw_names(screen, *info, view, new_top);
            break;
        }
        case 1:
            draw_names(screen, *info, view, top);
            // The view must keep the top exactly as asked for, even outside the list.
            check(view.view_top == top);
            break;
        default:
            // Two lines beyond each edge of the screen are asked for as well; each answer must be
            // -1 or an index into name_list.
            for (int line = -2; line < visible + 2; ++line) {
                int row = row_for_line(*info, view, top + line);
                check(row >= -1 && row < name_list_rows);
            }
            break;
        }
    }
    return 0;
}
