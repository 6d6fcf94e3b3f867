// A file examined as a run examines it, with its song walked; and
// libopenmpt's reading of the second corpus (ORACLE.jsonl) to compare with.
#pragma once

#include <nlohmann/json.hpp>

#include <map>
#include <sstream>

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

inline std::unique_ptr<FormatExamined> examine_as(const Format& format,
                                                  const std::vector<uint8_t>& bytes) {
    auto e = std::make_unique<FormatExamined>(examine_bytes(bytes));
    e->detected = e->examined->kind == format.kind;
    if (format.decode_song != no_song_decoder) e->time = time_of(bytes);
    return e;
}

// libopenmpt's reading of every corpus2 file, by its path in the corpus,
// and the MANIFEST's format ids.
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

// None when the second corpus is absent.
inline std::optional<Corpus2> load_corpus2() {
    std::optional<std::string> corpus = corpus_dir();
    if (!corpus) return std::nullopt;
    Corpus2 c{*corpus + "/../corpus2", {}, {}};
    for (const Corpus2File& f : corpus2_files(*corpus))
        c.format_of[f.path.substr(c.dir.size() + 1)] = f.format;
    if (c.format_of.empty()) return std::nullopt;
    std::istringstream oracle(read_text(c.dir + "/ORACLE.jsonl"));
    for (std::string line; std::getline(oracle, line);) {
        nlohmann::json j = nlohmann::json::parse(line);
        std::string path = j["path"].get<std::string>();
        c.oracle[path] = std::move(j);
    }
    return c;
}

// A text as the report trims it: trailing blanks off.
inline std::string trimmed(std::string s) {
    while (!s.empty() && (s.back() == ' ' || s.back() == '\0')) s.pop_back();
    return s;
}

#define SONDRIX_REQUIRE_CORPUS2(c)                                                                 \
    auto c##_found = ::sondrix::test::load_corpus2();                                              \
    if (!c##_found) GTEST_SKIP() << "no ../shared/corpus2 beside the project: skipped";            \
    const ::sondrix::test::Corpus2& c = *c##_found

} // namespace sondrix::test
