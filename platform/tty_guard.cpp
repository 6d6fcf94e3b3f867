#include "platform/tty_guard.h"

#include "platform/fd_write.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <unistd.h>

namespace sondrix {

namespace {

constexpr size_t sequence_room = 512;
// Those that end the process; SIGABRT comes from abort() and failed checks.
constexpr int fatal_signals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGABRT};

struct Guard {
    int fd = -1;
    // Standard error is a terminal, where the banner's line is still open
    // under the full screen.
    bool banner_line_open = false;
    termios saved{};
    termios active{};
    char leave[sequence_room] = {};
    size_t leave_length = 0;
    char enter[sequence_room] = {};
    size_t enter_length = 0;
};

Guard guard;
volatile sig_atomic_t taken = 0;
volatile sig_atomic_t window_changed = 0;
volatile sig_atomic_t resumed = 0;

void leave_terminal() {
    write_all(guard.fd, guard.leave, guard.leave_length);
    ::tcsetattr(guard.fd, TCSADRAIN, &guard.saved);
}

void install(int number, void (*handler)(int)) {
    struct sigaction action;
    std::memset(&action, 0, sizeof action);
    action.sa_handler = handler;
    sigemptyset(&action.sa_mask);
    ::sigaction(number, &action, nullptr);
}

// The signal's default action now, blocked or ignored before or not.
void raise_by_default(int number) {
    std::signal(number, SIG_DFL);
    sigset_t only;
    sigemptyset(&only);
    sigaddset(&only, number);
    ::sigprocmask(SIG_UNBLOCK, &only, nullptr);
    ::raise(number);
}

void on_fatal_signal(int number) {
    int saved_errno = errno;
    if (taken) {
        restore_terminal_now();
        // So that the shell's "Terminated" starts a line of its own.
        if (guard.banner_line_open) write_all(guard.fd, "\n", 1);
    }
    std::signal(number, SIG_DFL);
    ::raise(number);
    errno = saved_errno;
}

void on_stop(int) {
    int saved_errno = errno;
    if (taken) leave_terminal();
    // Stop for real: the default action, with the signal no longer blocked
    // by this handler.
    raise_by_default(SIGTSTP);
    // Continued: take the terminal again and let the loop repaint it.
    install(SIGTSTP, on_stop);
    if (taken) {
        ::tcsetattr(guard.fd, TCSADRAIN, &guard.active);
        write_all(guard.fd, guard.enter, guard.enter_length);
        resumed = 1;
        window_changed = 1;
    }
    errno = saved_errno;
}

void on_window_change(int) {
    window_changed = 1;
}

size_t copy_sequence(char* to, const std::string& from) {
    size_t n = std::min(from.size(), sequence_room);
    std::memcpy(to, from.data(), n);
    return n;
}

} // namespace

void guard_terminal(int fd, const termios& saved, const termios& active, const std::string& leave,
                    const std::string& enter) {
    taken = 0;
    guard.fd = fd;
    guard.banner_line_open = ::isatty(2) == 1;
    guard.saved = saved;
    guard.active = active;
    guard.leave_length = copy_sequence(guard.leave, leave);
    guard.enter_length = copy_sequence(guard.enter, enter);
    taken = 1;
    for (int number : fatal_signals) install(number, on_fatal_signal);
    install(SIGTSTP, on_stop);
    install(SIGWINCH, on_window_change);
}

void release_terminal() {
    taken = 0;
    for (int number : fatal_signals) std::signal(number, SIG_DFL);
    for (int number : {SIGTSTP, SIGWINCH}) std::signal(number, SIG_DFL);
}

void restore_terminal_now() {
    if (!taken) return;
    taken = 0;
    leave_terminal();
}

void end_as_hang_up() {
    restore_terminal_now();
    // Whatever the mask and disposition we were started with.
    raise_by_default(SIGHUP);
    std::_Exit(128 + SIGHUP);
}

bool take_window_change() {
    if (!window_changed) return false;
    window_changed = 0;
    return true;
}

bool take_resumed() {
    if (!resumed) return false;
    resumed = 0;
    return true;
}

} // namespace sondrix
