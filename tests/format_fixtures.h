// A file examined as a run examines it, with its song walked; and
// libopenmpt's reading of the second corpus (ORACLE.jsonl) to compare with.
#pragma once

#include <nlohmann/json.hpp>

#include <map>

#include "formats/format.h"
#include "tests/song_fixtures.h"
#include "tests/test_support.h"

namespace sondrix::test {

struct FormatExamined {
    bool detected = false; // identified as the format expected
    std::unique_ptr<Examined> examined;
    ModuleInfo& info;
    MessageLocator& locator;
    std::optional<PlayingTime> time; // when the record decodes songs

    explicit FormatExamined(std::unique_ptr<Examined> e)
        : examined(std::move(e)), info(examined->info), locator(examined->locator) {}
};

inline std::unique_ptr<FormatExamined> examine_with(const Format& format,
                                                    const std::vector<uint8_t>& bytes) {
    auto e = std::make_unique<FormatExamined>(examine_bytes(bytes));
    e->detected = e->examined->kind == format.kind;
    if (format.decode_song != no_song_decoder) e->time = time_of(bytes);
    return e;
}

// The second corpus beside the project, or none.
inline std::optional<std::string> corpus2_dir() {
    std::optional<std::string> first = corpus_dir();
    if (!first) return std::nullopt;
    std::string dir = first->substr(0, first->rfind('/')) + "/corpus2";
    if (read_text(dir + "/MANIFEST.tsv").empty()) return std::nullopt;
    return dir;
}

// libopenmpt's reading of every corpus2 file, by path, and the MANIFEST's
// format ids.
struct Corpus2 {
    std::string dir;
    std::map<std::string, nlohmann::json> oracle;
    std::map<std::string, std::string> format_of; // path -> format_id

    std::vector<std::string> files_of(const std::string& format_id) const {
        std::vector<std::string> paths;
        for (const auto& [path, id] : format_of)
            if (id == format_id) paths.push_back(path);
        return paths;
    }
};

inline Corpus2 load_corpus2(const std::string& dir) {
    Corpus2 c{dir, {}, {}};
    std::istringstream oracle(read_text(dir + "/ORACLE.jsonl"));
    for (std::string line; std::getline(oracle, line);) {
        nlohmann::json j = nlohmann::json::parse(line);
        std::string path = j["path"].get<std::string>();
        c.oracle[path] = std::move(j);
    }
    std::istringstream manifest(read_text(dir + "/MANIFEST.tsv"));
    std::string line;
    std::getline(manifest, line); // the heading
    while (std::getline(manifest, line)) {
        std::vector<std::string> fields;
        std::istringstream row(line);
        for (std::string f; std::getline(row, f, '\t');) fields.push_back(f);
        if (fields.size() > 5) c.format_of[fields[0]] = fields[5];
    }
    return c;
}

// A text as the report trims it: trailing blanks off.
inline std::string trimmed(std::string s) {
    while (!s.empty() && (s.back() == ' ' || s.back() == '\0')) s.pop_back();
    return s;
}

#define SONDRIX_REQUIRE_CORPUS2(c)                                                                 \
    auto c##_dir = ::sondrix::test::corpus2_dir();                                                 \
    if (!c##_dir) GTEST_SKIP() << "no ../shared/corpus2 beside the project: skipped";              \
    const ::sondrix::test::Corpus2 c = ::sondrix::test::load_corpus2(*c##_dir)

} // namespace sondrix::test
