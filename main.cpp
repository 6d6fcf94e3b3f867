// Puts the program together: the platform's devices behind the driver's
// ports, the viewer and the host's display on the terminal, then the run.
#include <clocale>
#include <csignal>

#include "driver/full_screen.h"
#include "driver/host_display.h"
#include "driver/run.h"
#include "platform/allocator.h"
#include "platform/console.h"
#include "platform/host_memory.h"
#include "platform/posix_files.h"
#include "platform/terminal_font.h"
#include "platform/terminal_screen.h"
#include "viewer/viewer.h"

int main(int argc, char** argv) {
    // Before anything is opened: a closed 1 or 2 would hand its number on.
    sondrix::fill_closed_standard_streams();
    // The host, if one started us, as it is now.
    sondrix::ParentMemory host_memory;
    std::setlocale(LC_ALL, "");
    sondrix::keep_freed_memory_per_thread();
    // A closed pipe shows up as EPIPE on the write, where it ends the run quietly.
    std::signal(SIGPIPE, SIG_IGN);
    sondrix::Charset charset = sondrix::charset_of_locale();
    sondrix::ConsoleStream out(1, charset, sondrix::StreamRole::report);
    sondrix::ConsoleStream err(2, charset, sondrix::StreamRole::notices);
    sondrix::PosixFileSystem fs;
    sondrix::RunServices services{out, err, fs, nullptr, &host_memory};

    // Without a terminal to draw on (cron, CI) every run is a console run.
    std::unique_ptr<sondrix::TerminalScreen> terminal = sondrix::TerminalScreen::open(charset);
    if (!terminal) return sondrix::run(argc, argv, services);
    sondrix::Viewer viewer(terminal->device(), sondrix::banner);
    sondrix::TerminalFont font;
    sondrix::HostDisplay host(terminal->device(), viewer, font);
    sondrix::FullScreen screen{*terminal, viewer, host};
    services.screen = &screen;
    return sondrix::run(argc, argv, services);
}
