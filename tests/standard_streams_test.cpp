// The real binary with its standard streams closed or unread, and what
// reaches a terminal from the bytes of a file.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <fstream>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

#include "driver/run.h"
#include "platform/console.h"
#include "tests/process.h"
#include "tests/test_support.h"

namespace sondrix::test {
namespace {

std::vector<uint8_t> small_mod(const std::string& song) {
    Bytes b(1084);
    b.text(0, song).text(20, "kick").u8(950, 1).text(1080, "M.K.");
    return b.data;
}

size_t count_of(const std::string& text, const std::string& what) {
    size_t n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
}

// Files of no kind first, so that their notices come before the reports.
struct ManyFiles {
    static constexpr int modules = 50;
    TempDir dir;
    ManyFiles() {
        for (int i = 0; i < 100; ++i)
            dir.file("a" + std::to_string(1000 + i) + ".bin", {'n', 'o', 'i', 's', 'e'});
        for (int i = 0; i < modules; ++i)
            dir.file("m" + std::to_string(1000 + i) + ".mod", small_mod("song"));
    }
};

TEST(StandardStreams, OneClosedStreamLeavesTheOtherAlone) {
    ManyFiles files;
    const std::string report = files.dir.path() + "/report.txt";
    struct Case {
        StreamEnd out, err;
        int exit_code;
        bool whole_report; // every module reported, and the closing rule
        const char* said;  // on standard error
    } cases[] = {
        // Notices whose reader has gone stop; the report goes on to its end.
        {StreamEnd::captured, StreamEnd::reader_gone, exit_ok, true, ""},
        {StreamEnd::captured, StreamEnd::closed, exit_ok, true, ""},
        // A report with no reader ends the run quietly.
        {StreamEnd::reader_gone, StreamEnd::captured, exit_ok, false, banner},
        // A report that cannot be written at all is a failure, as a full disk is.
        {StreamEnd::closed, StreamEnd::captured, exit_write_error, false,
         "cannot write the report: Bad file descriptor"},
    };
    for (const Case& c : cases) {
        bool to_file = c.out == StreamEnd::captured;
        ProcessResult r = run_sondrix_with_streams({"-c", "*"}, files.dir.path(), c.out, c.err,
                                                   to_file ? report : "");
        SCOPED_TRACE(testing::Message() << int(c.out) << " " << int(c.err));
        EXPECT_EQ(r.exit_code, c.exit_code);
        EXPECT_NE(r.err.find(c.said), std::string::npos) << r.err;
        if (!c.whole_report) continue;
        std::ifstream in(report, std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        EXPECT_EQ(count_of(text.str(), "Songname: song"), size_t{ManyFiles::modules});
        EXPECT_TRUE(text.str().ends_with("\n" + std::string(80, '\xC4') + "\n"));
    }
}

TEST(ConsoleOutput, FileBytesOnATerminalAreCharactersOnly) {
    const std::string field = "a\nb\tc\rd\x1B]0;x\x07";
    struct Case {
        Charset charset;
        bool terminal;
        Origin origin;
        std::string expected;
    } cases[] = {
        // The program's own line ends and tabs stay what they are.
        {Charset::utf8, true, Origin::program, "a\nb\tc\u266Ad\u2190]0;x\u2022"},
        {Charset::passthrough, true, Origin::program, "a\nb\tc?d?]0;x?"},
        // A file's are glyphs, or "?" where there are none.
        {Charset::utf8, true, Origin::file, "a\u25D9b\u25CBc\u266Ad\u2190]0;x\u2022"},
        {Charset::passthrough, true, Origin::file, "a?b?c?d?]0;x?"},
        // Files and pipes get the exact report.
        {Charset::utf8, false, Origin::file, "a\nb\tc\u266Ad\u2190]0;x\u2022"},
        {Charset::passthrough, false, Origin::file, field},
    };
    for (const Case& c : cases)
        EXPECT_EQ(convert_for_output(field, c.charset, c.terminal, c.origin), c.expected)
            << int(c.charset) << c.terminal << int(c.origin);
}

} // namespace
} // namespace sondrix::test
