// The playing times of the corpus modules against libopenmpt, a careful
// player used here only as a reference: within 1 second or 1 % (the larger)
// on at least 95 % of the real Protracker, Scream Tracker 3, FastTracker 2
// and Impulse Tracker songs it can load (whole files, not the test suites'
// quirk files).
#include <libopenmpt/libopenmpt.hpp>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>

#include "tests/song_fixtures.h"

namespace sondrix::test {
namespace {

// The reference's time for what the walk timed: the whole song, or for a
// song that a stop effect ends (ProTracker's and FastTracker 2's F00, which
// the reference plays past) the moment the stop row begins.
std::optional<double> reference_seconds(const std::vector<uint8_t>& bytes,
                                        const PlayingTime& ours) {
    try {
        openmpt::module module(bytes, std::clog, {{"load.skip_samples", "1"}});
        module.select_subsong(0);
        if (ours.stopped_at)
            return module.set_position_order_row(static_cast<int32_t>(ours.stopped_at->order),
                                                 ours.stopped_at->row);
        return module.get_duration_seconds();
    } catch (const openmpt::exception&) {
        return std::nullopt;
    }
}

// The test suites' synthetic files: each isolates one replay quirk, often
// one where players disagree, and none is a song anyone wrote to be heard.
bool synthetic(const std::string& path) {
    std::string name = path.substr(path.rfind('/') + 1);
    for (const char* prefix : {"f_", "pattern_", "storlek_", "flt_am_", "test."})
        if (name.rfind(prefix, 0) == 0) return true;
    return false;
}

struct Family {
    const char* name;
    std::vector<Kind> kinds;
};

struct Tally {
    int compared = 0;
    int agreed = 0;
    int stopped = 0;  // compared at their stop row
    int left_out = 0; // quirk or cut files
};

Tally compare_with_reference(const std::string& dir, const std::vector<Family>& families) {
    Tally all;
    for (const Family& family : families) {
        Tally t;
        for (Kind kind : family.kinds) {
            for (const std::string& path : corpus_files_of_kind(dir, kind)) {
                std::vector<uint8_t> bytes = read_file(path);
                PlayingTime ours = time_of(bytes);
                // Cut files are timed as far as they go; a player fills
                // the rest with silence.
                if (synthetic(path) || ours.incomplete) {
                    ++t.left_out;
                    continue;
                }
                std::optional<double> reference = reference_seconds(bytes, ours);
                if (!reference) continue;
                ++t.compared;
                double seconds = ours.stopped_at ? ours.stopped_at->seconds : ours.seconds;
                double allowed = std::max(1.0, *reference / 100);
                if (ours.available() && std::fabs(seconds - *reference) <= allowed)
                    ++t.agreed;
                else
                    std::printf("  differs: %s: %.2f s, reference %.2f s%s%s\n", path.c_str(),
                                seconds, *reference, ours.loops ? " (loops)" : "",
                                ours.stopped_at ? " (at the stop row)" : "");
                if (ours.stopped_at) ++t.stopped;
            }
        }
        std::printf("%s: %d of %d within 1 s or 1 %%\n", family.name, t.agreed, t.compared);
        all.compared += t.compared;
        all.agreed += t.agreed;
        all.stopped += t.stopped;
        all.left_out += t.left_out;
    }
    std::printf("agreement: %d of %d files, %.1f %% (%d compared at their stop row; %d quirk "
                "or cut files left out)\n",
                all.agreed, all.compared, all.compared ? 100.0 * all.agreed / all.compared : 0.0,
                all.stopped, all.left_out);
    return all;
}

TEST(PlayingTimeCorpus, AgreesWithReferencePlayer) {
    SONDRIX_REQUIRE_CORPUS(dir);
    Tally t =
        compare_with_reference(dir, {
                                        {"Protracker family",
                                         {Kind::protracker, Kind::fasttracker_taketracker,
                                          Kind::soundtracker, Kind::startrekker, Kind::octalyser}},
                                        {"Scream Tracker 3", {Kind::scream_tracker_3}},
                                        {"FastTracker 2", {Kind::fasttracker_2}},
                                        {"Impulse Tracker", {Kind::impulse_tracker}},
                                    });
    ASSERT_GT(t.compared, 0);
    EXPECT_GE(100.0 * t.agreed / t.compared, 95.0);
}

// The other kinds that have a playing time. Their real songs are few, and
// MultiTracker's tempo test file, where the reference sets speed 6 with
// each tempo, is one of them: most must agree.
TEST(PlayingTimeCorpus, OtherKindsAgreeWithReferencePlayer) {
    SONDRIX_REQUIRE_CORPUS(dir);
    Tally t =
        compare_with_reference(dir, {
                                        {"MultiTracker", {Kind::multitracker}},
                                        {"Composer 669", {Kind::composer_669, Kind::extended_669}},
                                        {"Poly Tracker", {Kind::poly_tracker}},
                                        {"MED/OctaMED", {Kind::med}},
                                        {"Digitrakker", {Kind::digitrakker}},
                                        {"Farandole Composer", {Kind::farandole}},
                                        {"Ultra Tracker", {Kind::ultra_tracker}},
                                        {"Oktalyzer", {Kind::oktalyzer}},
                                    });
    ASSERT_GT(t.compared, 0);
    EXPECT_GE(100.0 * t.agreed / t.compared, 75.0);
}

// Every corpus file of a kind whose record has a song decoder gets a
// time, and the walk ends.
TEST(PlayingTimeCorpus, EveryFileOfAKindWithADecoderIsTimed) {
    SONDRIX_REQUIRE_CORPUS(dir);
    for (Kind kind : all_kinds()) {
        if (format_of(kind).decode_song == no_song_decoder) continue;
        for (const std::string& path : corpus_files_of_kind(dir, kind)) {
            SCOPED_TRACE(path);
            std::vector<uint8_t> bytes = read_file(path);
            // "MMDC": MED blocks packed by a cruncher, not read here.
            bool packed_med = kind == Kind::med && bytes.size() > 3 && bytes[3] == 'C';
            EXPECT_TRUE(time_of(bytes).available() || packed_med);
        }
    }
}

// Real songs whose rows all play at one speed and tempo, timed by hand
// from their headers: rows * speed * 2.5 / tempo.
TEST(PlayingTimeCorpus, SpotChecksWorkedOutByHand) {
    SONDRIX_REQUIRE_CORPUS(dir);
    struct SpotCheck {
        const char* path;
        double seconds;
        bool loops;
    };
    const SpotCheck checks[] = {
        // 24 orders of 64 rows, speed 6, 125 BPM, no restart.
        {"black-box/ein1.mod", 24 * 64 * 6 * 2.5 / 125, false},
        // 24 patterns of 64 rows and one of 8, speed 3, 120 BPM; restarts
        // at order 5.
        {"ballz-data/finalman-quickie.xm", (24 * 64 + 8) * 3 * 2.5 / 120, true},
        // 22 orders of 64 rows, speed 4, 100 BPM; restarts at order 2.
        {"flobopuyo/strange_fear.xm", 22 * 64 * 4 * 2.5 / 100, true},
    };
    for (const SpotCheck& c : checks) {
        SCOPED_TRACE(c.path);
        PlayingTime t = time_of(read_file(dir + "/" + c.path));
        EXPECT_NEAR(t.seconds, c.seconds, 1e-9);
        EXPECT_EQ(t.loops, c.loops);
        EXPECT_FALSE(t.incomplete);
    }
}

} // namespace
} // namespace sondrix::test
