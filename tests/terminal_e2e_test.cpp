// The real binary in a real terminal: a tmux pane of 80 x 25 (or 24), keys sent
// with send-keys, the screen read back with capture-pane.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

#include "driver/run.h"
#include "tests/terminal_fixtures.h"
#include "tests/test_support.h"
#include "tests/tmux_session.h"

namespace sondrix::test {
namespace {

TEST(TerminalRun, ViewerOnAlternateScreenThenMessageLinesBelowCommandLine) {
    SONDRIX_REQUIRE_TMUX();
    WorkDir dir;
    Tmux t("bash --norc --noprofile");
    t.type("cd " + shell_quoted(dir.path) + " && stty -g > before");
    t.type(shell_quoted(binary) + " song.mod missing.mod; s=$?; stty -g > after; echo status=$s");
    // The labels follow one frame after the page.
    ASSERT_TRUE(t.wait_for_text("10Quit"));
    EXPECT_NE(t.screen().find("Moduletype: Protracker"), std::string::npos);
    EXPECT_NE(t.screen().find("Filename: song.mod"), std::string::npos);
    // The banner sits on the title row, the key bar on the last row.
    std::vector<std::string> rows = lines_of(t.screen());
    ASSERT_GE(rows.size(), 25u);
    EXPECT_EQ(rows[0].find("Sondrix v1.11"), 20u);
    EXPECT_EQ(rows[24].rfind("1About  2", 0), 0u);
    EXPECT_EQ(t.format("#{alternate_on} #{mouse_button_flag} #{mouse_sgr_flag}"), "1 1 1");

    t.keys("Escape");
    ASSERT_TRUE(t.wait_for_text("status=0"));
    EXPECT_EQ(t.format("#{alternate_on} #{mouse_any_flag}"), "0 0");
    rows = lines_of(t.screen());
    size_t at = 0;
    while (at < rows.size() && rows[at].find("File not found") == std::string::npos) ++at;
    ASSERT_LT(at + 1, rows.size()) << t.screen();
    EXPECT_EQ(rows[at], "File not found missing.mod");
    EXPECT_EQ(rows[at - 1].rfind("Sondrix v1.11", 0), 0u); // the banner of standard error
    EXPECT_EQ(rows[at + 1], "status=0");
    EXPECT_EQ(read_text(dir.path + "/after"), read_text(dir.path + "/before"));
}

TEST(TerminalRun, SignalsGiveTheTerminalBack) {
    SONDRIX_REQUIRE_TMUX();
    WorkDir dir;
    Tmux t("bash --norc --noprofile");
    t.type("cd " + shell_quoted(dir.path) + " && stty -g > before");
    struct Case {
        int signal; // 0: Ctrl-C typed
        int status;
    } cases[] = {{0, 130}, {SIGTERM, 143}, {SIGHUP, 129}, {SIGABRT, 134}};
    t.type("ulimit -c 0"); // no core file from SIGABRT
    for (const Case& c : cases) {
        // Alone on its line: bash drops the rest of a line that Ctrl-C broke off.
        t.type("clear; " + shell_quoted(binary) + " song.mod");
        ASSERT_TRUE(t.wait_for_text("Moduletype:"));
        if (c.signal == 0) {
            t.keys("C-c");
        } else {
            std::string shell = t.format("#{pane_pid}");
            std::string child = read_text("/proc/" + shell + "/task/" + shell + "/children");
            ASSERT_FALSE(child.empty());
            ::kill(std::stoi(child), c.signal);
        }
        ASSERT_TRUE(
            t.wait_for([&](const std::string&) { return t.format("#{alternate_on}") == "0"; }));
        t.type("s=$?; stty -g > after; echo status=$s");
        ASSERT_TRUE(t.wait_for_text("status=" + std::to_string(c.status)));
        EXPECT_EQ(t.format("#{mouse_any_flag}"), "0") << c.status;
        EXPECT_EQ(read_text(dir.path + "/after"), read_text(dir.path + "/before")) << c.status;
        // The banner's line is ended before the shell says what ended the run.
        for (const std::string& r : lines_of(t.screen()))
            if (r.rfind("Sondrix v1.11", 0) == 0) {
                EXPECT_EQ(r, banner) << c.status;
            }
    }
}

// The screen shows the key bar on this row.
std::function<bool(const std::string&)> key_bar_on_row(size_t row) {
    return [row](const std::string& s) {
        std::vector<std::string> rows = lines_of(s);
        return rows.size() >= row && rows[row - 1].rfind("1About", 0) == 0;
    };
}

TEST(TerminalRun, TallModeFollowsWindowAndSmallWindowGetsNotice) {
    SONDRIX_REQUIRE_TMUX();
    WorkDir dir;
    Tmux t(shell_quoted(binary) + " " + shell_quoted(dir.path + "/song.mod"), 80, 30);
    // More than 25 rows: the tall mode takes the window's height.
    ASSERT_TRUE(t.wait_for(key_bar_on_row(30)));
    t.tmux("resize-window -x 70 -y 20");
    ASSERT_TRUE(t.wait_for_text("at least 80 x 24"));
    EXPECT_EQ(t.screen().find("Moduletype:"), std::string::npos);
    t.tmux("resize-window -x 80 -y 28");
    ASSERT_TRUE(t.wait_for(key_bar_on_row(28)));
    EXPECT_NE(t.screen().find("Moduletype: Protracker"), std::string::npos);
}

TEST(TerminalRun, RedirectedOutputAndMonochromeTerminal) {
    SONDRIX_REQUIRE_TMUX();
    WorkDir dir;
    Tmux t("bash --norc --noprofile");
    t.type("cd " + shell_quoted(dir.path));
    // Standard output to a file: the viewer still runs on the terminal.
    t.type(shell_quoted(binary) + " song.mod missing.mod > out; echo status=$?");
    ASSERT_TRUE(t.wait_for_text("Moduletype: Protracker"));
    t.keys("F9");
    ASSERT_TRUE(t.wait_for_text("status=0"));
    EXPECT_EQ(read_text(dir.path + "/out"), "\nFile not found missing.mod\n");
    // The banner's line is ended, not overwritten by what comes next.
    std::vector<std::string> rows = lines_of(t.screen());
    auto status = std::find(rows.begin(), rows.end(), "status=0");
    ASSERT_NE(status, rows.begin());
    EXPECT_EQ(status[-1], "Sondrix v1.11 (c) 2026 Sondrix authors");

    // A terminal without colours refuses the viewer.
    t.type("TERM=vt100 " + shell_quoted(binary) + " song.mod > mono 2>&1; echo mono=$?");
    ASSERT_TRUE(t.wait_for_text("mono=0"));
    EXPECT_EQ(read_text(dir.path + "/mono"), "Sondrix v1.11 (c) 2026 Sondrix authors\n"
                                             "Sondrix doesn't support monochrome screens, sorry");
}

TEST(TerminalRun, ViewerKeysMessageDeleteAndQuit) {
    SONDRIX_REQUIRE_TMUX();
    WorkDir dir;
    dir.write("a.it", impulse_with_message());
    std::system(("cp " + shell_quoted(dir.path + "/song.mod") + " " +
                 shell_quoted(dir.path + "/gone.mod") + " && cp " +
                 shell_quoted(dir.path + "/song.mod") + " " + shell_quoted(dir.path + "/keep.mod"))
                    .c_str());
    Tmux t("bash --norc --noprofile");
    t.type("cd " + shell_quoted(dir.path) + " && stty -g > before");
    t.type(shell_quoted(binary) +
           " missing.mod a.it gone.mod keep.mod song.mod; s=$?; stty -g > after; echo status=$s");
    ASSERT_TRUE(t.wait_for_text("Filename: a.it"));
    auto row = [&](size_t r) { return lines_of(t.screen()).at(r - 1); };
    ASSERT_TRUE(t.wait_for_text("3Messag"));
    std::string first_top = row(6);
    t.keys("End");
    ASSERT_TRUE(t.wait_for([&](const std::string&) { return row(6) != first_top; }));
    t.keys("Home");
    ASSERT_TRUE(t.wait_for([&](const std::string&) { return row(6) == first_top; }));
    t.keys("Down");
    ASSERT_TRUE(t.wait_for([&](const std::string&) { return row(6) != first_top; }));

    t.keys("F3");
    ASSERT_TRUE(t.wait_for_text("hello from the message"));
    EXPECT_NE(row(5).find("Songmessage"), std::string::npos);
    EXPECT_EQ(row(7).rfind("second line", 0), 0u);
    t.keys("F5"); // no Short/Long for these names: nothing changes
    t.keys("F3");
    // The key bar names F3 in both views: wait for the names to come back.
    ASSERT_TRUE(t.wait_for([&](const std::string& screen) {
        return screen.find("hello from") == std::string::npos && row(6) == first_top;
    }));

    // Delete confirmed, then Next: the file is gone.
    t.keys("F9");
    ASSERT_TRUE(t.wait_for_text("Filename: gone.mod"));
    ASSERT_TRUE(delete_marked(t, {"Tab", "Enter"}));
    EXPECT_TRUE(dir.has("gone.mod"));
    t.keys("F9");
    ASSERT_TRUE(t.wait_for_text("Filename: keep.mod"));
    EXPECT_FALSE(dir.has("gone.mod"));

    // Delete, then UnDel: the file stays.
    ASSERT_TRUE(delete_marked(t, {"M-d"}));
    t.keys("M-F8");
    ASSERT_TRUE(t.wait_for_text("Filename: keep.mod"));
    t.keys("F10"); // quits: song.mod is not shown
    ASSERT_TRUE(t.wait_for_text("status=0"));
    EXPECT_TRUE(dir.has("keep.mod"));
    EXPECT_TRUE(dir.has("song.mod"));
    EXPECT_TRUE(dir.has("a.it"));

    EXPECT_EQ(t.format("#{alternate_on} #{mouse_any_flag}"), "0 0");
    EXPECT_EQ(read_text(dir.path + "/after"), read_text(dir.path + "/before"));
    std::vector<std::string> rows = lines_of(t.screen());
    auto status = std::find(rows.begin(), rows.end(), "status=0");
    ASSERT_NE(status, rows.begin());
    EXPECT_EQ(status[-1], "File not found missing.mod");
}

// The size most terminals open at: the same viewer, one list line shorter.
TEST(TerminalRun, ViewerOn80x24) {
    SONDRIX_REQUIRE_TMUX();
    WorkDir dir;
    dir.write("a.it", impulse_with_message());
    std::system(
        ("cp " + shell_quoted(dir.path + "/song.mod") + " " + shell_quoted(dir.path + "/gone.mod"))
            .c_str());
    Tmux t("bash --norc --noprofile", 80, 24);
    t.type("cd " + shell_quoted(dir.path) + " && stty -g > before");
    t.type(shell_quoted(binary) +
           " a.it song.mod gone.mod song.mod; s=$?; stty -g > after; echo status=$s");
    auto row = [&](size_t r) { return lines_of(t.screen()).at(r - 1); };
    auto key_bar_on_24 = key_bar_on_row(24);
    ASSERT_TRUE(t.wait_for_text("10Quit"));
    ASSERT_TRUE(key_bar_on_24(t.screen()));
    EXPECT_EQ(lines_of(t.screen()).size(), 24u);
    EXPECT_EQ(row(1).find("Sondrix v1.11"), 20u);
    EXPECT_NE(row(4).find("Filename: a.it"), std::string::npos);
    EXPECT_EQ(row(6).rfind("  1  sample 1", 0), 0u) << row(6);
    EXPECT_EQ(t.format("#{alternate_on} #{mouse_button_flag} #{mouse_sgr_flag}"), "1 1 1");

    // End: the last names on row 23, above the key bar.
    t.keys("End");
    ASSERT_TRUE(t.wait_for([&](const std::string&) { return row(6).rfind("  3  ", 0) == 0; }));
    EXPECT_EQ(row(23).rfind(" 20  sample 20", 0), 0u) << row(23);
    EXPECT_NE(row(23).find(" 40  sample 40"), std::string::npos) << row(23);
    EXPECT_TRUE(key_bar_on_24(t.screen()));

    // ? lists the keys, F1 opens About; Esc closes each and the screen is
    // as it was.
    std::string page = t.screen();
    t.keys("?");
    ASSERT_TRUE(t.wait_for_text("F10, q, Alt-X        quit"));
    EXPECT_TRUE(key_bar_on_24(t.screen()));
    t.keys("Escape");
    ASSERT_TRUE(t.wait_for([&](const std::string& s) { return s == page; }));
    t.keys("F1");
    ASSERT_TRUE(t.wait_for_text("Supports most moduleformats"));
    t.keys("Escape");
    ASSERT_TRUE(t.wait_for([&](const std::string& s) { return s == page; }));

    t.keys("F3");
    ASSERT_TRUE(t.wait_for_text("hello from the message"));
    EXPECT_NE(row(5).find("Songmessage"), std::string::npos);
    EXPECT_EQ(row(7).rfind("second line", 0), 0u);
    ASSERT_TRUE(t.wait_for_text("3Instr.")); // the labels follow a frame later
    EXPECT_NE(row(24).find("3Instr."), std::string::npos);

    // A click on the key bar's Next (slot 9, columns 65 to 72).
    t.click(68, 24);
    ASSERT_TRUE(t.wait_for_text("Filename: song.mod"));

    // Delete asked and confirmed; q quits, and the marked file goes.
    t.keys("F9");
    ASSERT_TRUE(t.wait_for_text("Filename: gone.mod"));
    ASSERT_TRUE(delete_marked(t, {"Tab", "Enter"}));
    EXPECT_TRUE(key_bar_on_24(t.screen()));
    t.keys("q");
    ASSERT_TRUE(t.wait_for_text("status=0"));
    EXPECT_FALSE(dir.has("gone.mod"));
    EXPECT_TRUE(dir.has("song.mod"));
    EXPECT_EQ(t.format("#{alternate_on} #{mouse_any_flag}"), "0 0");
    EXPECT_EQ(read_text(dir.path + "/after"), read_text(dir.path + "/before"));
    // Quit ends the run: the second song.mod is not shown.
    EXPECT_EQ(t.screen().find("Moduletype:"), std::string::npos);
}

TEST(TerminalRun, NoticeBelow80x24AndTheNormalHeightFollowsTheWindow) {
    SONDRIX_REQUIRE_TMUX();
    WorkDir dir;
    Tmux t(shell_quoted(binary) + " " + shell_quoted(dir.path + "/song.mod"), 79, 24);
    ASSERT_TRUE(t.wait_for_text("at least 80 x 24 characters; this one is 79 x 24."));
    EXPECT_EQ(t.screen().find("Moduletype:"), std::string::npos);
    t.tmux("resize-window -x 80 -y 23");
    ASSERT_TRUE(t.wait_for_text("this one is 80 x 23."));
    t.tmux("resize-window -x 80 -y 24");
    ASSERT_TRUE(t.wait_for(key_bar_on_row(24)));
    EXPECT_NE(t.screen().find("Moduletype: Protracker"), std::string::npos);
    t.tmux("resize-window -x 80 -y 25");
    ASSERT_TRUE(t.wait_for(key_bar_on_row(25)));
    t.tmux("resize-window -x 80 -y 24");
    ASSERT_TRUE(t.wait_for(key_bar_on_row(24)));
    t.keys("q");
}

// Short and Long on a real Fasttracker 2 module of the corpus.
TEST(TerminalRun, ShortLongOnFasttracker2) {
    SONDRIX_REQUIRE_TMUX();
    SONDRIX_REQUIRE_CORPUS(corpus);
    WorkDir dir;
    std::string xm = corpus + "/ballz-data/finalman-quickie.xm";
    Tmux t(shell_quoted(binary) + " " + shell_quoted(xm) + "; sleep 5");
    ASSERT_TRUE(t.wait_for_text("5Short"));
    t.keys("F5");
    ASSERT_TRUE(t.wait_for_text("5Long"));
    t.keys("F5");
    ASSERT_TRUE(t.wait_for_text("5Short"));
    t.keys("Escape");
}

// No controlling terminal at all (cron, CI): the run is a console run.
TEST(TerminalRun, WithoutTerminalRunIsConsoleRun) {
    WorkDir dir;
    std::string out_path = dir.path + "/out";
    pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        ::setsid();
        int out = ::open(out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        int null = ::open("/dev/null", O_RDWR);
        ::dup2(null, 0);
        ::dup2(out, 1);
        ::dup2(null, 2);
        std::string song = dir.path + "/song.mod";
        ::execl(binary.c_str(), binary.c_str(), song.c_str(), static_cast<char*>(nullptr));
        ::_exit(127);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    std::string report = read_text(out_path);
    EXPECT_EQ(report.rfind("\nGenerated by: Sondrix v1.11", 0), 0u) << report;
    EXPECT_NE(report.find("Songname: tmux song"), std::string::npos);
}

} // namespace
} // namespace sondrix::test
