#include "driver/host.h"

namespace sondrix {

// Host invocation needs the viewer; until it exists the host is told that
// the file cannot be shown here.
int run_host(const char*, RunServices& io, ModuleInfo&) {
    io.err.write("sondrix: host invocation is not supported yet\n");
    io.err.flush();
    return exit_syntax;
}

} // namespace sondrix
