// Patterns to files on a real directory tree, through the real binary.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include "driver/enumerate.h"
#include "driver/run.h"
#include "platform/console.h"
#include "tests/process.h"
#include "tests/test_support.h"

namespace sondrix::test {
namespace {

// A 1084-byte image that ends right after its tag, with the song name at 0 and everything else
// zero. That is enough to be recognised as a module.
std::vector<uint8_t> mod(const std::string& song) {
    Bytes b(1084);
    b.text(0, song).text(1080, "M.K.");
    return b.data;
}

// The Filename values of a report, in order.
std::vector<std::string> reported_names(const std::string& out) {
    // The label begins with a line break, so it matches only at the start of a report line. The
    // name runs up to " Songlength:" and loses the spaces that pad its column; a name made only of
    // spaces becomes empty.
    std::vector<std::string> names;
    const std::string label = "\n  Filename: ";
    for (size_t at = out.find(label); at != std::string::npos; at = out.find(label, at + 1)) {
        size_t start = at + label.size();
        size_t end = out.find(" Songlength:", start);
        std::string name = out.substr(start, end - start);
        name.erase(name.find_last_not_of(' ') + 1);
        names.push_back(name);
    }
    return names;
}

using Names = std::vector<std::string>;

// Files are created out of order, and the report must list them by byte value, which puts "C.mod"
// before "a.mod".
TEST(Enumerate, WildcardsHiddenFilesAndDirectories) {
    TempDir dir;
    for (const char* n : {"b.mod", "a.mod", "C.mod", ".hidden.mod"}) dir.file(n, mod(n));
    dir.file("notes.txt", {'h', 'i'});
    // The folder and the pipe have names that fit `*.mod`, but only regular files may be reported.
    // The wildcard passes over them silently, while naming them outright gives "File not found".
    mkdir((dir.path() + "/dir.mod").c_str(), 0755);
    mkfifo((dir.path() + "/pipe.mod").c_str(), 0644);

    ProcessResult all = run_sondrix({"-c", "*.mod"}, dir.path());
    EXPECT_EQ(reported_names(all.out), (Names{"C.mod", "a.mod", "b.mod"}));
    EXPECT_EQ(all.err, banner);

    // A leading dot hides a file from `*.mod` but not from its own exact name.
    ProcessResult exact =
        run_sondrix({"-c", ".hidden.mod", "dir.mod", "pipe.mod", "?.txt"}, dir.path());
    EXPECT_EQ(reported_names(exact.out), (Names{".hidden.mod"}));
    EXPECT_EQ(exact.err, banner + std::string("\nFile not found dir.mod\nFile not found pipe.mod"
                                              "\nFile not found ?.txt"));

    // A directory part of the pattern, and then a pattern without one.
    ProcessResult sub = run_sondrix({"-c", dir.path() + "/[ab].mod", "*.txt"}, dir.path());
    // The first pattern reads from its own folder; the second has no folder part and must go back
    // to the working directory to find notes.txt.
    EXPECT_EQ(reported_names(sub.out), (Names{"a.mod", "b.mod"}));
    EXPECT_EQ(sub.err,
              banner + std::string("\nError loading notes.txt    : Fileformat not supported"));
}

// The name has 54 characters and the report shows the first 39. The file is still opened by its
// full name, or there would be no report at all.
TEST(Enumerate, LongNamesAreCutForDisplay) {
    TempDir dir;
    std::string name = std::string(50, 'n') + ".mod";
    dir.file(name, mod("x"));
    ProcessResult r = run_sondrix({"-c", "n*"}, dir.path());
    EXPECT_EQ(reported_names(r.out), (Names{std::string(39, 'n')}));
}

TEST(Enumerate, UnreadableFilesAreReportedAndTheWalkGoesOn) {
    // Permission bits do not stop root from reading, so the failures expected below would not
    // occur.
    if (geteuid() == 0) GTEST_SKIP() << "root reads every file: skipped";
    TempDir dir;
    dir.file("a-locked-file-with-a-long-name.mod", mod("a"));
    dir.file("b-locked-file-with-a-long-name.mod", mod("b"));
    dir.file("c.mod", mod("c"));
    chmod((dir.path() + "/a-locked-file-with-a-long-name.mod").c_str(), 0);
    chmod((dir.path() + "/b-locked-file-with-a-long-name.mod").c_str(), 0);
    ProcessResult r = run_sondrix({"-c", "*.mod"}, dir.path());
    EXPECT_EQ(reported_names(r.out), (Names{"c.mod"}));
    // The first match is cut to 25 characters, later ones are not.
    EXPECT_EQ(
        r.err,
        banner +
            std::string("\nError opening a-locked-file-with-a-long : Permission denied"
                        "\nError opening b-locked-file-with-a-long-name.mod : Permission denied"));
}

// The slash stays on the folder part, so a file name can be appended directly. A pattern without a
// slash gives an empty string, not "./".
TEST(Enumerate, DirectoryPart) {
    EXPECT_EQ(directory_part("songs/a*.mod"), "songs/");
    EXPECT_EQ(directory_part("/x/y/z"), "/x/y/");
    EXPECT_EQ(directory_part("plain.mod"), "");
    EXPECT_EQ(directory_part("dir/"), "dir/");
}

// For a terminal, passthrough turns ESC, 9B, 07 and 01 into question marks but keeps tab, line
// break and C4. With the last argument false the bytes stay as they are. As UTF-8 the same control
// bytes become the glyphs of the DOS character set, so they can no longer steer the terminal.
TEST(ConsoleOutput, ControlBytesNeverReachATerminal) {
    std::string bytes = "a\x1B[31m\x9B\x07\tb\n\xC4\x01";
    EXPECT_EQ(convert_for_output(bytes, Charset::passthrough, true), "a?[31m??\tb\n\xC4?");
    EXPECT_EQ(convert_for_output(bytes, Charset::passthrough, false), bytes);
    EXPECT_EQ(convert_for_output(bytes, Charset::utf8, true),
              "a\u2190[31m\u00A2\u2022\tb\n\u2500\u263A");
}

} // namespace
} // namespace sondrix::test

