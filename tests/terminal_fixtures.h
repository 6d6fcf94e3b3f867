// What the end-to-end tests of the real binary in a terminal share: a
// working directory with a small module, and a module with a long list.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <initializer_list>
#include <sstream>
#include <string>

#include "tests/test_support.h"
#include "tests/tmux_session.h"

namespace sondrix::test {

inline const std::string binary = SONDRIX_BINARY;

// Built with the sanitizers, whose own needs (shadow memory, files they
// open) break runs under tight resource limits.
#if defined(__SANITIZE_ADDRESS__)
inline constexpr bool sanitized_build = true;
#else
inline constexpr bool sanitized_build = false;
#endif

inline std::string read_text(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// A directory with a small ProTracker module in it, removed afterwards.
struct WorkDir {
    std::string path;
    WorkDir() {
        char name[] = "/tmp/sondrix-e2e-XXXXXX";
        path = ::mkdtemp(name);
        Bytes mod(1084 + 1024);
        mod.text(0, "tmux song").text(20, "first sample").u8(950, 1).text(1080, "M.K.");
        write("song.mod", mod);
    }
    void write(const std::string& name, const Bytes& bytes) const {
        std::ofstream(path + "/" + name, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data.data()),
                   static_cast<std::streamsize>(bytes.size()));
    }
    bool has(const std::string& name) const { return std::ifstream(path + "/" + name).good(); }
    ~WorkDir() { std::system(("rm -rf " + shell_quoted(path)).c_str()); }
};

// The test host showing path: colour set, quick-info request and column.
inline std::string host_command(const std::string& path, int colour_set, int quick, int column) {
    return shell_quoted(HOST_PROGRAM) + " " + shell_quoted(SONDRIX_BINARY) + " 0x30000000 120 " +
           shell_quoted(path) + " " + std::to_string(colour_set) + " " + std::to_string(quick) +
           " " + std::to_string(column);
}

// F8, the box answered with the keys, and the mark shown.
inline bool delete_marked(Tmux& t, std::initializer_list<const char*> answer) {
    t.keys("F8");
    if (!t.wait_for_text("Do you wish to delete")) return false;
    for (const char* k : answer) t.keys(k);
    return t.wait_for_text("**  Deleted **");
}

#define SONDRIX_REQUIRE_TMUX()                                                                     \
    if (!have_tmux()) GTEST_SKIP() << "tmux is not installed: terminal tests skipped"

// An Impulse Tracker module of samples alone, 40 of them, and a song message.
inline Bytes impulse_with_message() {
    constexpr size_t samples = 40, table = 193, sample_header = 80;
    const std::string message = "hello from the message\rsecond line";
    Bytes b(192);
    b.text(0, "IMPM").text(4, "message song");
    b.u16le(32, 1).u16le(34, 0).u16le(36, samples).u16le(40, 0x0214).u16le(42, 0x0200);
    b.u16le(44, 0x09).u16le(46, 1).fill(64, 64, 32).u8(192, 0); // special bit 0: a message
    size_t at = table + 4 * samples;
    for (size_t j = 0; j < samples; ++j, at += sample_header) {
        b.u32le(table + 4 * j, static_cast<uint32_t>(at));
        b.text(at, "IMPS").text(at + 20, "sample " + std::to_string(j + 1));
        b.reserve(at + sample_header);
    }
    b.u16le(54, static_cast<uint16_t>(message.size())).u32le(56, static_cast<uint32_t>(at));
    b.text(at, message);
    return b;
}

} // namespace sondrix::test
