// Each file manager's entry tried in that file manager, in a terminal
// (tmux), where the file manager is installed (CI installs mc, ranger and
// lf from Debian; yazi is no Debian package).
#include <gtest/gtest.h>

#include <filesystem>

#include "tests/process.h"
#include "tests/test_support.h"
#include "tests/tmux_session.h"

namespace sondrix::test {
namespace {

namespace fs = std::filesystem;

const std::string contrib = std::string(SONDRIX_SOURCE_DIR) + "/contrib";
const std::string examples = std::string(SONDRIX_SOURCE_DIR) + "/examples";

bool installed(const std::string& program) {
    return std::system(("command -v " + program + " >/dev/null 2>&1").c_str()) == 0;
}

#define SONDRIX_REQUIRE(program)                                                                   \
    if (!have_tmux() || !installed(program)) GTEST_SKIP() << program " or tmux is not installed"

// A home of its own with the entry in the file manager's configuration, and
// a folder of music files; the command runs with sondrix and
// sondrix-preview on the PATH.
struct Desk {
    TempDir dir;
    std::string home = dir.path() + "/home";
    std::string files = dir.path() + "/files";
    Desk() {
        fs::create_directories(home + "/.config");
        fs::create_directories(files);
        fs::copy_file(examples + "/harbour.xm", files + "/harbour.xm");
        Bytes decoy(tiny_protracker_module());
        std::vector<uint8_t> tiny = tiny_protracker_module();
        write(files + "/song [1].mod", std::string(tiny.begin(), tiny.end()));
        std::vector<uint8_t> other = decoy.text(0, "decoy").data;
        write(files + "/song 1.mod", std::string(other.begin(), other.end()));
    }
    static void write(const std::string& path, const std::string& text) {
        fs::create_directories(fs::path(path).parent_path());
        FILE* f = std::fopen(path.c_str(), "wb");
        ASSERT_NE(f, nullptr) << path;
        std::fwrite(text.data(), 1, text.size(), f);
        std::fclose(f);
    }
    std::string command(const std::string& program) const {
        std::string bin = fs::path(SONDRIX_BINARY).parent_path();
        return "env HOME=" + shell_quoted(home) + " XDG_CONFIG_HOME=" + shell_quoted(home) +
               "/.config PATH=" + shell_quoted(bin + ":" + contrib) + ":/usr/bin:/bin " + program;
    }
};

// The user's mc.ext.ini as the entry says to make it: the system's, with
// Sondrix's sections right after its first section.
std::string mc_ini_with_entry(const std::string& system_ini) {
    std::string ini = read_text(system_ini);
    size_t first = ini.find("[mc.ext.ini]");
    size_t next = ini.find("\n[", first == std::string::npos ? 0 : first + 1);
    if (first == std::string::npos || next == std::string::npos) return {};
    return ini.substr(0, next + 1) + read_text(contrib + "/mc/mc.ext.ini") + "\n" +
           ini.substr(next + 1);
}

TEST(FileManager, MidnightCommanderViewsAndOpensWithSondrix) {
    SONDRIX_REQUIRE("mc");
    const std::string system_ini = "/etc/mc/mc.ext.ini";
    if (!fs::exists(system_ini)) GTEST_SKIP() << "no " << system_ini;
    Desk desk;
    std::string ini = mc_ini_with_entry(system_ini);
    ASSERT_FALSE(ini.empty());
    Desk::write(desk.home + "/.config/mc/mc.ext.ini", ini);
    ProcessResult gz =
        run_program("/bin/sh", {"-c", "gzip -c harbour.xm > song.xm.gz"}, desk.files);
    ASSERT_EQ(gz.exit_code, 0);
    // In name order: .., harbour.xm, song 1.mod, song [1].mod, song.xm.gz.
    Tmux mc(desk.command("mc -u -a " + shell_quoted(desk.files) + " " + shell_quoted(desk.files)),
            120, 40);
    ASSERT_TRUE(mc.wait_for_text("harbour.xm"));
    // F3 on an XM: Sondrix's report, not mc's own [mod] section.
    mc.keys("Down");
    mc.keys("F3");
    EXPECT_TRUE(mc.wait_for_text("Songname: Harbour Lights"));
    mc.keys("F10");
    ASSERT_TRUE(mc.wait_for_text("Left"));
    // Enter on a name with wildcard characters opens that file.
    mc.keys("Down");
    mc.keys("Down");
    mc.keys("Enter");
    EXPECT_TRUE(mc.wait_for_text("tiny song"));
    EXPECT_EQ(mc.screen().find("decoy"), std::string::npos) << mc.screen();
    mc.keys("q");
    ASSERT_TRUE(mc.wait_for_text("Left"));
    // A module in a compressed file.
    mc.keys("Down");
    mc.keys("F3");
    EXPECT_TRUE(mc.wait_for_text("Songname: Harbour Lights"));
    mc.keys("F10");
}

// The entry copied into the file manager's configuration, the file manager
// run in a window of 120 columns on the folder: its pane, about half the
// window wide, shows a field a line, none lost.
void expect_pane_shows_every_field(const std::string& entry, const std::string& config,
                                   const std::string& program) {
    Desk desk;
    fs::create_directories(fs::path(desk.home + "/.config/" + config).parent_path());
    fs::copy_file(contrib + "/" + entry, desk.home + "/.config/" + config);
    Tmux manager(desk.command(program + shell_quoted(desk.files + "/harbour.xm")), 120, 30);
    for (const char* field : {"Songname: Harbour Lights", "Channels: 8", "Length: 12 Patterns",
                              "Size: 1kB", "1  Warm Piano", "1  piano low"})
        EXPECT_TRUE(manager.wait_for_text(field)) << program << ": " << field;
    manager.keys("q");
}

TEST(FileManager, RangerPreviewFitsItsPane) {
    SONDRIX_REQUIRE("ranger");
    // ranger turns previews off for root (as CI runs); they are turned on
    // again after its start.
    expect_pane_shows_every_field("ranger/scope.sh", "ranger/scope.sh",
                                  "ranger --cmd='set preview_files true' "
                                  "--cmd='set use_preview_script true' --selectfile=");
}

TEST(FileManager, LfPreviewFitsItsPane) {
    SONDRIX_REQUIRE("lf");
    // lf opens the folder of a file given, with that file selected.
    expect_pane_shows_every_field("lf/lfrc", "lf/lfrc", "lf ");
}

} // namespace
} // namespace sondrix::test
