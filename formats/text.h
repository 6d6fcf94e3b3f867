// printf-style formatting into a std::string, for the program's own texts.
#pragma once

#include <string>

namespace sondrix {

[[gnu::format(printf, 2, 3)]] void append_format(std::string& out, const char* format, ...);
[[gnu::format(printf, 1, 2)]] std::string format_text(const char* format, ...);

// The rule character of the PC character set, repeated.
std::string rule(size_t count);

} // namespace sondrix
