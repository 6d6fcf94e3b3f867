// The character sets that music files store their texts in, and their
// Unicode form: code page 437 (PC trackers, and the PC text screen the
// program draws), ISO 8859-1 (Amiga trackers, ID3 tags) and the Atari ST
// set (Octalyser).
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace sondrix {

// Codes 0 to 31 and 127 are the glyphs that the text screen shows for them.
extern const char32_t cp437_to_unicode[256];

// Windows-1252: texts of the trackers made for Windows (ModPlug Tracker,
// OpenMPT, MadTracker), which show them in the system's ANSI code page.
enum class TextCharset : uint8_t { cp437, iso_8859_1, atari_st, windows_1252 };

// A stable name for machine-readable output: "cp437", "iso-8859-1", "atari-st",
// "windows-1252".
std::string_view charset_id(TextCharset charset);

char32_t to_unicode(uint8_t byte, TextCharset charset);

void append_utf8(std::string& out, char32_t c);

// Each byte of a set in UTF-8, worked out once: texts are decoded a byte
// at a time by the thousand.
struct Utf8Char {
    char bytes[4];
    uint8_t length;
};
using Utf8Table = std::array<Utf8Char, 256>;
const Utf8Table& utf8_table(TextCharset charset);

// Each byte of text through table; printable ASCII, the same in every set
// and most of any text, copied a run at a time as it is.
void append_through(std::string& out, std::string_view text, const Utf8Table& table);

// Length of the UTF-8 sequence that starts at text[at], or 0 when none
// does there (overlong forms, surrogates and code points past U+10FFFF
// are none).
size_t utf8_sequence_length(std::string_view text, size_t at);

// Printable ASCII (0x20 to 0x7E), the same bytes in every set and in UTF-8.
inline bool is_plain_ascii(char c) {
    return c >= 0x20 && c < 0x7F;
}

// Each byte of text as the character it stands for, in UTF-8.
void append_decoded(std::string& out, std::string_view text, TextCharset charset);

} // namespace sondrix
