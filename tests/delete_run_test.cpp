// A run whose viewer's user confirmed Delete: the file goes once it is
// closed, a failed removal becomes a message line, nothing else is removed.
#include <gtest/gtest.h>

#include <set>
#include <sys/stat.h>

#include "driver/examine.h"
#include "driver/run.h"
#include "platform/posix_files.h"
#include "tests/process.h"
#include "tests/test_support.h"

namespace sondrix::test {
namespace {

struct Capture final : OutputStream {
    std::string text;
    void write(std::string_view bytes) override { text += bytes; }
    bool is_terminal() const override { return true; }
    bool flush() override { return true; }
};

// The real files, with a count of those open and a removal that can fail.
struct WatchedFiles final : FileSystem {
    PosixFileSystem real;
    int open_now = 0;
    int open_at_removal = 0; // files open at any removal
    std::string refuse;      // a path whose removal fails
    std::vector<std::string> removed;

    struct Watched final : ByteSource {
        std::unique_ptr<ByteSource> inner;
        int& count;
        Watched(std::unique_ptr<ByteSource> s, int& c) : inner(std::move(s)), count(c) { ++count; }
        ~Watched() override { --count; }
        uint64_t size() const override { return inner->size(); }
        size_t read_at(uint64_t offset, void* dst, size_t n) override {
            return inner->read_at(offset, dst, n);
        }
    };
    std::unique_ptr<ByteSource> open_read(const std::string& path, OpenError& error) override {
        auto source = real.open_read(path, error);
        if (!source) return nullptr;
        return std::make_unique<Watched>(std::move(source), open_now);
    }
    EntryType entry_type(const std::string& path) override { return real.entry_type(path); }
    bool list_directory(const std::string& dir, std::vector<DirectoryEntry>& entries,
                        std::string& reason) override {
        return real.list_directory(dir, entries, reason);
    }
    std::optional<FolderIdentity> folder_identity(const std::string& dir) override {
        return real.folder_identity(dir);
    }
    bool matches(const std::string& pattern, const std::string& name) override {
        return real.matches(pattern, name);
    }
    std::string remove_file(const std::string& path) override {
        open_at_removal = std::max(open_at_removal, open_now);
        if (path == refuse) return "Permission denied";
        removed.push_back(path);
        return real.remove_file(path);
    }
};

struct MarkingViewer final : FileViewer {
    std::set<std::string> mark;
    ViewerOutcome show(Reader&, Kind, MessageLocator&, ModuleInfo& info) override {
        return ViewerOutcome{examined_next, mark.count(info.file_name) != 0};
    }
};

struct FakeScreen final : Screen {
    MarkingViewer v;
    std::vector<std::string> lines;
    int video_mode() override { return 3; }
    bool has_ega_vga() override { return true; }
    bool save_screen() override { return true; }
    void add_message_line(std::string_view text) override { lines.emplace_back(text); }
    FileViewer& viewer() override { return v; }
    void end_of_run() override {}
    void shut_down() override {}
};

bool exists(const std::string& path) {
    struct stat st;
    return ::stat(path.c_str(), &st) == 0;
}

TEST(DeleteRun, MarkedFilesGoAfterClosingAndFailuresAreReported) {
    TempDir dir;
    Bytes mod(1084);
    mod.text(1080, "M.K.");
    for (const char* name : {"a.mod", "b.mod", "c.mod"}) dir.file(name, mod.data);
    Capture out, err;
    WatchedFiles fs;
    fs.refuse = dir.path() + "/c.mod";
    FakeScreen screen;
    screen.v.mark = {"b.mod", "c.mod"};
    RunServices io{out, err, fs, &screen};
    const std::string pattern = dir.path() + "/*.mod";
    const char* argv[] = {"sondrix", pattern.c_str()};
    EXPECT_EQ(run(2, argv, io), 0);

    EXPECT_EQ(fs.removed, std::vector<std::string>{dir.path() + "/b.mod"});
    EXPECT_EQ(fs.open_at_removal, 0);
    EXPECT_TRUE(exists(dir.path() + "/a.mod"));
    EXPECT_FALSE(exists(dir.path() + "/b.mod"));
    EXPECT_TRUE(exists(dir.path() + "/c.mod"));
    EXPECT_EQ(screen.lines,
              std::vector<std::string>{"Error deleting c.mod        : Permission denied"});
}

} // namespace
} // namespace sondrix::test
