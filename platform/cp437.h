// The glyphs of the PC character set (code page 437) as Unicode, and their
// UTF-8 form.
#pragma once

#include <cstdint>
#include <string>

namespace sondrix {

extern const char32_t cp437_to_unicode[256];

void append_utf8(std::string& out, char32_t c);

} // namespace sondrix
