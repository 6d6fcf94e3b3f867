#include <clocale>
#include <csignal>

#include "driver/run.h"
#include "platform/console.h"
#include "platform/host_memory.h"
#include "platform/posix_files.h"
#include "platform/terminal_screen.h"

int main(int argc, char** argv) {
    // Before anything is opened: a closed 1 or 2 would hand its number on.
    sondrix::fill_closed_standard_streams();
    std::setlocale(LC_ALL, "");
    // A closed pipe shows up as EPIPE on the write, where it ends the run quietly.
    std::signal(SIGPIPE, SIG_IGN);
    sondrix::Charset charset = sondrix::charset_of_locale();
    sondrix::ConsoleStream out(1, charset, sondrix::StreamRole::report);
    sondrix::ConsoleStream err(2, charset, sondrix::StreamRole::notices);
    sondrix::PosixFileSystem fs;
    // Without a terminal to draw on (cron, CI) every run is a console run.
    std::unique_ptr<sondrix::TerminalScreen> screen = sondrix::TerminalScreen::open(charset);
    sondrix::ParentMemory host_memory;
    sondrix::RunServices services{out, err, fs, screen.get(), &host_memory};
    return sondrix::run(argc, argv, services);
}
