/*
 * Builds the program's texts in std::string: both printf-style functions pass their arguments to
 * append_va, which appends to what the string already holds, while notices and rules are put
 * together without printf.
 */
#include "text/text.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>

namespace sondrix {

namespace {

void append_va(std::string& out, const char* format, va_list args) {
    va_list again;
    // The first vsnprintf uses args up, so a second pass needs its own copy.
    va_copy(again, args);
    char small[256];
    int n = std::vsnprintf(small, sizeof small, format, args);
    // A formatting error leaves out as it was.
    if (n < 0) {
        va_end(again);
        return;
    }
    // n leaves out the ending zero: 255 characters still fit in small, 256 take the second pass.
    if (static_cast<size_t>(n) < sizeof small) {
        out.append(small, static_cast<size_t>(n));
    } else {
        size_t at = out.size();
        // One byte more for the zero that vsnprintf writes, cut off again below.
        out.resize(at + static_cast<size_t>(n) + 1);
        std::vsnprintf(out.data() + at, static_cast<size_t>(n) + 1, format, again);
        out.resize(at + static_cast<size_t>(n));
    }
    va_end(again);
}

} // namespace

void append_format(std::string& out, const char* format, ...) {
    va_list args;
    va_start(args, format);
    append_va(out, format, args);
    va_end(args);
}

std::string format_text(const char* format, ...) {
    std::string out;
    va_list args;
    va_start(args, format);
    append_va(out, format, args);
    va_end(args);
    return out;
}

std::string notice_text(std::string_view before, const char* name, std::string_view after,
                        std::string_view reason) {
    constexpr size_t name_column = 12;
    std::string_view shown(name);
    std::string out;
    out.reserve(before.size() + std::max(shown.size(), name_column) + after.size() + reason.size());
    out.append(before).append(shown);
    // "a.mod" gets 7 spaces; a name of 12 or more bytes gets none and is not cut.
    if (shown.size() < name_column) out.append(name_column - shown.size(), ' ');
    out.append(after).append(reason);
    return out;
}

std::string rule(size_t count) {
    // One code page 437 byte each, not UTF-8.
    return std::string(count, '\xC4');
}

} // namespace sondrix
