// Puts the terminal right on every way out: signals that end the process
// (SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGABRT), a stop with Ctrl-Z, and exits that
// skip the normal end (the fatal exit, a closed output pipe).
#pragma once

#include <string>
#include <termios.h>

namespace sondrix {

// From now on the guard knows how to leave the full-screen terminal on fd
// (the bytes of leave, then the modes of saved) and how to come back after
// a stop (the bytes of enter, the modes of active).
void guard_terminal(int fd, const termios& saved, const termios& active, const std::string& leave,
                    const std::string& enter);
// The terminal has been left the normal way; the guard has nothing to do.
void release_terminal();
// Leaves the terminal at once if it is still taken; safe in a signal handler.
void restore_terminal_now();

// The terminal has gone (end of file or an error on reading it): ends the
// process as SIGHUP does, even when SIGHUP is blocked or ignored.
[[noreturn]] void end_as_hang_up();

// Set by the handlers, taken by the input loop.
bool take_window_change();
bool take_resumed();

} // namespace sondrix
