// A run whose viewer's user confirmed Delete: the file goes once it is
// closed, a failed removal becomes a message line, nothing else is removed;
// and the per-file sequence that decides it.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include "driver/examine.h"
#include "driver/full_screen.h"
#include "driver/run.h"
#include "formats/module_info.h"
#include "platform/posix_files.h"
#include "platform/terminal_font.h"
#include "screen/keys.h"
#include "tests/process.h"
#include "tests/scripted_device.h"
#include "tests/test_support.h"

namespace sondrix::test {
namespace {

// Reports itself as a terminal although the bytes only collect in text, so run() sees a terminal
// on both of its streams.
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

    // Counts as open for exactly as long as it lives: destroying the source is what closes the
    // file here. The count is a reference into WatchedFiles, which must outlive its sources.
    struct Watched final : ByteSource {
        std::unique_ptr<ByteSource> inner;
        int& count;
        Watched(std::unique_ptr<ByteSource> s, int& c) : inner(std::move(s)), count(c) { ++count; }
        ~Watched() override { --count; }
        uint64_t size() const override { return inner->size(); }
        size_t read_outside_window(uint64_t offset, void* dst, size_t n) override {
            return inner->read_at(offset, dst, n);
        }
    };
    struct WatchedRemoval final : FileRemoval {
        WatchedFiles& files;
        std::string path;
        std::unique_ptr<FileRemoval> inner;
        WatchedRemoval(WatchedFiles& f, std::string p, std::unique_ptr<FileRemoval> r)
            : files(f), path(std::move(p)), inner(std::move(r)) {}
        std::string remove() override {
            // Keeps the highest count seen, so one removal with a file still open shows up even
            // when later ones happen with none. It is taken before the refusal, so refused
            // removals are checked too.
            files.open_at_removal = std::max(files.open_at_removal, files.open_now);
            // A non-empty string is the reason of a failure. Returning here leaves the file on
            // disk and out of removed, which lists only the paths handed on to the real removal.
            if (path == files.refuse) return "Permission denied";
            files.removed.push_back(path);
            return inner->remove();
        }
    };
    OpenedFile open_read(const std::string& path, OpenError& error, Removal removal) override {
        OpenedFile file = real.open_read(path, error, removal);
        // A failed open goes back unwrapped, with the error that the real file system set, and
        // never enters the count.
        if (!file.source) return file;
        return {std::make_unique<Watched>(std::move(file.source), open_now),
                std::make_unique<WatchedRemoval>(*this, path, std::move(file.removal))};
    }
    EntryType entry_type(const std::string& path) override { return real.entry_type(path); }
    bool list_directory(const std::string& dir, std::vector<DirectoryEntry>& entries,
                        OpenError& error) override {
        return real.list_directory(dir, entries, error);
    }
    std::optional<FolderIdentity> folder_identity(const std::string& dir) override {
        return real.folder_identity(dir);
    }
    bool matches(const std::string& pattern, const std::string& name) override {
        return real.matches(pattern, name);
    }
};

// A terminal whose user presses the keys of a script.
struct ScriptedTerminal final : Terminal {
    ScriptedDevice d;
    // Message lines in the order they were added, for the test to compare.
    std::vector<std::string> lines;
    bool monochrome() const override { return false; }
    ScreenDevice& device() override { return d; }
    bool take_over() override { return true; }
    void add_message_line(std::string_view text) override { lines.emplace_back(text); }
    void give_back() override {}
    void draw_in_place(const std::vector<PanelText>&) override {}
};

// Any failure of stat counts as absent, not only a missing file.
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
    // Compared as a whole string with the path given to open_read(), so it has to be spelled as
    // run() joins directory and name.
    fs.refuse = dir.path() + "/c.mod";
    // a.mod left as it is; b.mod and c.mod: Delete, confirmed with Alt-D.
    ScriptedTerminal terminal;
    // One stream of keys serves all three files, so the script depends on their being shown in
    // name order: the first Esc leaves a.mod, the second leaves b.mod after its Delete.
    terminal.d.key(key::esc)
        .key(key::f8)
        .key(key::alt_d)
        .key(key::esc)
        .key(key::f8)
        .key(key::alt_d);
    Viewer viewer(terminal.d, banner);
    TerminalFont font;
    HostDisplay host(terminal.d, viewer, font);
    FullScreen screen{terminal, viewer, host};
    RunServices io{out, err, fs, &screen};
    // No shell expands the wildcard here; it reaches run() as written.
    const std::string pattern = dir.path() + "/*.mod";
    const char* argv[] = {"sondrix", pattern.c_str()};
    // A removal that fails does not change the exit code.
    EXPECT_EQ(run(2, argv, io), 0);

