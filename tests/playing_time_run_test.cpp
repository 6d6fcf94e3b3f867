// -t and --time as a user runs them: the playing time in the "Songlength:"
// field of the console report, the pattern count for kinds without one,
// and the classic report unchanged without the option.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <string>

#include "driver/run.h"
#include "tests/process.h"
#include "tests/song_fixtures.h"

namespace sondrix::test {
namespace {

std::string song_length_field(const std::string& report) {
    size_t at = report.find("Songlength: ");
    if (at == std::string::npos) return "";
    size_t end = report.find('\n', at);
    return report.substr(at + 12, end - at - 12);
}

TEST(PlayingTimeRun, SongLengthFieldShowsTheTimeWhenAsked) {
    TempDir dir;
    dir.file("two.mod", protracker_module({0, 1}, {}));
    // 28 orders of 7.68 s: 215.04 s.
    dir.file("long.s3m", scream_tracker_3_module(std::vector<uint8_t>(28, 0), 1, {}));
    Bytes scream_tracker_2(1200); // no playing time for its kind
    scream_tracker_2.text(0, "old song").u8(28, 0x1A).u8(29, 2);
    dir.file("song.stm", scream_tracker_2.data);

    struct Case {
        std::vector<std::string> args;
        const char* field;
    };
    const Case cases[] = {
        {{"-c", "two.mod"}, "2 Patterns"},           {{"-c", "-t", "two.mod"}, "15 Seconds"},
        {{"--time", "-c", "two.mod"}, "15 Seconds"}, {{"-c", "-t", "long.s3m"}, "3.35 Minutes"},
        {{"-c", "long.s3m"}, "28 Patterns"},         {{"-c", "song.stm"}, "64 Patterns"},
        {{"-c", "-t", "song.stm"}, "64 Patterns"},
    };
    for (const Case& c : cases) {
        ProcessResult r = run_sondrix(c.args, dir.path());
        SCOPED_TRACE(c.args.back());
        EXPECT_EQ(r.exit_code, 0);
        EXPECT_EQ(song_length_field(r.out), c.field);
        EXPECT_EQ(r.out.find("Unsupported option"), std::string::npos);
        EXPECT_EQ(r.err, banner); // the walk writes nothing of its own
    }

    // Only the field differs between the two reports.
    std::string classic = run_sondrix({"-c", "two.mod"}, dir.path()).out;
    std::string timed = run_sondrix({"-c", "-t", "two.mod"}, dir.path()).out;
    size_t at = classic.find("2 Patterns");
    ASSERT_NE(at, std::string::npos);
    EXPECT_EQ(classic.replace(at, 10, "15 Seconds"), timed);
}

// --json -t: the time as a number of seconds with its two flags, null for
// a kind without one; without -t the fields are left out.
TEST(PlayingTimeRun, JsonObjectsCarryTheTimeWhenAsked) {
    TempDir dir;
    dir.file("loop.mod", protracker_module({0, 1}, {{1, 63, 0, 0xB, 0}}));
    Bytes scream_tracker_2(1200);
    scream_tracker_2.text(0, "old song").u8(28, 0x1A).u8(29, 2);
    dir.file("song.stm", scream_tracker_2.data);

    auto object = [&](const std::vector<std::string>& args) {
        ProcessResult r = run_sondrix(args, dir.path(), "C.UTF-8");
        EXPECT_EQ(r.exit_code, 0);
        return nlohmann::json::parse(r.out.substr(0, r.out.find('\n')));
    };
    nlohmann::json timed = object({"--json", "-t", "loop.mod"});
    EXPECT_EQ(timed["duration_seconds"], 15.36);
    EXPECT_EQ(timed["loops"], true);
    EXPECT_EQ(timed["incomplete"], false);
    EXPECT_EQ(timed["song_length_text"], "15 Seconds");

    nlohmann::json untimed = object({"--json", "loop.mod"});
    EXPECT_FALSE(untimed.contains("duration_seconds"));
    EXPECT_FALSE(untimed.contains("loops"));
    EXPECT_EQ(untimed["song_length_text"], "2 Patterns");

    nlohmann::json without = object({"--json", "--time", "song.stm"});
    EXPECT_TRUE(without["duration_seconds"].is_null());
    EXPECT_EQ(without["loops"], false);
}

} // namespace
} // namespace sondrix::test
