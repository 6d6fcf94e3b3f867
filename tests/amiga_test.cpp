// The Amiga group: the tags of the Protracker family beyond the first ones
// and the formats of their own, on files built here.
#include <gtest/gtest.h>

#include <cmath>

#include "tests/song_fixtures.h"

namespace sondrix::test {
namespace {

constexpr double row_seconds = 6 * 2.5 / 125; // a row at the default speed and tempo

// A 31-sample module of one order under `tag`; `pattern_data` at the
// offset it is given, so a test can place cells where a tag says the
// patterns are.
std::vector<uint8_t> tagged_module(const std::string& tag, uint8_t order = 0) {
    Bytes b(1084);
    b.text(0, "tagged song").text(20, "lead").u8(950, 1).u8(951, 127).u8(952, order);
    b.text(1080, tag);
    return b.data;
}

void expect_every_prefix_examines(const std::vector<uint8_t>& bytes) {
    for (size_t n : prefix_lengths(bytes.size())) {
        std::vector<uint8_t> prefix(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(n));
        SCOPED_TRACE(n);
        expect_record_within_bounds(*examine_bytes(prefix));
        time_of(prefix);
    }
}

struct TagCase {
    const char* tag;
    const char* type_name; // nullptr: no kind
    int channels;
};

TEST(AmigaTags, NameTheTrackerAndItsChannels) {
    const TagCase cases[] = {
        // Read as they always were.
        {"M.K.", "Protracker/Noisetracker", 4},
        {"M&K!", "Protracker/Noisetracker", 4},
        {"6CHN", "Fasttracker/Taketracker", 6},
        {"FLT8", "Startrekker", 4},
        {"CD81", "Octalyser (Atari)", 8},
        // His Master's Noise, Noisetracker, ProTracker 3.6, single releases.
        {"FEST", "Protracker/Noisetracker", 4},
        {"N.T.", "Protracker/Noisetracker", 4},
        {"PATT", "Protracker/Noisetracker", 4},
        {"NSMS", "Protracker/Noisetracker", 4},
        {"LARD", "Protracker/Noisetracker", 4},
        {"CD61", "Octalyser (Atari)", 6},
        {"OCTA", "Octalyser (Atari)", 8},
        {"EXO4", "Startrekker", 4},
        {"EXO8", "Startrekker", 4},
        {"TDZ1", "Fasttracker/Taketracker", 1},
        {"TDZ3", "Fasttracker/Taketracker", 3},
        {"10CN", "Fasttracker/Taketracker", 10},
        {"FA04", "Digital Tracker MOD", 4},
        {"FA08", "Digital Tracker MOD", 8},
        // Near misses.
        {"FA09", nullptr, 0},
        {"FA03", nullptr, 0},
        {"TDZ0", nullptr, 0},
        {"EXO6", nullptr, 0},
        {"01CN", nullptr, 0},
    };
    for (const TagCase& c : cases) {
        SCOPED_TRACE(c.tag);
        auto e = examine_bytes(tagged_module(c.tag));
        if (c.type_name == nullptr) {
            EXPECT_FALSE(e->kind.has_value());
            continue;
        }
        ASSERT_TRUE(e->kind.has_value());
        EXPECT_STREQ(e->info.current_descriptor.type_name, c.type_name);
        EXPECT_EQ(e->info.current_descriptor.channel_count, c.channels);
        EXPECT_STREQ(e->info.song_name, "tagged song");
        EXPECT_EQ(e->info.current_descriptor.song_length, 1);
        ASSERT_FALSE(e->info.names.samples.empty());
        EXPECT_EQ(e->info.names.samples[0].text, "lead");
    }
}

TEST(AmigaTags, TagsComeBeforeTheLooseTests) {
    // Digital Tracker's tag, a format of its own, is tried after the
    // signatures at offset 0.
    Bytes b(tagged_module("FA08"));
    b.text(0, "Extended Module: ");
    EXPECT_EQ(examine_bytes(b.data)->kind, Kind::fasttracker_2);

    // Every tag is tried before the loose 15-sample rule, which took such
    // files for a Soundtracker's.
    for (const char* tag : {"CD61", "FEST", "FA08"}) {
        Bytes large(tagged_module(tag));
        large.reserve(1084 + 6 * 1024);
        EXPECT_NE(examine_bytes(large.data)->kind, Kind::soundtracker) << tag;
    }
}

TEST(AmigaTags, PatternsLieWhereTheTagSays) {
    // Digital Tracker keeps four bytes between its tag and the patterns:
    // a break in the last channel of its first row ends the pattern there;
    // read from offset 1084 it would fall a row later.
    Bytes dt(tagged_module("FA04"));
    dt.reserve(1088 + 1024).u8(1088 + 12 + 2, 0x0D);
    PlayingTime t = time_of(dt.data);
    ASSERT_TRUE(t.available());
    EXPECT_NEAR(t.seconds, row_seconds, 1e-6);

    // EXO8, as FLT8: each pattern two 4-channel halves, orders counted in
    // steps of two. Order 2 is the second pattern, whose second half holds
    // the break.
    Bytes exo(tagged_module("EXO8", 2));
    exo.reserve(1084 + 4096).u8(1084 + 3072 + 2, 0x0D);
    t = time_of(exo.data);
    ASSERT_TRUE(t.available());
    EXPECT_NEAR(t.seconds, row_seconds, 1e-6);
}

TEST(AmigaTags, EveryPrefixExamines) {
    for (const char* tag : {"FEST", "CD61", "TDZ2", "EXO8", "FA06"}) {
        SCOPED_TRACE(tag);
        Bytes b(tagged_module(tag));
        b.reserve(1084 + 2048).u8(1090, 0x0F).u8(1091, 3);
        expect_every_prefix_examines(b.data);
    }
}

} // namespace
} // namespace sondrix::test
