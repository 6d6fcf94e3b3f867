// Delete removes only the file that was shown: whatever has become of its
// name or its folder by the time the viewer leaves it, no other file goes.
// The real binary in tmux, run by the user and by a host.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <sys/stat.h>

#include "tests/terminal_fixtures.h"

namespace sondrix::test {
namespace {

// songs/a.mod is shown; other/a.mod is another file of the same name.
struct TwoFiles : WorkDir {
    TwoFiles() {
        ::mkdir((path + "/songs").c_str(), 0700);
        ::mkdir((path + "/other").c_str(), 0700);
        write("songs/a.mod", module("shown song"));
        write("other/a.mod", module("other song"));
    }
    static Bytes module(const std::string& song) {
        Bytes mod(1084);
        mod.text(0, song).u8(950, 1).text(1080, "M.K.");
        return mod;
    }
    void shell(const std::string& command) const {
        ASSERT_EQ(std::system(("cd " + shell_quoted(path) + " && " + command).c_str()), 0);
    }
    // What the file at name holds now: its song name, or "" when it is gone.
    std::string song_at(const std::string& name) const {
        std::string bytes = read_text(path + "/" + name);
        return bytes.size() < 20 ? "" : std::string(bytes.c_str());
    }
};

TEST(DeleteIdentity, OnlyTheShownFileIsEverRemoved) {
    SONDRIX_REQUIRE_TMUX();
    struct Case {
        const char* what;
        const char* meanwhile; // done between the confirmed Delete and Next
        const char* removed;   // where the shown file was by then, when it was removed
        const char* other;     // where the other file is by then
        const char* reason;    // of the notice, "" for none
    } cases[] = {
        // The folder the file was found in is kept: the shown file goes.
        {"folder swapped for a symlink", "mv songs songs.old && ln -s other songs",
         "songs.old/a.mod", "other/a.mod", ""},
        {"file replaced by another", "mv other/a.mod songs/a.mod", nullptr, "songs/a.mod",
         "file changed since it was shown"},
        {"file removed meanwhile", "rm songs/a.mod", nullptr, "other/a.mod",
         "No such file or directory"},
    };
    enum class Started { by_the_user, by_a_host };
    for (Started started : {Started::by_the_user, Started::by_a_host}) {
        for (const Case& c : cases) {
            bool host = started == Started::by_a_host;
            SCOPED_TRACE(std::string(c.what) + (host ? ", host" : ""));
            TwoFiles dir;
            Tmux t("bash --norc --noprofile");
            t.type("cd " + shell_quoted(dir.path));
            t.type("clear; " + (host ? host_command("songs/a.mod", 1, 0, 0)
                                     : shell_quoted(binary) + " songs/a.mod; echo status=$?"));
            ASSERT_TRUE(t.wait_for_text("Songname: shown song"));
            ASSERT_TRUE(delete_marked(t, {"Tab", "Enter"}));
            dir.shell(c.meanwhile);
            t.keys("F9");
            ASSERT_TRUE(t.wait_for_text(host ? "host: exit code 0" : "status=0"));

            EXPECT_EQ(dir.song_at(c.other), "other song");
            if (c.removed != nullptr) {
                EXPECT_EQ(dir.song_at(c.removed), "");
            }
            std::string notice =
                *c.reason == '\0' ? ""
                : host            ? std::string("sondrix: cannot delete songs/a.mod: ") + c.reason
                                  : std::string("Error deleting a.mod        : ") + c.reason;
            std::string screen = t.screen();
            if (notice.empty()) {
                EXPECT_EQ(screen.find("delet"), std::string::npos) << screen;
            } else {
                EXPECT_NE(screen.find(notice), std::string::npos) << screen;
            }
        }
    }
}

// With the message lines going to a file, the user who pressed Delete still
// sees why the file stayed.
TEST(DeleteIdentity, FailureIsSeenWhenOutputIsRedirected) {
    SONDRIX_REQUIRE_TMUX();
    TwoFiles dir;
    Tmux t("bash --norc --noprofile");
    t.type("cd " + shell_quoted(dir.path));
    t.type("clear; " + shell_quoted(binary) + " songs/a.mod > out; echo status=$?");
    ASSERT_TRUE(t.wait_for_text("Songname: shown song"));
    ASSERT_TRUE(delete_marked(t, {"Tab", "Enter"}));
    dir.shell("rm songs/a.mod");
    t.keys("F9");
    ASSERT_TRUE(t.wait_for_text("status=0"));
    const std::string line = "Error deleting a.mod        : No such file or directory";
    EXPECT_EQ(read_text(dir.path + "/out"), "\n" + line + "\n");
    EXPECT_NE(t.screen().find(line), std::string::npos) << t.screen();
}

} // namespace
} // namespace sondrix::test
