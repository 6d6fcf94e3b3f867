// A run started by another program with "/MEM" and a parameter block.
#pragma once

#include "driver/run.h"

namespace sondrix {

struct ModuleInfo;

int run_host(const char* mem_argument, RunServices& services, ModuleInfo& info);

} // namespace sondrix
