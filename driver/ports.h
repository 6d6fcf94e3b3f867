// What the driver needs from the operating system, supplied by platform/
// and put together in main.cpp. Nothing above platform/ calls the OS itself.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "driver/file_ports.h"
#include "screen/ports.h"

namespace sondrix {

// The memory of the program that started this one (host invocation).
class HostMemory {
  public:
    virtual ~HostMemory() = default;
    // Copies n bytes from the host's address; false when they cannot be read.
    virtual bool read(uint64_t address, void* dst, size_t n) = 0;
    // The system's words for the last failure.
    virtual std::string error_text() const = 0;
};

// One piece of text drawn straight onto the user's terminal, where it is:
// characters only, or in a foreground colour (0-15) when one is given.
struct PanelText {
    int column = 1; // 1-based
    int row = 1;
    std::string text; // CP437
    std::optional<uint8_t> foreground;
};

// The terminal the viewer draws on.
class Terminal {
  public:
    virtual ~Terminal() = default;
    // A terminal without colours, which the run refuses.
    virtual bool monochrome() const = 0;
    // The grid, keys and mouse of the viewer and its boxes.
    virtual ScreenDevice& device() = 0;
    // Takes the terminal over, keeping the user's screen so that message
    // lines can be added below the command line; false when it cannot.
    virtual bool take_over() = 0;
    virtual void add_message_line(std::string_view text) = 0;
    // Gives the user's screen back with the message lines on it; also the
    // last words before the fatal exit.
    virtual void give_back() = 0;
    // Draws onto the terminal as it stands: no screen of its own, nothing
    // cleared.
    virtual void draw_in_place(const std::vector<PanelText>& texts) = 0;
};

} // namespace sondrix
