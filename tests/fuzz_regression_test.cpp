// Inputs that once made a fuzz target fail, committed in tests/fixtures/fuzz/
// as they are found (none has been so far).
// Each is examined as a console run would; under the sanitizer build a
// return of the old fault fails here.
#include <dirent.h>

#include <algorithm>
#include <string>
#include <vector>

#include "tests/test_support.h"

namespace sondrix::test {
namespace {

std::vector<std::string> fixture_paths() {
    std::string dir = std::string(SONDRIX_SOURCE_DIR) + "/tests/fixtures/fuzz";
    std::vector<std::string> paths;
    if (DIR* d = ::opendir(dir.c_str())) {
        while (dirent* e = ::readdir(d))
            if (e->d_name[0] != '.') paths.push_back(dir + "/" + e->d_name);
        ::closedir(d);
    }
    std::sort(paths.begin(), paths.end());
    return paths;
}

TEST(FuzzRegression, EveryKeptInputIsExaminedWithinBounds) {
    std::vector<std::string> paths = fixture_paths();
    if (paths.empty())
        GTEST_SKIP() << "none kept: no fuzz run has failed yet (a failing input goes in "
                        "tests/fixtures/fuzz/)";
    for (const std::string& path : paths) {
        SCOPED_TRACE(path);
        auto e = examine_bytes(read_file(path), "fuzz.mod");
        EXPECT_LE(e->info.name_row_count, name_list_rows);
        EXPECT_LE(e->message.size(), size_t(max_message_lines));
        if (e->kind) {
            EXPECT_FALSE(e->report.empty());
        }
    }
}

} // namespace
} // namespace sondrix::test
