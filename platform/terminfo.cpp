/*
 * Asks ncurses about a terminal type and turns its several failure values into plain false, zero
 * or empty results.
 */
#include "platform/terminfo.h"

#include <algorithm>
#include <curses.h>
#include <term.h>

// term.h's capability macros clash with the names below.
#undef columns
#undef lines

namespace sondrix {

bool read_terminfo(const char* term, int fd, TerminfoFacts& facts) {
    int error = 0;
    // With an error pointer given, setupterm returns on failure instead of ending the process.
    if (setupterm(term, fd, &error) != OK) return false;
    char* move = tigetstr(const_cast<char*>("cup"));
    facts.addressable = move != nullptr && move != reinterpret_cast<char*>(-1);
    // tigetnum gives negative numbers for absent capabilities; these become 0.
    facts.colours = std::max(tigetnum(const_cast<char*>("colors")), 0);
    facts.columns = std::max(tigetnum(const_cast<char*>("cols")), 0);
    facts.lines = std::max(tigetnum(const_cast<char*>("lines")), 0);
    del_curterm(cur_term);
    return true;
}

std::string terminfo_string(const char* name) {
    char* s = tigetstr(const_cast<char*>(name));
    if (s == nullptr || s == reinterpret_cast<char*>(-1)) return {};
    return s;
}

} // namespace sondrix
