// The deleted mark over the file name in the information panel.
#pragma once

#include "formats/module_info.h"
#include "screen/grid.h"

namespace sondrix {

void show_deleted_mark(TextScreen& s);
// Takes the mark away and shows the file name again.
void remove_deleted_mark(TextScreen& s, const ModuleInfo& info);

} // namespace sondrix
