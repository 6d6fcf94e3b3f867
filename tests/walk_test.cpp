// The recursive walk on a real folder tree: the order, hidden names, links
// to folders left alone or followed, loops and unreadable folders.
#include <gtest/gtest.h>

#include <climits>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include "driver/enumerate.h"
#include "platform/posix_files.h"
#include "tests/process.h"
#include "tests/tmux_session.h"

namespace sondrix::test {
namespace {

struct Walked {
    std::vector<std::string> paths; // relative to the tree
    std::vector<std::string> notices;
};

Walked walk(const std::string& root, const std::string& pattern, WalkRules rules) {
    PosixFileSystem fs;
    FileSearch search(fs, rules);
    Walked w;
    auto take = [&](MatchResult m) {
        for (std::string& n : search.take_notices())
            w.notices.push_back(n.replace(n.find(root), root.size(), "T"));
        if (m != match_none) w.paths.push_back(search.path().substr(root.size() + 1));
        return m;
    };
    for (MatchResult m = take(search.find_first(pattern)); m != match_none;)
        m = take(search.find_next());
    return w;
}

// T/ a.mod b.mod .hidden.mod file-link.mod -> a.mod
//    m/ c.mod .dot/x.mod sub/ d.mod
//    link-to-m -> m      loop/ back -> ..      z/ (empty)
struct Tree {
    TempDir dir;
    std::string t;
    Tree() : t(dir.path()) {
        for (const char* d : {"/m", "/m/sub", "/m/.dot", "/loop", "/z"})
            mkdir((t + d).c_str(), 0755);
        for (const char* f :
             {"a.mod", "b.mod", ".hidden.mod", "m/c.mod", "m/.dot/x.mod", "m/sub/d.mod"})
            dir.file(f, {'x'});
        EXPECT_EQ(symlink("a.mod", (t + "/file-link.mod").c_str()), 0);
        EXPECT_EQ(symlink("m", (t + "/link-to-m").c_str()), 0);
        EXPECT_EQ(symlink("..", (t + "/loop/back").c_str()), 0);
    }
};

using Paths = std::vector<std::string>;

TEST(Walk, FilesFirstThenFoldersInByteOrder) {
    Tree tree;
    Walked w = walk(tree.t, tree.t, {.recursive = true});
    EXPECT_EQ(w.paths, (Paths{"a.mod", "b.mod", "file-link.mod", "m/c.mod", "m/sub/d.mod"}));
    EXPECT_TRUE(w.notices.empty());

    // A pattern's matching folders are walked; a trailing slash is the folder.
    EXPECT_EQ(walk(tree.t, tree.t + "/[lm]*", {.recursive = true}).paths,
              (Paths{"m/c.mod", "m/sub/d.mod"}));
    EXPECT_EQ(walk(tree.t, tree.t + "/m/", {.recursive = true}).paths,
              (Paths{"m/c.mod", "m/sub/d.mod"}));
    // Without the rule folders match nothing, as they always have.
    EXPECT_TRUE(walk(tree.t, tree.t, {}).paths.empty());
    EXPECT_EQ(walk(tree.t, tree.t + "/*", {}).paths, (Paths{"a.mod", "b.mod", "file-link.mod"}));
}

TEST(Walk, FollowedLinksWalkEachFolderOnceAndReportTheRest) {
    Tree tree;
    Walked w = walk(tree.t, tree.t, {.recursive = true, .follow_links = true});
    EXPECT_EQ(w.paths,
              (Paths{"a.mod", "b.mod", "file-link.mod", "link-to-m/c.mod", "link-to-m/sub/d.mod"}));
    EXPECT_EQ(w.notices,
              (Paths{"Folder T/loop/back : walked already", "Folder T/m : walked already"}));
}

TEST(Walk, UnreadableFoldersAreNoticesAndTheWalkGoesOn) {
    if (geteuid() == 0) GTEST_SKIP() << "root reads every folder: skipped";
    Tree tree;
    mkdir((tree.t + "/locked").c_str(), 0755);
    tree.dir.file("locked/e.mod", {'x'});
    chmod((tree.t + "/locked").c_str(), 0);
    Walked w = walk(tree.t, tree.t, {.recursive = true});
    chmod((tree.t + "/locked").c_str(), 0755);
    EXPECT_EQ(w.paths, (Paths{"a.mod", "b.mod", "file-link.mod", "m/c.mod", "m/sub/d.mod"}));
    EXPECT_EQ(w.notices, (Paths{"Error reading folder T/locked : Permission denied"}));
}

// A chain of folders deeper than a process may hold open and longer than
// a path may be, made from each folder to the next; a file in every tenth.
struct DeepChain {
    static constexpr int levels = 1500;
    static constexpr int files = levels / 10;
    TempDir dir;
    DeepChain() {
        int at = ::open(dir.path().c_str(), O_RDONLY | O_DIRECTORY);
        for (int level = 0; level < levels; ++level) {
            if (level % 10 == 9) {
                int file = ::openat(at, "found.mod", O_WRONLY | O_CREAT, 0644);
                EXPECT_GE(file, 0);
                ::close(file);
            }
            if (level == levels - 1) break;
            EXPECT_EQ(::mkdirat(at, "folder", 0755), 0);
            int next = ::openat(at, "folder", O_RDONLY | O_DIRECTORY);
            ::close(at);
            at = next;
        }
        ::close(at);
    }
    ~DeepChain() { std::system(("rm -rf " + shell_quoted(dir.path())).c_str()); }
};

TEST(Walk, AnyDepthOnAFewDescriptorsAndPastTheLongestPath) {
    DeepChain chain;
    struct rlimit before;
    ASSERT_EQ(getrlimit(RLIMIT_NOFILE, &before), 0);
    struct rlimit few = before;
    few.rlim_cur = 32;
    ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &few), 0);
    Walked w = walk(chain.dir.path(), chain.dir.path(), {.recursive = true});
    setrlimit(RLIMIT_NOFILE, &before);
    EXPECT_TRUE(w.notices.empty()) << w.notices.front().substr(0, 200);
    ASSERT_EQ(w.paths.size(), size_t{DeepChain::files});
    std::string tenth;
    for (int level = 0; level < 9; ++level) tenth += "folder/";
    EXPECT_EQ(w.paths[0], tenth + "found.mod");
    EXPECT_GT(w.paths.back().size(), size_t{PATH_MAX});

    // The program too, on many threads, with its descriptors as few.
    for (const char* jobs : {"-j1", "-j4"}) {
        std::string run = "ulimit -n 32 && cd " + shell_quoted(chain.dir.path()) + " && " +
                          shell_quoted(SONDRIX_BINARY) + " --list " + jobs + " -r . 2>&1";
        ProcessResult r = run_program("/bin/bash", {"-c", run});
        EXPECT_EQ(r.exit_code, 0);
        EXPECT_EQ(std::count(r.out.begin(), r.out.end(), '\n'), DeepChain::files)
            << r.out.substr(0, 300);
        EXPECT_EQ(r.out.find("Error"), std::string::npos) << r.out.substr(0, 300);
    }
}

} // namespace
} // namespace sondrix::test
