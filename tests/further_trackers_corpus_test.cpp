// Digital Tracker and Digital Symphony over the second corpus, against
// libopenmpt's reading of each file (ORACLE.jsonl): identified, song name
// and sample names, channels and playing time. Files libopenmpt refuses
// (the fuzzers' files mostly) need only pass through without fault.
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <map>
#include <sstream>

#include "tests/song_fixtures.h"
#include "text/charset.h"

namespace sondrix::test {
namespace {

// The second corpus's files of one format, by their paths from its folder.
std::vector<std::string> manifest_files(const std::string& corpus, const std::string& format_id) {
    // The folder is spelled as in the listed paths, so cutting its length leaves the relative path
    // that ORACLE.jsonl uses as its key.
    std::vector<std::string> out;
    const std::string dir = corpus + "/../corpus2/";
    for (const Corpus2File& f : corpus2_files(corpus))
        if (f.format == format_id) out.push_back(f.path.substr(dir.size()));
    return out;
}

// One JSON object a line, keyed by its path; of two lines with the same path the later one stays.
std::map<std::string, nlohmann::json> oracle(const std::string& dir) {
    std::map<std::string, nlohmann::json> out;
    std::ifstream in(dir + "/ORACLE.jsonl");
    for (std::string line; std::getline(in, line);) {
        nlohmann::json j = nlohmann::json::parse(line);
        out[j["path"].get<std::string>()] = j;
    }
    return out;
}

std::string trimmed(std::string s) {
    while (!s.empty() && (s.back() == ' ' || s.back() == '\0')) s.pop_back();
    return s;
}

// The module's bytes go through the table of its character set, so that they can be compared with
// the UTF-8 of the JSON, and lose the same trailing blanks and zeros as the reference's names.
std::string utf8(std::string_view raw, TextCharset charset) {
    std::string out;
    append_through(out, raw, utf8_table(charset));
    return trimmed(out);
}

// Only the first differing pair is printed. When one list is merely longer than the other no pair
// differs, and the two counts in the heading show it.
void print_name_difference(const std::string& path, const std::string& title,
                           const std::string& their_title, const std::vector<std::string>& ours,
                           const std::vector<std::string>& theirs) {
    std::printf("  names differ: %s: \"%s\" / \"%s\", %zu names / %zu\n", path.c_str(),
                title.c_str(), their_title.c_str(), ours.size(), theirs.size());
    for (size_t i = 0; i < std::min(ours.size(), theirs.size()); ++i)
        if (ours[i] != theirs[i]) {
            std::printf("    %zu: \"%s\" / \"%s\"\n", i + 1, ours[i].c_str(), theirs[i].c_str());
            return;
        }
}

// Counts over the files libopenmpt accepts. Those not identified stay in files but reach none of
// the later counts, so they weigh against names, messages and channels, while time is measured
// against time_compared alone.
struct Tally {
    int files = 0;
    int identified = 0;
    int names_equal = 0;
    int channels_equal = 0;
    int messages_equal = 0;
    int time_compared = 0;
    int timed = 0;
};

Tally cross_check(const std::string& corpus, const std::string& format_id, Kind kind) {
    const std::string dir = corpus + "/../corpus2";
    std::map<std::string, nlohmann::json> reference = oracle(dir);
    Tally t;
    for (const std::string& path : manifest_files(corpus, format_id)) {
        std::vector<uint8_t> bytes = read_file(dir + "/" + path);
        // Examined before the reference is asked, so that files libopenmpt refuses still pass
        // through the examination.
        auto e = examine_bytes(bytes, path.c_str());
        // Each manifest path needs its line in the oracle: operator[] puts in a null for an
        // unknown key, and value() throws on a null.
        const nlohmann::json& r = reference[path];
        if (!r.value("ok", false)) continue;
        ++t.files;
        if (e->kind != kind) {
            std::printf("  not identified: %s\n", path.c_str());
            continue;
        }
        ++t.identified;
        TextCharset charset = descriptor_of(kind).charset;
        std::vector<std::string> ours;
        for (const ListedName& n : e->info.names.samples) ours.push_back(utf8(n.text, charset));
        // The reference's instrument names follow its sample names in one list, which must equal
        // our sample list in count, order and text.
        std::vector<std::string> theirs;
        for (const auto& n : r["sample_names"]) theirs.push_back(trimmed(n.get<std::string>()));
        for (const auto& n : r["instrument_names"]) theirs.push_back(trimmed(n.get<std::string>()));
        std::string title = utf8(e->info.song_name, charset);
        if (title == trimmed(r["title"].get<std::string>()) && ours == theirs)
            ++t.names_equal;
        else
            print_name_difference(path, title, r["title"].get<std::string>(), ours, theirs);
        std::string message;
        for (const std::string& line : e->message) message += utf8(line, charset) + "\n";
        // Line ends at the end are cut from both sides, since ours gets one after each line. A
        // reference without a message counts as an empty one.
        std::string their_message = r.value("message_raw", "");
        while (!their_message.empty() && their_message.back() == '\n') their_message.pop_back();
        while (!message.empty() && message.back() == '\n') message.pop_back();
        if (message == their_message)
            ++t.messages_equal;
        else
            std::printf("  message differs: %s: %zu bytes / %zu\n", path.c_str(), message.size(),
                        their_message.size());
        if (e->info.current_descriptor.channel_count == r["num_channels"].get<int>())
            ++t.channels_equal;
        else
            std::printf("  channels differ: %s: %d / %d\n", path.c_str(),
                        e->info.current_descriptor.channel_count, r["num_channels"].get<int>());
        ++t.time_compared;
        double expected = r["duration_s"].get<double>();
        PlayingTime time = time_of(bytes);
        // The tolerance is one second or one percent, whichever is more: 1 s for a 60 s song, 2 s
        // for 200 s. A song without a time counts as -1, which is off by the expected time plus
        // one and so misses any duration above zero.
        double seconds = time.available() ? time.seconds : -1;
        if (std::fabs(seconds - expected) <= std::max(1.0, expected / 100))
            ++t.timed;
        else
            std::printf("  time differs: %s: %.2f s / %.2f s\n", path.c_str(), seconds, expected);
    }
    std::printf("%-8s files %3d  identified %3d  names %3d  messages %3d  channels %3d  time %3d "
                "of %d\n",
                format_id.c_str(), t.files, t.identified, t.names_equal, t.messages_equal,
                t.channels_equal, t.timed, t.time_compared);
    return t;
}

// Percentages are compared by multiplying, which avoids rounding: of 20 files, 19 names give 1900
// against 1900 and pass, 18 fail. Without the first check an empty tally would pass, as 0 >= 0
// holds throughout.
void expect_thresholds(const Tally& t) {
    ASSERT_GT(t.files, 0);
    EXPECT_GE(t.identified * 100, t.files * 95);
    EXPECT_GE(t.names_equal * 100, t.files * 95);
    EXPECT_GE(t.messages_equal * 100, t.files * 95);
    EXPECT_GE(t.channels_equal * 100, t.files * 90);
    EXPECT_GE(t.timed * 100, t.time_compared * 90);
}

// Pairs the format id of the corpus manifest with the kind detection must report; both tests run
// over this list, so a format added to it is covered by both.
struct Checked {
    const char* format_id;
    Kind kind;
};

const Checked checked[] = {
    {"dtm", Kind::digital_tracker},
    {"dsym", Kind::digital_symphony},
};

TEST(FurtherTrackersCorpus, AgreeWithTheReference) {
    SONDRIX_REQUIRE_CORPUS(dir);
    for (const Checked& c : checked) {
        SCOPED_TRACE(c.format_id);
        expect_thresholds(cross_check(dir, c.format_id, c.kind));
    }
}

// Takes the files the reference refuses as well, and asks nothing of the results: cut and damaged
// input must only be got through.
TEST(FurtherTrackersCorpus, EveryFileAndPrefixPassesWithoutFault) {
    SONDRIX_REQUIRE_CORPUS(dir);
    for (const Checked& c : checked)
        for (const std::string& path : manifest_files(dir, c.format_id)) {
            SCOPED_TRACE(path);
            examine_and_time_prefixes(read_file(dir + "/../corpus2/" + path));
        }
}

} // namespace
} // namespace sondrix::test
