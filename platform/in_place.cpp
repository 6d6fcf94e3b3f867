#include "platform/in_place.h"

#include "platform/pc_colours.h"
#include "text/charset.h"

namespace sondrix {

namespace {

// Every byte as its glyph: in a panel even a line end is only a character.
void append_glyphs(std::string& out, const std::string& text, bool utf8) {
    for (char ch : text) {
        auto c = static_cast<unsigned char>(ch);
        if (c == 0) break;
        if (utf8)
            append_utf8(out, cp437_to_unicode[c]);
        else
            out += c >= 0x20 && c < 0x7F ? ch : '?';
    }
}

} // namespace

std::string in_place_sequence(const std::vector<PanelText>& texts, bool utf8) {
    std::string out = "\x1b"
                      "7"; // keep the cursor where the host left it
    for (const PanelText& t : texts) {
        out += "\x1b[" + std::to_string(t.row) + ";" + std::to_string(t.column) + "H";
        if (t.foreground) {
            int ansi = ansi_of_pc[*t.foreground & 7];
            out += "\x1b[" + std::to_string((*t.foreground & 8) ? 90 + ansi : 30 + ansi) + "m";
        }
        append_glyphs(out, t.text, utf8);
        if (t.foreground) out += "\x1b[39m";
    }
    return out + "\x1b"
                 "8";
}

} // namespace sondrix
