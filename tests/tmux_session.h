// A real terminal for end-to-end tests: a tmux server of its own with one
// pane, keys sent with send-keys, the screen read back with capture-pane.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <sstream>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

namespace sondrix::test {

inline std::string output_of(const std::string& command) {
    std::string out;
    FILE* p = ::popen(command.c_str(), "r");
    if (p == nullptr) return out;
    char buffer[4096];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, p)) > 0) out.append(buffer, n);
    ::pclose(p);
    return out;
}

inline std::string shell_quoted(const std::string& s) {
    std::string out = "'";
    for (char c : s) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
}

inline bool have_tmux() {
    return std::system("command -v tmux >/dev/null 2>&1") == 0;
}

// One tmux server of its own, killed at the end.
class Tmux {
  public:
    Tmux(const std::string& command, int columns = 80, int rows = 25) {
        static int count = 0;
        socket_ = "sondrix-e2e-" + std::to_string(::getpid()) + "-" + std::to_string(++count);
        tmux("-f /dev/null new-session -d -x " + std::to_string(columns) + " -y " +
             std::to_string(rows) + " " +
             shell_quoted("env TERM=xterm-256color LANG=C.UTF-8 LC_ALL=C.UTF-8 PS1='$ ' " +
                          command));
        tmux("set -sg escape-time 0");
    }
    ~Tmux() { tmux("kill-server"); }

    std::string tmux(const std::string& arguments) {
        return output_of("tmux -L " + socket_ + " " + arguments + " 2>/dev/null");
    }
    std::string screen() { return tmux("capture-pane -p"); }
    std::string format(const std::string& f) {
        std::string s = tmux("display -p " + shell_quoted(f));
        while (!s.empty() && s.back() == '\n') s.pop_back();
        return s;
    }
    void keys(const std::string& k) { tmux("send-keys " + k); }
    void type(const std::string& line) {
        tmux("send-keys -l " + shell_quoted(line));
        keys("Enter");
    }
    // A left click at a 1-based cell, typed as the xterm SGR mouse reports
    // of a press and a release (the pane must have asked for them).
    void click(int column, int row) {
        for (char end : {'M', 'm'}) {
            std::string report =
                "\x1b[<0;" + std::to_string(column) + ";" + std::to_string(row) + end;
            std::string hex;
            char byte[4];
            for (unsigned char c : report) {
                std::snprintf(byte, sizeof byte, "%02x ", c);
                hex += byte;
            }
            keys("-H " + hex);
        }
    }
    // Polls the screen until the test holds, for at most a few seconds.
    bool wait_for(const std::function<bool(const std::string&)>& test) {
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (std::chrono::steady_clock::now() < deadline) {
            if (test(screen())) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        ADD_FAILURE() << "screen never matched; it shows:\n" << screen();
        return false;
    }
    bool wait_for_text(const std::string& text) {
        return wait_for([&](const std::string& s) { return s.find(text) != std::string::npos; });
    }

  private:
    std::string socket_;
};

// The lines of a captured screen.
inline std::vector<std::string> lines_of(const std::string& text) {
    std::vector<std::string> lines;
    std::stringstream s(text);
    for (std::string line; std::getline(s, line);) lines.push_back(line);
    return lines;
}

} // namespace sondrix::test
