#include "platform/terminal_screen.h"

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

#include "platform/fd_write.h"
#include "platform/in_place.h"

namespace sondrix {

namespace {

constexpr int fewest_colours = 8;

} // namespace

std::unique_ptr<TerminalScreen> TerminalScreen::open(Charset charset) {
    int fd = ::open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) return nullptr;
    TerminalInfo info;
    if (!probe_terminal(fd, info)) {
        ::close(fd);
        return nullptr;
    }
    return std::make_unique<TerminalScreen>(fd, std::move(info), charset);
}

TerminalScreen::TerminalScreen(int fd, TerminalInfo info, Charset charset)
    : fd_(fd), monochrome_(info.colours < fewest_colours), charset_(charset),
      device_(fd, std::move(info), charset == Charset::utf8) {}

TerminalScreen::~TerminalScreen() {
    give_back();
    ::close(fd_);
}

bool TerminalScreen::take_over() {
    return device_.enter();
}

void TerminalScreen::add_message_line(std::string_view text) {
    message_lines_.emplace_back(text);
}

void TerminalScreen::give_back() {
    bool device_was_entered = device_.entered();
    device_.leave();
    // What the saved screen image would show below the command line.
    std::string text;
    for (const std::string& line : message_lines_) {
        text += '\n';
        text += convert_for_output(line, charset_, true, Origin::file);
    }
    message_lines_.clear();
    // The run ends its last line on standard output; when that is not the
    // terminal, the line under the banner is ended here, or the shell's
    // prompt would overwrite it.
    if (device_was_entered && ::isatty(1) != 1) text += "\n";
    write_all(fd_, text.data(), text.size());
}

void TerminalScreen::draw_in_place(const std::vector<PanelText>& texts) {
    std::string sequence = in_place_sequence(texts, charset_ == Charset::utf8);
    write_all(fd_, sequence.data(), sequence.size());
}

} // namespace sondrix
