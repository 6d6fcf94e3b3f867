// The song message in the list area, one message line per row.
#pragma once

#include "formats/message.h"
#include "formats/module_info.h"
#include "screen/grid.h"
#include "viewer/name_list.h"

namespace sondrix {

// Row 5: the message's own heading over the column headings.
void draw_message_heading(TextScreen& s);
// Lines top.. of the loaded message; never a line at or past the view's
// line count (name_row_count) or the message's own.
void draw_message(TextScreen& s, const ModuleInfo& info, const MessageLocator& locator,
                  ListView& view, int top);

} // namespace sondrix
