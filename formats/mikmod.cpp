// Placeholder until this format's handler is written: the kind shows what
// its descriptor row alone gives.
#include "formats/handlers.h"

namespace sondrix {

void read_mikmod(Reader&, ModuleInfo&, MessageLocator&) {}

} // namespace sondrix
