// The PC tracker formats beyond the classic kinds against libopenmpt's
// reading of the same files (ORACLE.jsonl of ../shared/corpus2): of the
// files it reads, how many are identified, show its song name and names,
// its channel count and, within max(1 s, 1 %), its playing time. The
// malformed files a fuzzer found are examined, not compared.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <map>
#include <sstream>

#include "tests/format_record_fixtures.h"
#include "text/charset.h"

namespace sondrix::test {
namespace {

// One file of the corpus. The path is relative to the corpus directory and is also the key into
// the oracle, so both must spell it alike; format_id is matched as text against the table of
// expected formats.
struct ManifestRow {
    std::string path;
    std::string format_id;
    bool fuzz = false; // a malformed file a fuzzer found
};

// Splits each line at its tabs and keeps three of the columns. A row too short to have an origin
// is left out without a message.
std::vector<ManifestRow> manifest_rows(const std::string& dir) {
    std::vector<ManifestRow> rows;
    std::istringstream lines(read_text(dir + "/MANIFEST.tsv"));
    std::string line;
    std::getline(lines, line); // the column names
    while (std::getline(lines, line)) {
        std::vector<std::string> fields;
        std::istringstream cells(line);
        // An empty cell in the middle is kept, so the columns after it do not shift. An empty cell
        // at the very end of a line yields no field: a row that ends with a blank origin has seven
        // fields and is left out.
        for (std::string cell; std::getline(cells, cell, '\t');) fields.push_back(cell);
        constexpr size_t format_column = 5;
        constexpr size_t origin_column = 7;
        // The origin is the rightmost column read, so this one check covers the other two as well.
        if (fields.size() > origin_column)
            rows.push_back({fields[0], fields[format_column], fields[origin_column] == "fuzz"});
    }
    return rows;
}

// Reads one JSON object a line. If a path occurs twice, the later line wins; a file that cannot be
// opened gives an empty map.
std::map<std::string, nlohmann::json> oracle_by_path(const std::string& dir) {
    std::map<std::string, nlohmann::json> by_path;
    std::ifstream in(dir + "/ORACLE.jsonl");
    for (std::string line; std::getline(in, line);) {
        // Parsing without exceptions: a malformed line gives a discarded value, which is no object
        // and is passed over by the next check.
        nlohmann::json j = nlohmann::json::parse(line, nullptr, false);
        if (j.is_object() && j.contains("path")) by_path[j["path"].get<std::string>()] = j;
    }
    return by_path;
}

// libopenmpt shows control characters as blanks or not at all, trims
// blanks on both sides, and keeps at most 31 bytes of a sample's name.
std::string trimmed(std::string s) {
    // The cast matters where char is signed: the bytes of a UTF-8 character are negative there and
    // would all turn into blanks. Doing this before the trimming lets control characters at either
    // end go too.
    std::replace_if(
        s.begin(), s.end(), [](char c) { return uint8_t(c) < 0x20; }, ' ');
    s.erase(std::remove(s.begin(), s.end(), '\x7F'), s.end());
    // A name of blanks alone has no first character; it must give an empty string, as substr from
    // npos would throw.
    size_t first = s.find_first_not_of(' ');
    size_t last = s.find_last_not_of(' ');
    return first == std::string::npos ? std::string() : s.substr(first, last - first + 1);
}

// Brings a name from the file into the form the oracle's names have after trimmed. The cut comes
// before the decoding, so kept counts bytes of the file and not of the decoded text, where one
// character may take several.
std::string shown(std::string_view bytes, TextCharset charset, size_t kept = std::string::npos) {
    std::string plain(bytes.substr(0, std::min(kept, bytes.size())));
    // Blanked before decoding, so that no charset can turn a control code into a visible glyph
    // that the oracle lacks.
    std::replace_if(
        plain.begin(), plain.end(), [](char c) { return uint8_t(c) < 0x20; }, ' ');
    std::string out;
    append_decoded(out, plain, charset);
    return trimmed(out);
}

// A field the oracle lacks gives an empty list, which names_agree reads as a file without
// instruments.
std::vector<std::string> oracle_names(const nlohmann::json& j, const char* field) {
    std::vector<std::string> names;
    if (j.contains(field))
        for (const auto& n : j[field]) names.push_back(trimmed(n.get<std::string>()));
    return names;
}

// Applied to our side alone, for the oracle's names are already cut. Song names are compared at
// full length.
constexpr size_t library_name_bytes = 31;

// The names libopenmpt lists: the instruments where the file has them,
// else the samples.
bool names_agree(const RecordExamined& e, const nlohmann::json& j) {
    TextCharset charset = e.descriptor().charset;
    const NameListing& listing = e.info->names;
    std::vector<std::string> ours;
    std::vector<std::string> theirs = oracle_names(j, "instrument_names");
    // The oracle decides which list is compared, not our own listing: instruments that only we
    // find are not looked at.
    if (!theirs.empty()) {
        for (const ListedInstrument& i : listing.instruments)
            ours.push_back(shown(i.name.text, charset, library_name_bytes));
    } else {
        theirs = oracle_names(j, "sample_names");
        for (const ListedName& s : listing.samples)
            ours.push_back(shown(s.text, charset, library_name_bytes));
    }
    // Names left blank at the end of a list are not listed by all readers.
    while (!ours.empty() && ours.back().empty()) ours.pop_back();
    while (!theirs.empty() && theirs.back().empty()) theirs.pop_back();
    // Only blanks at the end are forgiven: "bass" followed by two empty names equals "bass" alone,
    // while an empty name before it shifts the list and counts as a difference.
    bool same = ours == theirs &&
                shown(e.info->song_name, charset) == trimmed(j.value("title", std::string()));
    if (!same) {
        std::printf("    title [%s] [%s]\n", shown(e.info->song_name, charset).c_str(),
                    j.value("title", std::string()).c_str());
        // Prints just the rows that differ, with "-" for the list that has already ended.
        for (size_t i = 0; i < std::max(ours.size(), theirs.size()); ++i) {
            std::string a = i < ours.size() ? ours[i] : "-";
            std::string b = i < theirs.size() ? theirs[i] : "-";
            if (a != b) std::printf("    %zu [%s] [%s]\n", i, a.c_str(), b.c_str());
        }
    }
    return same;
}

// The counts nest: fuzz and read are separate parts of files, identified is a part of read, and
// names, channels and timed are each a part of identified.
struct Tally {
    int files = 0;
    int read = 0; // by libopenmpt
    int identified = 0;
    int names = 0;
    int channels = 0;
    int timed = 0;
    int fuzz = 0; // malformed files, examined but not compared
};

// The format is compared by address, so it must point at the same object that detection returns,
// not at a copy.
struct Expected {
    const char* format_id;
    const Format* format;
};

TEST(PcFormatsCorpus, AgreeWithLibopenmpt) {
    auto corpus = corpus_dir();
    if (!corpus) GTEST_SKIP() << "no ../shared/corpus2 beside the project: skipped";
    const std::string dir = *corpus + "2";
    const Expected expected[] = {
        // clang-format off
        {"gdm", &format_of(Kind::general_digital_music)},
        {"amf-dsmi", &format_of(Kind::dsmi_amf)},
        {"imf", &format_of(Kind::imago_orpheus)},
        {"psm-masi", &format_of(Kind::epic_psm)},
        {"amf-asylum", &format_of(Kind::asylum_amf)},
        {"psm-masi16", &format_of(Kind::epic_psm16)},
        {"dsm", &format_of(Kind::dsik_dsm)},
        // clang-format on
    };
    std::map<std::string, nlohmann::json> oracle = oracle_by_path(dir);
    std::map<std::string, Tally> tallies;
    for (const ManifestRow& row : manifest_rows(dir)) {
        const Expected* want = nullptr;
        for (const Expected& x : expected)
            if (row.format_id == x.format_id) want = &x;
        // The manifest holds other formats as well; those without an entry in the table are not
        // tallied.
        if (want == nullptr) continue;
        SCOPED_TRACE(row.path);
        std::vector<uint8_t> bytes = read_file(dir + "/" + row.path);
        // All formats compete here, so a file that another format takes first counts as not
        // identified. Fuzz files pass through this call too and leave the loop only afterwards.
        RecordExamined e = examine_with(all_formats(), bytes);
        Tally& t = tallies[row.format_id];
        ++t.files;
        if (row.fuzz) {
            ++t.fuzz;
            continue;
        }
        auto found = oracle.find(row.path);
        if (found == oracle.end() || !found->second.value("ok", false)) continue;
        const nlohmann::json& j = found->second;
        ++t.read;
        if (e.format != want->format) {
            std::printf("  not identified: %s\n", row.path.c_str());
            // A file not identified also counts against names, channels and time, since all four
            // limits are taken from read.
            continue;
        }
        ++t.identified;
        if (names_agree(e, j))
            ++t.names;
        else
            std::printf("  names differ: %s\n", row.path.c_str());
        if (e.descriptor().channel_count == j.value("num_channels", -1))
            ++t.channels;
        else
            std::printf("  channels differ: %s: %d, libopenmpt %d\n", row.path.c_str(),
                        e.descriptor().channel_count, j.value("num_channels", -1));
        double reference = j.value("duration_s", -1.0);
        double ours = e.time && e.time->available() ? e.time->seconds : -100.0;
        // One second up to a length of 100 s, one percent above it: 250 s allows 2.5 s.
        if (std::fabs(ours - reference) <= std::max(1.0, reference / 100))
            ++t.timed;
        else
            std::printf("  time differs: %s: %.2f s, libopenmpt %.2f s\n", row.path.c_str(), ours,
                        reference);
    }
    std::printf("%-12s %5s %5s %5s %10s %6s %8s %5s\n", "format", "files", "fuzz", "read",
                "identified", "names", "channels", "time");
    for (const Expected& x : expected) {
        const Tally& t = tallies[x.format_id];
        std::printf("%-12s %5d %5d %5d %10d %6d %8d %5d\n", x.format_id, t.files, t.fuzz, t.read,
                    t.identified, t.names, t.channels, t.timed);
        SCOPED_TRACE(x.format_id);
        // Rounded up, so a part of a file counts as a whole one: of 30 files read, 29 must be
        // identified and 27 have the right channel count. Below 20 files the 95 % limit allows no
        // miss.
        EXPECT_GE(t.identified, std::ceil(0.95 * t.read));
        EXPECT_GE(t.names, std::ceil(0.95 * t.read));
        EXPECT_GE(t.channels, std::ceil(0.90 * t.read));
        EXPECT_GE(t.timed, std::ceil(0.90 * t.read));
    }
}

// A file of a classic kind is never taken by these formats, wherever they
// stand in the detection order.
TEST(PcFormatsCorpus, TakeNoFileOfAClassicKind) {
    SONDRIX_REQUIRE_CORPUS(dir);
    std::vector<std::string> paths;
    for (Kind kind : all_kinds())
        for (const std::string& path : corpus_files_of_kind(dir, kind)) paths.push_back(path);
    // Every row is taken, the malformed files and the formats not compared above included.
    for (const ManifestRow& row : manifest_rows(dir + "2")) paths.push_back(dir + "2/" + row.path);
    for (const std::string& path : paths) {
        std::vector<uint8_t> bytes = read_file(path);
        std::optional<Kind> classic = classic_kind(bytes);
        // Only files that classic_kind claims are of interest; for the others a PC format is free
        // to take them.
        if (!classic) continue;
        EXPECT_FALSE(is_pc_format(detected_format(bytes))) << path << " is " << kind_id(*classic);
    }
}

} // namespace
} // namespace sondrix::test
