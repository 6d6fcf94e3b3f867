#include "formats/module_facts.h"

#include "formats/format.h"

namespace sondrix {

void read_module_facts(Kind kind, Reader& stream, const ModuleInfo& info, ModuleFacts& facts) {
    if (FactsReader read = format_of(kind).read_facts) read(stream, info, facts);
}

} // namespace sondrix
