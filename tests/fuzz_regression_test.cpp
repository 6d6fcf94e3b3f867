// Inputs that once made a fuzz target fail, committed in tests/fixtures/fuzz/
// as they are found. Each is examined as a console run would, and timed
// with its songs as the catalogue forms time it; under the sanitizer build
// a return of the old fault fails here.
#include <dirent.h>

#include <algorithm>
#include <string>
#include <vector>

#include "driver/examine.h"
#include "formats/playing_time.h"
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
            auto info = std::make_unique<ModuleInfo>();
            info->facts_wanted = true;
            OpenFile file(std::make_unique<MemorySource>(read_file(path)));
            MessageLocator locator;
            ASSERT_EQ(identify_file(file, *info, locator).kind, e->kind);
            find_playing_time(*e->kind, file.stream, *info, &info->facts);
            // Each song after the first starts at an order of its own.
            const std::vector<Subsong>& songs = info->facts.subsongs;
            for (size_t i = 2; i < songs.size(); ++i)
                EXPECT_LT(songs[i - 1].first_order, songs[i].first_order);
        }
    }
}

} // namespace
} // namespace sondrix::test
