// What terminfo says of a terminal, kept apart because term.h defines
// macros with common names (lines, columns, tab, ...).
#pragma once

#include <string>

namespace sondrix {

struct TerminfoFacts {
    bool addressable = false; // the cursor can be moved anywhere
    int colours = 0;
    int columns = 0;
    int lines = 0;
};

// Looks the terminal type up without taking the terminal.
bool read_terminfo(const char* term, int fd, TerminfoFacts& facts);

// A string capability of the terminal ncurses drives now; empty when absent.
std::string terminfo_string(const char* name);

} // namespace sondrix
