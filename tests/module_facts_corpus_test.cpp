// The module facts of the corpus files against libopenmpt, used here only
// as a reference: the tracker it names, and (with the song walk) the number
// of songs it finds.
#include <libopenmpt/libopenmpt.hpp>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <sstream>

#include "tests/song_fixtures.h"

namespace sondrix::test {
namespace {

struct Reference {
    std::string tracker; // "" where it names none
    int subsongs = 0;
    int patterns = 0;
    int orders = 0;
};

std::optional<Reference> reference_of(const std::vector<uint8_t>& bytes) {
    try {
        std::ostringstream log;
        openmpt::module module(bytes, log, {{"load.skip_samples", "1"}});
        Reference r{module.get_metadata("tracker"), module.get_num_subsongs(),
                    module.get_num_patterns(), module.get_num_orders()};
        if (r.tracker == "Unknown") r.tracker.clear();
        return r;
    } catch (const openmpt::exception&) {
        return std::nullopt;
    }
}

struct Ours {
    Kind kind;
    ModuleFacts facts;
};

// The facts as --json gives them; with the walk as with -t.
std::optional<Ours> facts_of(const std::vector<uint8_t>& bytes, bool walk = false) {
    OpenFile file(std::make_unique<MemorySource>(bytes));
    auto info = std::make_unique<ModuleInfo>();
    info->facts_wanted = true;
    MessageLocator locator;
    Identification found = identify_file(file, *info, locator);
    if (!found.kind || *found.kind == Kind::mpeg_audio || *found.kind == Kind::riff_wave)
        return std::nullopt;
    if (walk) find_playing_time(*found.kind, file.stream, *info, &info->facts);
    return Ours{*found.kind, info->facts};
}

// The program's name: the words before the first that holds a digit.
std::string program_of(const std::string& tracker) {
    std::istringstream words(tracker);
    std::string word, program;
    while (words >> word && std::none_of(word.begin(), word.end(), ::isdigit)) {
        if (!program.empty()) program += ' ';
        for (char c : word) program += static_cast<char>(std::tolower(c));
    }
    return program;
}

// Every file of both corpora but their lists.
std::vector<std::string> corpus_files(const std::string& dir) {
    std::vector<std::string> files;
    for (const std::string& root : {dir, dir + "2"}) {
        if (!std::filesystem::is_directory(root)) continue;
        for (const auto& entry : std::filesystem::recursive_directory_iterator(root)) {
            std::string ext = entry.path().extension().string();
            if (entry.is_regular_file() && ext != ".tsv" && ext != ".md" && ext != ".jsonl" &&
                ext != ".txt")
                files.push_back(entry.path().string());
        }
    }
    std::sort(files.begin(), files.end());
    return files;
}

TEST(ModuleFactsCorpus, TrackerAgreesWithReference) {
    SONDRIX_REQUIRE_CORPUS(dir);
    int compared = 0, same = 0, same_program = 0, named = 0;
    for (const std::string& path : corpus_files(dir)) {
        std::vector<uint8_t> bytes = read_file(path);
        std::optional<Ours> ours = facts_of(bytes);
        if (!ours) continue;
        std::optional<Reference> reference = reference_of(bytes);
        if (!reference) continue;
        ++compared;
        const std::string& tracker = ours->facts.tracker;
        if (!tracker.empty()) ++named;
        if (tracker == reference->tracker) ++same;
        if (program_of(tracker) == program_of(reference->tracker))
            ++same_program;
        else
            std::printf("  differs: %s: \"%s\", reference \"%s\"\n", path.c_str(), tracker.c_str(),
                        reference->tracker.c_str());
    }
    std::printf("tracker: %d modules compared, %d named; the same text %d (%.1f %%), the same "
                "program %d (%.1f %%)\n",
                compared, named, same, 100.0 * same / std::max(compared, 1), same_program,
                100.0 * same_program / std::max(compared, 1));
    ASSERT_GT(compared, 0);
    EXPECT_GE(100.0 * same_program / compared, 90.0);
}

// The songs of the kinds with a pattern walk. The reference also counts
// songs that only jump into another's orders, and a cut file's.
TEST(ModuleFactsCorpus, SubsongCountAgreesWithReference) {
    SONDRIX_REQUIRE_CORPUS(dir);
    int compared = 0, same = 0, several = 0;
    for (const std::string& path : corpus_files(dir)) {
        std::vector<uint8_t> bytes = read_file(path);
        std::optional<Ours> ours = facts_of(bytes, true);
        if (!ours || ours->facts.subsongs.empty()) continue;
        std::optional<Reference> reference = reference_of(bytes);
        if (!reference) continue;
        ++compared;
        int count = static_cast<int>(ours->facts.subsongs.size());
        if (count > 1) ++several;
        if (count == reference->subsongs)
            ++same;
        else
            std::printf("  differs: %s: %d songs, reference %d\n", path.c_str(), count,
                        reference->subsongs);
    }
    std::printf("subsongs: %d walked modules compared, %d with several songs; the same count %d "
                "(%.1f %%)\n",
                compared, several, same, 100.0 * same / std::max(compared, 1));
    ASSERT_GT(compared, 0);
    EXPECT_GE(100.0 * same / compared, 90.0);
}

// The patterns stored and the orders: the reference counts orders behind
// an end marker too, where ours end, and reads some of the files that the
// classic tests take for Soundtracker modules as modules of 31 samples.
TEST(ModuleFactsCorpus, CountsAgreeWithReference) {
    SONDRIX_REQUIRE_CORPUS(dir);
    int compared = 0, patterns = 0, orders = 0;
    for (const std::string& path : corpus_files(dir)) {
        std::vector<uint8_t> bytes = read_file(path);
        std::optional<Ours> ours = facts_of(bytes);
        if (!ours || !ours->facts.patterns || !ours->facts.orders) continue;
        std::optional<Reference> reference = reference_of(bytes);
        if (!reference) continue;
        ++compared;
        if (*ours->facts.patterns == reference->patterns) ++patterns;
        if (*ours->facts.orders == reference->orders) ++orders;
    }
    std::printf("counts: %d modules compared; the same patterns %d (%.1f %%), orders %d (%.1f "
                "%%)\n",
                compared, patterns, 100.0 * patterns / std::max(compared, 1), orders,
                100.0 * orders / std::max(compared, 1));
    ASSERT_GT(compared, 0);
    EXPECT_GE(100.0 * patterns / compared, 90.0);
    EXPECT_GE(100.0 * orders / compared, 90.0);
}

} // namespace
} // namespace sondrix::test
