// The POSIX file system under hostile swaps: only regular files are
// opened, and a removal takes only the file that was opened.
#include <gtest/gtest.h>

#include <cstdio>
#include <fcntl.h>
#include <functional>
#include <latch>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

#include "platform/posix_files.h"
#include "tests/process.h"
#include "tests/test_support.h"

namespace sondrix::test {
namespace {

std::vector<uint8_t> small_mod() {
    Bytes b(1084);
    b.text(0, "song").u8(950, 1).text(1080, "M.K.");
    return b.data;
}

bool exists(const std::string& path) {
    struct stat st;
    return ::lstat(path.c_str(), &st) == 0;
}

TEST(PosixFiles, OnlyRegularFilesAreOpenedAndTheyReadWhole) {
    TempDir dir;
    std::string song = dir.file("song.mod", small_mod());
    std::string fifo = dir.path() + "/fifo.mod";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    std::string device = dir.path() + "/device.mod";
    ASSERT_EQ(::symlink("/dev/zero", device.c_str()), 0);
    std::string folder = dir.path() + "/folder.mod";
    ASSERT_EQ(::mkdir(folder.c_str(), 0700), 0);

    PosixFileSystem fs;
    for (const std::string& path : {fifo, device, folder}) {
        OpenError error;
        EXPECT_EQ(fs.open_read(path, error, Removal::offered).source, nullptr) << path;
        EXPECT_TRUE(error.not_regular) << path;
    }
    OpenError error;
    OpenedFile file = fs.open_read(song, error, Removal::offered);
    ASSERT_NE(file.source, nullptr);
    // Opened non-blocking, which a regular file's reads do not heed.
    std::vector<uint8_t> got(small_mod().size());
    EXPECT_EQ(file.source->read_at(0, got.data(), got.size()), got.size());
    EXPECT_EQ(got, small_mod());
}

TEST(PosixFiles, RemovalTakesOnlyTheFileThatWasOpened) {
    TempDir dir;
    std::string shown = dir.file("shown.mod", small_mod());
    std::string other = dir.file("other.mod", small_mod());
    const std::string link = dir.path() + "/link.mod";
    struct Case {
        const char* what;
        std::string opened;
        std::function<void()> meanwhile;
        std::string reason;
        std::string gone, kept;
    } cases[] = {
        {"a link that still leads to the file goes, not the file", link, [] {}, "", link, shown},
        {"a link turned to another file stays", link,
         [&] {
             std::remove(link.c_str());
             ASSERT_EQ(::symlink(other.c_str(), link.c_str()), 0);
         },
         "file changed since it was shown", "", other},
        {"a name given to another file stays", shown,
         [&] { ASSERT_EQ(std::rename(other.c_str(), shown.c_str()), 0); },
         "file changed since it was shown", "", shown},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (!exists(other)) dir.file("other.mod", small_mod());
        if (!exists(shown)) dir.file("shown.mod", small_mod());
        std::remove(link.c_str());
        ASSERT_EQ(::symlink(shown.c_str(), link.c_str()), 0);
        PosixFileSystem fs;
        OpenError error;
        OpenedFile opened = fs.open_read(c.opened, error, Removal::offered);
        ASSERT_NE(opened.source, nullptr);
        opened.source.reset();
        c.meanwhile();
        EXPECT_EQ(opened.removal->remove(), c.reason);
        if (!c.gone.empty()) {
            EXPECT_FALSE(exists(c.gone));
        }
        EXPECT_TRUE(exists(c.kept));
    }
}

// The walk lists one folder after another while the workers still open
// the files of the earlier ones, from the folder that was listed, whether
// a worker shares the walk's descriptors or has its own.
TEST(PosixFiles, FilesOpenFromTheirListedFolderOnAnyThread) {
    TempDir dir;
    ASSERT_EQ(::mkdir((dir.path() + "/a").c_str(), 0700), 0);
    ASSERT_EQ(::mkdir((dir.path() + "/b").c_str(), 0700), 0);
    dir.file("a/song.mod", small_mod());
    PosixFileSystem fs;
    // Half the workers take descriptors of their own before the walk opens
    // its folders, so that those are in the walk's table alone.
    const size_t workers = 8;
    std::latch own_taken(workers), listed(1);
    std::shared_ptr<const KeptFolder> a;
    const std::string path = dir.path() + "/a/song.mod";
    std::vector<uint64_t> sizes(workers), given_sizes(workers);
    std::vector<std::thread> threads;
    for (size_t i = 0; i < workers; ++i) {
        threads.emplace_back([&, i] {
            if (i % 2 == 1) fs.use_own_descriptors();
            own_taken.count_down();
            listed.wait();
            for (int again = 0; again < 2; ++again) {
                OpenError e;
                OpenedFile f = fs.open_in(a, path, e, Removal::not_offered);
                sizes[i] = f.source ? f.source->size() : 0;
            }
            OpenError e;
            OpenedFile named = fs.open_read(path, e, Removal::not_offered);
            given_sizes[i] = named.source ? named.source->size() : 0;
        });
    }
    own_taken.wait();
    std::vector<DirectoryEntry> entries;
    OpenError error;
    ASSERT_TRUE(fs.list_directory(dir.path() + "/a/", entries, error));
    a = fs.listed_folder();
    ASSERT_TRUE(fs.list_directory(dir.path() + "/b/", entries, error));
    // The folder listed moves away and another takes its name.
    ASSERT_EQ(std::rename((dir.path() + "/a").c_str(), (dir.path() + "/moved").c_str()), 0);
    ASSERT_EQ(::mkdir((dir.path() + "/a").c_str(), 0700), 0);
    dir.file("a/song.mod", {'x'});
    listed.count_down();
    for (std::thread& t : threads) t.join();
    for (uint64_t size : sizes) EXPECT_EQ(size, small_mod().size());
    // A name given is opened by its path.
    for (uint64_t size : given_sizes) EXPECT_EQ(size, 1u);
}

} // namespace
} // namespace sondrix::test
