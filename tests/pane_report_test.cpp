// --preview=WIDTH, the report for a file manager's pane, and --literal.
#include <gtest/gtest.h>

#include "tests/process.h"
#include "tests/test_support.h"
#include "tests/tmux_session.h"

namespace sondrix::test {
namespace {

const std::string examples = std::string(SONDRIX_SOURCE_DIR) + "/examples";

// Characters, not bytes: the rule glyphs take three bytes in UTF-8.
size_t characters(const std::string& line) {
    return std::count_if(line.begin(), line.end(), [](char c) { return (c & 0xC0) != 0x80; });
}

TEST(PaneReport, NarrowPaneGetsAFieldALineAndOneColumnOfNames) {
    ProcessResult r = run_sondrix({"--preview=30", "harbour.xm"}, examples, "C.UTF-8");
    EXPECT_EQ(r.exit_code, 0);
    EXPECT_EQ(r.err, "") << "no banner: the pane shows the file alone";
    std::vector<std::string> lines = lines_of(r.out);
    std::vector<std::string> fields(lines.begin() + 1, lines.begin() + 7);
    EXPECT_EQ(fields, (std::vector<std::string>{"Songname: Harbour Lights", "Type: Fasttracker 2",
                                                "Channels: 8", "Length: 12 Patterns", "Size: 1kB",
                                                "File: harbour.xm"}));
    // An instrument's samples below it, nothing lost that fits.
    std::string names;
    for (size_t i = 8; i < lines.size(); ++i) names += lines[i] + "\n";
    EXPECT_EQ(names.find("  1  Warm Piano\n      1  piano low\n      2  piano high\n"
                         "  2  Fretless Bass\n"),
              0u)
        << names;
    for (const std::string& line : lines) EXPECT_LE(characters(line), 30u) << line;
    // Cut where the pane ends.
    r = run_sondrix({"--preview=12", "harbour.xm"}, examples, "C.UTF-8");
    EXPECT_NE(r.out.find("\nSongname: Ha\n"), std::string::npos) << r.out;
    // From 80 on the classic layout, without the header lines and the
    // closing rule; a file that cannot be read gives nothing.
    r = run_sondrix({"--preview=80", "-c", "harbour.xm", "playlist.txt"}, examples);
    std::string classic = run_sondrix({"-c", "harbour.xm"}, examples).out;
    size_t report = classic.find("\n\n") + 1;
    EXPECT_EQ(classic.substr(report, classic.rfind("\n\n") + 1 - report), r.out);
    EXPECT_EQ(run_sondrix({"--preview=80", "playlist.txt"}, examples).out, "");
}

// A song name's line end or escape never splits or reprograms the pane.
TEST(PaneReport, ControlCharactersOfTheFileBecomeQuestionMarks) {
    TempDir dir;
    Bytes module(tiny_protracker_module());
    module.text(0, "a\nb\x1b[2J\tc\r");
    dir.file("song.mod", module.data);
    for (const char* width : {"--preview=40", "--preview=100"}) {
        ProcessResult r = run_sondrix({width, "song.mod"}, dir.path(), "C.UTF-8");
        EXPECT_NE(r.out.find("Songname: a?b?[2J c?"), std::string::npos) << width << r.out;
        EXPECT_EQ(r.out.find_first_of("\x1b\r\t"), std::string::npos) << width;
    }
    // The classic report to a pipe keeps the bytes.
    ProcessResult r = run_sondrix({"-c", "song.mod"}, dir.path());
    EXPECT_NE(r.out.find("a\nb\x1b[2J"), std::string::npos);
}

TEST(PaneReport, LiteralNamesHoldNoWildcards) {
    TempDir dir;
    dir.file("song [1].mod", tiny_protracker_module());
    Bytes decoy(tiny_protracker_module());
    dir.file("song 1.mod", decoy.text(0, "decoy").data);
    ProcessResult r = run_sondrix({"-c", "song [1].mod"}, dir.path());
    EXPECT_NE(r.out.find("Songname: decoy"), std::string::npos) << "the classic wildcard";
    r = run_sondrix({"-c", "--literal", "song [1].mod"}, dir.path());
    EXPECT_NE(r.out.find("Songname: tiny song"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("Filename: song [1].mod"), std::string::npos) << r.out;
    r = run_sondrix({"-c", "--literal", "*.mod"}, dir.path());
    EXPECT_NE(r.err.find("File not found *.mod"), std::string::npos) << r.err;
}

TEST(PaneReport, WidthOutOfRangeIsAUsageError) {
    for (const char* arg : {"--preview=0", "--preview=x", "--preview=10000", "--preview="}) {
        ProcessResult r = run_sondrix({arg, "a.mod"});
        EXPECT_EQ(r.exit_code, 1) << arg;
        EXPECT_NE(r.err.find("invalid preview width"), std::string::npos) << r.err;
    }
}

} // namespace
} // namespace sondrix::test
