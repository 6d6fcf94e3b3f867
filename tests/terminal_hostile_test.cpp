// The real binary on a terminal against hostile bytes and careless
// callers: names that would set the window title or add report lines,
// closed standard streams, clicks beyond the grid, a terminal that vanishes.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <string>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

#include "tests/terminal_fixtures.h"

namespace sondrix::test {
namespace {

// OSC 2, the window title, as a file might carry it.
const std::string set_title = "\x1b]2;PWNED\x07";

Bytes module_named(const std::string& song, const std::string& sample = "kick") {
    Bytes mod(1084);
    mod.text(0, song).text(20, sample).u8(950, 1).text(1080, "M.K.");
    return mod;
}

bool starts_a_row(const std::string& screen, const std::string& text) {
    std::vector<std::string> rows = lines_of(screen);
    return std::any_of(rows.begin(), rows.end(),
                       [&](const std::string& r) { return r.rfind(text, 0) == 0; });
}

TEST(TerminalHostile, ClosedStandardStreamsNeverHandTheTerminalOn) {
    SONDRIX_REQUIRE_TMUX();
    WorkDir dir;
    dir.write("title.mod", module_named(set_title));
    dir.write(set_title + ".bin", Bytes(16));
    Tmux t("bash --norc --noprofile");
    t.type("cd " + shell_quoted(dir.path) + "; export LC_ALL=C");
    const std::string title = t.format("#{pane_title}");
    // The report would go to the terminal's number, bytes unconverted.
    t.type(shell_quoted(binary) + " -c title.mod >&-; echo out=$?");
    ASSERT_TRUE(t.wait_for_text("out=3"));
    EXPECT_TRUE(t.wait_for_text("cannot write the report: Bad file descriptor"));
    // A notice naming the file would.
    t.type(shell_quoted(binary) + " -c *.bin 2>&-; echo err=$?");
    ASSERT_TRUE(t.wait_for_text("err=0"));
    EXPECT_EQ(t.format("#{pane_title}"), title);
}

TEST(TerminalHostile, FileBytesNeverBreakTheReportsLines) {
    SONDRIX_REQUIRE_TMUX();
    WorkDir dir;
    dir.write("a.mod", module_named("s\n  Moduletype: FAKE", "k\tSamplename FAKE"));
    dir.write("b\rFilename: FAKE.mod", module_named("plain"));
    dir.write("c\nError loading FAKE.bin", Bytes(16));
    // Room for both reports and the notice.
    Tmux t("bash --norc --noprofile", 80, 100);
    t.type("cd " + shell_quoted(dir.path));
    struct Case {
        const char* locale;
        const char* line_end; // as the terminal shows the file's
        const char* carriage_return;
        const char* tab;
    } cases[] = {{"C.UTF-8", "\u25D9", "\u266A", "\u25CB"}, {"C", "?", "?", "?"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.locale);
        // A marker of its own, so that the last case's screen does not pass.
        const std::string done = std::string("done-") + c.locale + "=";
        t.type("clear; LC_ALL=" + std::string(c.locale) + " " + shell_quoted(binary) +
               " -c [abc]*; echo " + done + "$?");
        ASSERT_TRUE(t.wait_for_text(done + "0"));
        std::string screen = t.screen();
        for (const char* fake : {"  Moduletype: FAKE", "Filename: FAKE", "Error loading FAKE"})
            EXPECT_FALSE(starts_a_row(screen, fake)) << fake << "\n" << screen;
        EXPECT_NE(screen.find(std::string("Songname: s") + c.line_end + "  Moduletype: FAKE"),
                  std::string::npos)
            << screen;
        EXPECT_NE(screen.find(std::string("k") + c.tab + "Samplename FAKE"), std::string::npos);
        EXPECT_NE(screen.find(std::string("b") + c.carriage_return + "Filename: FAKE.mod"),
                  std::string::npos);
        EXPECT_NE(screen.find(std::string("Error loading c") + c.line_end + "Error loading FAKE"),
                  std::string::npos);
    }
    // A file or pipe gets the exact bytes.
    t.type("LC_ALL=C " + shell_quoted(binary) + " -c a.mod > report; echo saved=$?");
    ASSERT_TRUE(t.wait_for_text("saved=0"));
    std::string report = read_text(dir.path + "/report");
    EXPECT_NE(report.find("Songname: s\n  Moduletype: FAKE"), std::string::npos) << report;
    EXPECT_NE(report.find("k\tSamplename FAKE"), std::string::npos) << report;
}

TEST(TerminalHostile, ClicksBeyondTheGridDoNothing) {
    SONDRIX_REQUIRE_TMUX();
    WorkDir dir;
    dir.write("a.it", impulse_with_message());
    Tmux t(shell_quoted(binary) + " " + shell_quoted(dir.path + "/a.it") + "; sleep 5", 200, 25);
    ASSERT_TRUE(t.wait_for_text("3Messag"));
    auto row = [&](size_t r) { return lines_of(t.screen()).at(r - 1); };
    const std::string first_top = row(6);
    auto click = [](int column, int line) {
        std::string at = std::to_string(column) + ";" + std::to_string(line);
        return "\x1b[<0;" + at + "M\x1b[<0;" + at + "m";
    };
    // Past column 80 of the key bar, slots would give End and Down; the
    // click on F1 that follows shows the clicks were taken, in order.
    t.tmux("send-keys -l " + shell_quoted(click(165, 25) + click(170, 25) + click(4, 25)));
    ASSERT_TRUE(t.wait_for_text("Supports most moduleformats"));
    EXPECT_EQ(row(6), first_top);
    t.keys("Escape");
}

// Only a screen drawn needs colours: console reports and the host's panel
// run on any terminal, the viewer and the host's viewer are refused.
TEST(TerminalHostile, ColourlessTerminalsGetReportsAndPanels) {
    SONDRIX_REQUIRE_TMUX();
    WorkDir dir;
    const std::string refusal = "Sondrix doesn't support monochrome screens, sorry";
    for (const char* term : {"vt100", "vt220", "xterm-mono"}) {
        SCOPED_TRACE(term);
        Tmux t("bash --norc --noprofile");
        t.type("cd " + shell_quoted(dir.path) + "; export TERM=" + term + "; clear");
        t.type(shell_quoted(binary) + " -c song.mod > out.txt; echo report=$?");
        ASSERT_TRUE(t.wait_for_text("report=0"));
        EXPECT_NE(read_text(dir.path + "/out.txt").find("Songname: tmux song"), std::string::npos);
        EXPECT_EQ(t.screen().find(refusal), std::string::npos);

        t.type("clear; " + host_command("song.mod", 1, 1, 20));
        ASSERT_TRUE(t.wait_for_text("host: exit code 0"));
        EXPECT_NE(t.screen().find("Songname: tmux song"), std::string::npos) << t.screen();

        // The shell's next line starts below the refusal, not after it.
        t.type("clear; " + shell_quoted(binary) + " song.mod; echo viewer=$?");
        ASSERT_TRUE(t.wait_for_text("viewer=0"));
        std::vector<std::string> rows = lines_of(t.screen());
        auto at = std::find(rows.begin(), rows.end(), refusal);
        ASSERT_NE(at, rows.end()) << t.screen();
        EXPECT_EQ(at[1], "viewer=0");

        t.type("clear; " + host_command("song.mod", 1, 0, 0));
        ASSERT_TRUE(t.wait_for_text("host: exit code 0"));
        EXPECT_NE(t.screen().find(refusal), std::string::npos) << t.screen();
    }
}

// Too few descriptors to take the terminal over, or to open the files: the
// notices still reach the user, on standard error.
TEST(TerminalHostile, NoticesSurviveATerminalThatCannotBeTakenOver) {
    SONDRIX_REQUIRE_TMUX();
    if (sanitized_build) GTEST_SKIP() << "the sanitizers need descriptors of their own";
    WorkDir dir;
    Tmux t("bash --norc --noprofile");
    t.type("cd " + shell_quoted(dir.path));
    for (int descriptors = 4; descriptors <= 6; ++descriptors) {
        SCOPED_TRACE(descriptors);
        const std::string done = "done-" + std::to_string(descriptors) + "=";
        t.type("clear; prlimit --nofile=" + std::to_string(descriptors) + " " +
               shell_quoted(binary) + " song.mod missing.mod; echo " + done + "$?");
        ASSERT_TRUE(t.wait_for_text(done + "0"));
        EXPECT_TRUE(starts_a_row(t.screen(), "File not found missing.mod")) << t.screen();
    }
}

// Reads the pseudo-terminal until text has come, for at most a few seconds.
bool read_until(int master, const std::string& text) {
    std::string seen;
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (std::chrono::steady_clock::now() < deadline) {
        pollfd p{master, POLLIN, 0};
        if (::poll(&p, 1, 100) <= 0) continue;
        char bytes[4096];
        ssize_t n = ::read(master, bytes, sizeof bytes);
        if (n <= 0) return false;
        seen.append(bytes, static_cast<size_t>(n));
        if (seen.find(text) != std::string::npos) return true;
    }
    return false;
}

// Waits for the child to end by itself; kills it after a few seconds.
bool ended_by_itself(pid_t pid, int& status) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (std::chrono::steady_clock::now() < deadline) {
        if (::waitpid(pid, &status, WNOHANG) == pid) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    ::kill(pid, SIGKILL);
    ::waitpid(pid, &status, 0);
    return false;
}

TEST(TerminalHostile, VanishedTerminalEndsTheRunWhateverTheSignalMask) {
    WorkDir dir;
    const std::string song = dir.path + "/song.mod";
    enum class HangUp { blocked, ignored };
    for (HangUp started_with : {HangUp::blocked, HangUp::ignored}) {
        SCOPED_TRACE(started_with == HangUp::blocked ? "blocked" : "ignored");
        int master = ::posix_openpt(O_RDWR | O_NOCTTY);
        ASSERT_GE(master, 0);
        ASSERT_EQ(::grantpt(master), 0);
        ASSERT_EQ(::unlockpt(master), 0);
        const std::string slave = ::ptsname(master);
        winsize size{25, 80, 0, 0};
        ::ioctl(master, TIOCSWINSZ, &size);
        pid_t pid = ::fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            ::close(master); // else the terminal never goes away
            ::setsid();
            int tty = ::open(slave.c_str(), O_RDWR); // the controlling terminal now
            for (int fd = 0; fd <= 2; ++fd) ::dup2(tty, fd);
            if (started_with == HangUp::blocked) {
                sigset_t hang_up;
                sigemptyset(&hang_up);
                sigaddset(&hang_up, SIGHUP);
                ::sigprocmask(SIG_BLOCK, &hang_up, nullptr);
            } else {
                std::signal(SIGHUP, SIG_IGN);
            }
            ::setenv("TERM", "xterm-256color", 1);
            ::setenv("LC_ALL", "C.UTF-8", 1);
            ::execl(binary.c_str(), binary.c_str(), song.c_str(), static_cast<char*>(nullptr));
            ::_exit(127);
        }
        // Mouse reports are switched on once the viewer has the terminal.
        EXPECT_TRUE(read_until(master, "\x1b[?1002h"));
        ::close(master);
        int status = 0;
        ASSERT_TRUE(ended_by_itself(pid, status)) << "still running after the terminal went";
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGHUP) << status;
    }
}

} // namespace
} // namespace sondrix::test
