// The files of examples/ (written by tools/make_examples) are what `make run`
// shows: one file per format kind, each read in full by its handler. This
// keeps them from rotting when a handler or the generator changes.
#include <dirent.h>

#include <map>
#include <set>
#include <string>
#include <vector>

#include "formats/descriptor.h"
#include "tests/test_support.h"

namespace sondrix::test {
namespace {

struct Example {
    std::string file;
    std::unique_ptr<Examined> examined;
};

std::vector<std::string> example_files() {
    std::string dir = std::string(SONDRIX_SOURCE_DIR) + "/examples";
    std::vector<std::string> files;
    if (DIR* d = opendir(dir.c_str())) {
        while (dirent* entry = readdir(d))
            if (entry->d_name[0] != '.') files.push_back(entry->d_name);
        closedir(d);
    }
    return files;
}

std::map<int, Example> examples_by_kind() {
    std::map<int, Example> by_kind;
    for (const std::string& file : example_files()) {
        auto bytes = read_file(std::string(SONDRIX_SOURCE_DIR) + "/examples/" + file);
        auto examined = examine_bytes(bytes, file.c_str());
        int kind = examined->kind;
        EXPECT_EQ(by_kind.count(kind), 0u) << file << " repeats kind " << kind;
        by_kind[kind] = Example{file, std::move(examined)};
    }
    return by_kind;
}

// Formats whose files hold no song name.
const std::set<int> without_song_name = {22 /* Oktalyzer */, 27 /* RIFF WAVE */};
// Formats that carry a song message; every example of them has one.
const std::set<int> with_message = {5, 9, 12, 13, 15, 16, 17, 18, 19, 20, 24, 25};

TEST(Examples, OneFileOfEveryKindPlusPackedAndUnknown) {
    auto by_kind = examples_by_kind();
    for (int kind = 1; kind <= kind_count; ++kind)
        EXPECT_EQ(by_kind.count(kind), 1u)
            << "no example of kind " << kind << " (" << descriptor_of(kind).type_name << ")";
    EXPECT_EQ(by_kind.count(-1), 1u) << "no PowerPacker example";
    EXPECT_EQ(by_kind.count(0), 1u) << "no unrecognised example";
}

TEST(Examples, EveryModuleShowsItsNamesAndMessage) {
    for (const auto& [kind, example] : examples_by_kind()) {
        if (kind <= 0) continue;
        SCOPED_TRACE(example.file);
        const Examined& e = *example.examined;
        if (without_song_name.count(kind) == 0) {
            EXPECT_STRNE(e.info.song_name, "");
        }
        EXPECT_GE(e.info.name_row_count, 1);
        EXPECT_STRNE(e.info.name_list[0].left, "");
        EXPECT_STRNE(e.info.song_length_text, "");
        EXPECT_NE(e.info.current_descriptor.channel_count, 0);
        if (with_message.count(kind) != 0) {
            EXPECT_NE(e.locator.offset, 0u);
            ASSERT_FALSE(e.message.empty());
            EXPECT_NE(e.message[0], "");
        }
    }
}

} // namespace
} // namespace sondrix::test
