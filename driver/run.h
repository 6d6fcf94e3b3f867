// The entry point: command line, modes, the walk over the file arguments,
// message lines and exit codes.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "driver/system.h"

namespace sondrix {

class FileViewer;

inline constexpr const char banner[] = "Sondrix v1.11 (c) 2026 Sondrix authors";
static_assert(sizeof banner - 1 == 38, "the viewer centres a 38-character banner");

inline constexpr int exit_ok = 0;
inline constexpr int exit_syntax = 1;
inline constexpr int exit_write_error = 3;
inline constexpr int exit_no_memory = 8;

// The full-screen side of a run, present when there is a terminal to draw
// on. Without it every run behaves as a console run.
class Screen {
  public:
    virtual ~Screen() = default;
    // 7 for a monochrome screen, which the run refuses.
    virtual int video_mode() = 0;
    virtual bool has_ega_vga() = 0;
    // Keeps the user's screen so that message lines can be added below the
    // command line; false when it cannot be kept.
    virtual bool save_screen() = 0;
    virtual void add_message_line(std::string_view text) = 0;
    virtual FileViewer& viewer() = 0;
    // Gives the user's screen back with the message lines on it.
    virtual void end_of_run() = 0;
    // Last words before the fatal exit: the terminal is put right.
    virtual void shut_down() = 0;

    // Host invocation: the host's colour set (0 to 3, else the start
    // colours stay) and, before the viewer, the check for the host's font.
    virtual void begin_host(int /*colour_set*/, bool /*for_viewer*/) {}
    // What is put back before the host takes over again.
    virtual void end_host() {}
    virtual uint8_t host_text_attribute() { return 0x0F; }
    // Draws onto the terminal as it stands: no screen of its own, nothing
    // cleared. False when there is no terminal to draw on.
    virtual bool draw_in_place(const std::vector<PanelText>& /*texts*/) { return false; }
    // The question about a packed module: true when the user chose View.
    virtual bool ask_view_packed(bool /*music_module_compressor*/) { return false; }
};

struct RunServices {
    OutputStream& out;
    OutputStream& err;
    FileSystem& fs;
    Screen* screen = nullptr;
    HostMemory* host_memory = nullptr;
};

int run(int argc, const char* const* argv, RunServices& services);

} // namespace sondrix
