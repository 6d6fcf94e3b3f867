// The playing times of the corpus modules against libopenmpt, a careful
// player used here only as a reference: within 1 second or 1 % (the larger)
// on at least 95 % of the Protracker, Scream Tracker 3, FastTracker 2 and
// Impulse Tracker files it can load.
#include <libopenmpt/libopenmpt.hpp>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>

#include "tests/song_fixtures.h"

namespace sondrix::test {
namespace {

std::optional<double> reference_seconds(const std::vector<uint8_t>& bytes) {
    try {
        openmpt::module module(bytes, std::clog, {{"load.skip_samples", "1"}});
        module.select_subsong(0);
        return module.get_duration_seconds();
    } catch (const openmpt::exception&) {
        return std::nullopt;
    }
}

struct Family {
    const char* name;
    std::vector<int> kinds;
};

TEST(PlayingTimeCorpus, AgreesWithReferencePlayer) {
    SONDRIX_REQUIRE_CORPUS(dir);
    const Family families[] = {
        {"Protracker family", {1, 2, 4, 7, 10}},
        {"Scream Tracker 3", {6}},
        {"FastTracker 2", {8}},
        {"Impulse Tracker", {17}},
    };
    int compared = 0;
    int agreed = 0;
    for (const Family& family : families) {
        int family_compared = 0;
        int family_agreed = 0;
        for (int kind : family.kinds) {
            for (const std::string& path : corpus_files_of_kind(dir, kind)) {
                std::vector<uint8_t> bytes = read_file(path);
                std::optional<double> reference = reference_seconds(bytes);
                if (!reference) continue;
                PlayingTime ours = time_of(bytes);
                ++family_compared;
                double allowed = std::max(1.0, *reference / 100);
                if (ours.available() && std::fabs(ours.seconds - *reference) <= allowed)
                    ++family_agreed;
                else
                    std::printf("  differs: %s: %.2f s, reference %.2f s%s%s\n", path.c_str(),
                                ours.seconds, *reference, ours.loops ? " (loops)" : "",
                                ours.incomplete ? " (incomplete)" : "");
            }
        }
        std::printf("%s: %d of %d within 1 s or 1 %%\n", family.name, family_agreed,
                    family_compared);
        compared += family_compared;
        agreed += family_agreed;
    }
    ASSERT_GT(compared, 0);
    double rate = 100.0 * agreed / compared;
    std::printf("agreement: %d of %d files, %.1f %%\n", agreed, compared, rate);
    EXPECT_GE(rate, 95.0);
}

} // namespace
} // namespace sondrix::test