namespace sondrix::test {
namespace {

// Collects output in memory. It reports that it is no terminal, so `run` sees the same situation
// as with redirected output.
struct CapturedStream : OutputStream {
    std::string text;
    void write(std::string_view bytes) override { text += bytes; }
    bool is_terminal() const override { return false; }
    bool flush() override { return true; }
};

// Files that exist but fail to open, each with its own reason.
struct FailingFiles : FileSystem {
    // The result is always an empty file, and the reason depends on the path. Codes 5, 4 and 2
    // lead to fixed texts in the message, while code 0 comes with a text of its own that is
    // printed as it stands.
    OpenedFile open_read(const std::string& path, OpenError& error, Removal) override {
        if (path == "eacces-file-with-a-long-name") error = {5, {}};
        if (path == "emfile") error = {4, {}};
        if (path == "gone") error = {2, {}};
        if (path == "eio") error = {0, "Input/output error"};
        return {};
    }
    // Every name passes as a regular file, so it gets as far as the open that fails.
    EntryType entry_type(const std::string&) override { return EntryType::regular; }
    // Folders that cannot be read, or are not there.
    bool list_directory(const std::string& dir, std::vector<DirectoryEntry>&,
                        OpenError& error) override {
        // The folder is compared with its trailing slash, in the form `directory_part` returns.
        // Any other folder counts as missing.
        error = {dir == "locked/" ? open_error_denied : open_error_missing, {}};
        return false;
    }
    std::optional<FolderIdentity> folder_identity(const std::string&) override {
        return std::nullopt;
    }
    bool matches(const std::string&, const std::string&) override { return false; }
};

// Runs the program in-process, as some of these failures are hard to bring about on a real disk.
// The first name is cut to 25 characters, and shorter ones are padded so the colons line up.
TEST(Enumerate, OpenFailuresByReason) {
    CapturedStream out, err;
    FailingFiles fs;
    RunServices io{out, err, fs, nullptr};
    const char* argv[] = {"sondrix", "-c", "eacces-file-with-a-long-name", "emfile", "gone", "eio"};
    // Files that fail to open do not change the exit code; each is reported and the next argument
    // is tried.
    EXPECT_EQ(run(6, argv, io), 0);
    EXPECT_EQ(err.text,
              banner + std::string("\nError opening eacces-file-with-a-long-n : Permission denied"
                                   "\nError opening emfile       : Too many open files"
                                   "\nError opening gone         : No such file or directory"
                                   "\nError opening eio          : Input/output error"));
}

// A folder that denies access is named with its reason, while a missing one is treated like a
// pattern without matches and shown in full.
TEST(Enumerate, UnreadableFolderIsNotAMissingOne) {
    CapturedStream out, err;
    FailingFiles fs;
    RunServices io{out, err, fs, nullptr};
    const char* argv[] = {"sondrix", "-c", "locked/*.mod", "absent/*.mod"};
    EXPECT_EQ(run(4, argv, io), 0);
    EXPECT_EQ(err.text, banner + std::string("\nError opening locked/      : Permission denied"
                                             "\nFile not found absent/*.mod"));
}

} // namespace
} // namespace sondrix::test
