// The recursive walk on a real folder tree: the order, hidden names, links
// to folders left alone or followed, loops and unreadable folders.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include "driver/enumerate.h"
#include "platform/posix_files.h"
#include "tests/process.h"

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

} // namespace
} // namespace sondrix::test