    EXPECT_EQ(fs.removed, std::vector<std::string>{dir.path() + "/b.mod"});
    // Zero means that each shown file's source was already destroyed when its removal was called,
    // for the refused c.mod as well.
    EXPECT_EQ(fs.open_at_removal, 0);
    EXPECT_TRUE(exists(dir.path() + "/a.mod"));
    EXPECT_FALSE(exists(dir.path() + "/b.mod"));
    EXPECT_TRUE(exists(dir.path() + "/c.mod"));
    // Exactly one line: removing b.mod adds none. The name is padded to 13 columns, 5 characters
    // and 8 blanks.
    EXPECT_EQ(terminal.lines,
              std::vector<std::string>{"Error deleting c.mod        : Permission denied"});
}

// The sequence alone: only a file of a kind is shown, and only a shown file
// whose Delete was confirmed is removed, and only when it can be removed on
// its own (an archive's member cannot).
TEST(FileSequence, ShownThenRemovedOnlyWhereThatMeansSomething) {
    // Gives the same confirming answer for whatever it is shown, even a file that cannot be
    // removed, so a removal that does not happen was held back by examine_file().
    struct ConfirmingShow final : FileShow {
        int shown = 0;
        ViewerAnswer show(OpenFile&, Kind, MessageLocator&, ModuleInfo&, Deletable) override {
            ++shown;
            return {ViewerResult::next, true};
        }
    };
    // Always fails, so that the reason can be followed into the outcome. The count lives outside
    // because the object itself is given away to examine_file().
    struct CountedRemoval final : FileRemoval {
        int& count;
        explicit CountedRemoval(int& c) : count(c) {}
        std::string remove() override {
            ++count;
            return "Read-only file system";
        }
    };
    Bytes mod(1084);
    mod.text(1080, "M.K.");
    Bytes packed(64);
    packed.text(0, "PP20");
    // removable decides whether the file comes with a removal object; shown and removal_tried are
    // what is expected of the sequence.
    const struct {
        const char* what;
        std::vector<uint8_t> bytes;
        bool removable;
        bool shown;
        bool removal_tried;
    } cases[] = {
        {"a module", mod.data, true, true, true},
        {"a member of an archive", mod.data, false, true, false},
        {"a file of no kind", std::vector<uint8_t>(64, 'x'), true, false, false},
        {"a packed module", packed.data, true, false, false},
    };
    for (const auto& c : cases) {
        ConfirmingShow show;
        int removals = 0;
        ModuleInfo info;
        // A null removal stands for a file that cannot be removed on its own. The archive member
        // is therefore shown like the plain module, but its confirmed Delete leads to no attempt.
        FileOutcome outcome =
            examine_file({std::make_unique<MemorySource>(c.bytes), "song.mod",
                          c.removable ? std::make_unique<CountedRemoval>(removals) : nullptr},
                         show, info);
        EXPECT_EQ(show.shown, c.shown ? 1 : 0) << c.what;
        EXPECT_EQ(removals, c.removal_tried ? 1 : 0) << c.what;
        // An outcome without a failure reads as the empty string, which is expected wherever no
        // removal was tried.
        EXPECT_EQ(outcome.removal_failure.value_or(""),
                  c.removal_tried ? "Read-only file system" : "")
            << c.what;
        // The name is recorded even for the files that are never shown.
        EXPECT_STREQ(info.file_name, "song.mod") << c.what;
    }
}

} // namespace
} // namespace sondrix::test
