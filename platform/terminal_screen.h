// The full-screen side of a run on a POSIX terminal. The user's screen is
// kept by the terminal's alternate screen; the message lines of the run are
// written below the command line once the user's screen is back.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "driver/host_display.h"
#include "driver/run.h"
#include "driver/screen_viewer.h"
#include "platform/console.h"
#include "platform/terminal_device.h"
#include "platform/terminal_font.h"

namespace sondrix {

class TerminalScreen final : public Screen {
  public:
    // The controlling terminal, when there is one that can be drawn on;
    // null otherwise (cron, CI, TERM=dumb), and the run is a console run.
    static std::unique_ptr<TerminalScreen> open(Charset charset);
    TerminalScreen(int fd, TerminalInfo info, Charset charset);
    ~TerminalScreen() override;
    TerminalScreen(const TerminalScreen&) = delete;
    TerminalScreen& operator=(const TerminalScreen&) = delete;

    int video_mode() override;
    bool has_ega_vga() override { return true; }
    bool save_screen() override;
    void add_message_line(std::string_view text) override;
    FileViewer& viewer() override;
    void end_of_run() override;
    void shut_down() override;
    void begin_host(int colour_set, bool for_viewer) override;
    void end_host() override;
    uint8_t host_text_attribute() override;
    bool draw_in_place(const std::vector<PanelText>& texts) override;
    bool ask_view_packed(bool music_module_compressor) override;

    ScreenDevice& device() { return device_; }

  private:
    void give_back();

    int fd_;
    bool monochrome_;
    Charset charset_;
    TerminalDevice device_;
    // The viewer of every file of the run.
    ScreenViewer viewer_;
    TerminalFont font_;
    HostDisplay host_;
    bool warned_ = false;
    std::vector<std::string> message_lines_;
};

} // namespace sondrix
