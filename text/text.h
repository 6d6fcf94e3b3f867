// printf-style formatting into a std::string, for the program's own texts.
#pragma once

#include <string>
#include <string_view>

namespace sondrix {

[[gnu::format(printf, 2, 3)]] void append_format(std::string& out, const char* format, ...);
[[gnu::format(printf, 1, 2)]] std::string format_text(const char* format, ...);

// before, name left-aligned in 12 columns, after and reason: "%-12s" as
// the notices have it, without a printf call, as a collection's run writes
// thousands.
std::string notice_text(std::string_view before, const char* name, std::string_view after,
                        std::string_view reason = {});

// The rule character of the PC character set, repeated.
std::string rule(size_t count);

} // namespace sondrix
