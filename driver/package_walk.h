// The modules inside an Unreal package (UMX), each examined as a member of
// its own named "package/object name", as an archive's members are.
#pragma once

#include <optional>

#include "driver/archive_walk.h"

namespace sondrix {

// Nothing for a file that is no music package; else how the user left
// the last module. A music object without module data (a server's stub)
// is a member that cannot be read, and says so.
std::optional<ViewerResult> walk_package(ByteSource& source, const IncomingFile& file,
                                         FileShow& show, ModuleInfo& info, MemberListener& listener,
                                         const ExamineOptions& options);

// The reason given for a music object without module data.
inline constexpr const char* no_module_data = "no module data (a package stub)";

} // namespace sondrix
