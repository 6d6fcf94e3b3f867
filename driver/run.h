// The entry point: command line, modes, the walk over the file arguments,
// message lines and exit codes.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "driver/ports.h"

namespace sondrix {

struct FullScreen;

inline constexpr const char banner[] = "Sondrix v1.11 (c) 2026 Sondrix authors";
static_assert(sizeof banner - 1 == 38, "the viewer centres a 38-character banner");
// The banner's parts, for --version.
inline constexpr const char program_version[] = "1.11";
inline constexpr const char copyright[] = "(c) 2026 Sondrix authors";
static_assert(std::string_view(banner).substr(9, 4) == program_version &&
              std::string_view(banner).ends_with(copyright));

inline constexpr int exit_ok = 0;
inline constexpr int exit_syntax = 1;
inline constexpr int exit_write_error = 3;
inline constexpr int exit_no_memory = 8;

// What main.cpp puts together for the run.
struct RunServices {
    OutputStream& out;
    OutputStream& err;
    FileSystem& fs;
    FullScreen* screen = nullptr; // none without a terminal: every run is a console run
    HostMemory* host_memory = nullptr;
};

int run(int argc, const char* const* argv, RunServices& services);

} // namespace sondrix
