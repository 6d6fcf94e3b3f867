// The plain-text report that console mode prints for each file.
#pragma once

#include <string>

namespace sondrix {

struct ModuleInfo;
struct MessageLocator;
class Reader;

// Header, heading line and the name list rows.
std::string console_report_main(const ModuleInfo& info);

// The song message heading and its lines; loads the message and frees it.
std::string console_report_message(Reader& stream, MessageLocator& locator, ModuleInfo& info);

} // namespace sondrix
