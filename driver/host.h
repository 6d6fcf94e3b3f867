// A run started by another program (the host) with "/MEM" and the address
// of a parameter block in the host's memory, to show one file.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "driver/run.h"

namespace sondrix {

struct ModuleInfo;

// Exit codes of a host invocation.
inline constexpr int host_done = 0;
inline constexpr int host_cannot_open = 1;
inline constexpr int host_show_as_text = 2;

// What the parameter block says.
struct HostRequest {
    std::string path;
    std::optional<uint8_t> colour_set; // none of the four sets: the start colours stay
    bool quick_info = false;
    int panel_column = 0; // left column of the quick-info panel
};

// The digits after "/MEM" as the 32-bit number a host writes: decimal
// digits alone, nothing after them, at most 4294967295; nothing otherwise.
std::optional<uint32_t> parse_block_address(const char* mem_argument);

// Reads the block once into a local copy. Empty on success, else the reason.
std::string read_parameter_block(HostMemory& memory, uint32_t address, HostRequest& request);

int run_host(const char* mem_argument, RunServices& services, ModuleInfo& info);

} // namespace sondrix
