// The controlling terminal as the driver's Terminal. The user's screen is
// kept by the terminal's alternate screen; the message lines of the run are
// written below the command line once the user's screen is back.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "driver/ports.h"
#include "platform/console.h"
#include "platform/terminal_device.h"

namespace sondrix {

class TerminalScreen final : public Terminal {
  public:
    // The controlling terminal, when there is one that can be drawn on;
    // null otherwise (cron, CI, TERM=dumb), and the run is a console run.
    static std::unique_ptr<TerminalScreen> open(Charset charset);
    TerminalScreen(int fd, TerminalInfo info, Charset charset);
    ~TerminalScreen() override;
    TerminalScreen(const TerminalScreen&) = delete;
    TerminalScreen& operator=(const TerminalScreen&) = delete;

    bool monochrome() const override { return monochrome_; }
    ScreenDevice& device() override { return device_; }
    bool take_over() override;
    void add_message_line(std::string_view text) override;
    void give_back() override;
    void draw_in_place(const std::vector<PanelText>& texts) override;

  private:
    int fd_;
    bool monochrome_;
    Charset charset_;
    TerminalDevice device_;
    std::vector<std::string> message_lines_;
};

} // namespace sondrix
