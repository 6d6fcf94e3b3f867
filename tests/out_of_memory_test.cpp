// Running out of memory ends the run as promised: "\nNot enough memory" on
// standard output and exit code 8, the terminal given back first. A folder
// of many long names under a small address-space limit does it.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "tests/archive_fixtures.h"
#include "tests/terminal_fixtures.h"

namespace sondrix::test {
namespace {

const std::string limit = "prlimit --as=16777216 ";

// A folder whose names alone need more than the limit allows.
void fill_with_names(const std::string& folder) {
    ::mkdir(folder.c_str(), 0700);
    const std::string stem(240, 'n');
    for (int i = 0; i < 60000; ++i) {
        std::string path = folder + "/" + stem + std::to_string(100000 + i);
        ::close(::open(path.c_str(), O_WRONLY | O_CREAT, 0600));
    }
}

#define SONDRIX_REQUIRE_PLAIN_BUILD()                                                              \
    if (sanitized_build) GTEST_SKIP() << "an address-space limit cannot hold a sanitized build";   \
    if (std::system("command -v prlimit >/dev/null 2>&1") != 0) GTEST_SKIP() << "no prlimit"

TEST(OutOfMemory, ConsoleRunEndsWithTheNoticeAndCodeEight) {
    SONDRIX_REQUIRE_PLAIN_BUILD();
    WorkDir dir;
    fill_with_names(dir.path + "/many");
    const std::string run =
        "cd " + shell_quoted(dir.path) + " && LC_ALL=C " + limit + shell_quoted(binary) + " -c ";
    // The limit leaves room for the run itself.
    EXPECT_EQ(output_of(run + "song.mod >/dev/null 2>&1; echo $?"), "0\n");
    std::string out = output_of(run + "'many/*' 2>/dev/null; echo \" $?\"");
    EXPECT_TRUE(out.ends_with("\nNot enough memory 8\n")) << out.substr(0, 200);
}

TEST(OutOfMemory, CatalogueFormsKeepTheirLinesAndTellOnStandardError) {
    SONDRIX_REQUIRE_PLAIN_BUILD();
    WorkDir dir;
    fill_with_names(dir.path + "/many");
    for (const std::string form : {"--json", "--list"}) {
        SCOPED_TRACE(form);
        std::string run = "cd " + shell_quoted(dir.path) + " && LC_ALL=C " + limit +
                          shell_quoted(binary) + " " + form + " -j1 song.mod 'many/*'";
        std::string out = output_of(run + " 2>/dev/null; echo \"status $?\"");
        ASSERT_TRUE(out.ends_with("status 8\n")) << out.substr(0, 200);
        out.resize(out.size() - std::string("status 8\n").size());
        EXPECT_TRUE(out.empty() || out.ends_with('\n')) << "whole lines only";
        EXPECT_EQ(out.find("Not enough memory"), std::string::npos);
        EXPECT_EQ(output_of(run + " 2>&1 >/dev/null"), "\nNot enough memory");
    }
}

// An archive of very many members needs no memory for each: its entries go
// out as they come.
TEST(OutOfMemory, ArchiveOfManyMembersFitsInLittleMemory) {
    SONDRIX_REQUIRE_PLAIN_BUILD();
    WorkDir dir;
    constexpr size_t members = 300000;
    std::vector<PackedMember> empty(members);
    for (size_t i = 0; i < members; ++i) empty[i].path = "m" + std::to_string(i);
    std::vector<uint8_t> tgz = pack({PackFormat::tar, {PackFilter::gzip}}, empty);
    dir.write("many.tgz", Bytes(tgz));
    // On several threads too, its objects handed back in parts (threads
    // take address space of their own: a larger limit).
    const std::pair<std::string, std::string> runs[] = {{"--json", "67108864"},
                                                        {"--list -j1", "67108864"},
                                                        {"--json -j4", "268435456"},
                                                        {"--list -j4", "268435456"}};
    for (const auto& [form, space] : runs) {
        SCOPED_TRACE(form);
        std::string run = "cd " + shell_quoted(dir.path) + " && LC_ALL=C prlimit --as=" + space +
                          " " + shell_quoted(binary) + " " + form + " many.tgz | wc -l";
        EXPECT_EQ(output_of(run), std::to_string(members) + "\n");
    }
}

TEST(OutOfMemory, ViewerGivesTheTerminalBackFirst) {
    SONDRIX_REQUIRE_PLAIN_BUILD();
    SONDRIX_REQUIRE_TMUX();
    WorkDir dir;
    fill_with_names(dir.path + "/many");
    Tmux t("bash --norc --noprofile");
    t.type("cd " + shell_quoted(dir.path) + " && stty -g > before");
    t.type(limit + shell_quoted(binary) +
           " song.mod 'many/*'; s=$?; stty -g > after; echo status=$s");
    ASSERT_TRUE(t.wait_for_text("Moduletype: Protracker"));
    t.keys("F9");
    ASSERT_TRUE(t.wait_for_text("status=8"));
    EXPECT_EQ(t.format("#{alternate_on} #{mouse_any_flag}"), "0 0");
    EXPECT_EQ(read_text(dir.path + "/after"), read_text(dir.path + "/before"));
    EXPECT_NE(t.screen().find("Not enough memory"), std::string::npos) << t.screen();
}

} // namespace
} // namespace sondrix::test
