// Shared test helpers: byte fixtures built in the test, an examination of
// bytes in memory, and the way to the developers' corpus.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "driver/examine.h"
#include "driver/report.h"
#include "driver/unpack.h"
#include "formats/format.h"
#include "formats/kind.h"
#include "formats/module_facts.h"
#include "formats/module_info.h"
#include "tools/byte_image.h"

namespace sondrix {
// Kinds by name in failure messages.
inline void PrintTo(Kind kind, std::ostream* os) {
    *os << kind_id(kind);
}
inline void PrintTo(PackedKind packed, std::ostream* os) {
    *os << (packed == PackedKind::none ? "none" : packer_id(packed));
}
} // namespace sondrix

namespace sondrix::test {

// Every kind of the list of formats, by number.
inline std::vector<Kind> all_kinds() {
    std::vector<Kind> kinds;
    for (const Format* f : formats_in_detection_order()) kinds.push_back(f->kind);
    std::sort(kinds.begin(), kinds.end());
    return kinds;
}

// A file image built in the test; unset bytes are 0.
using Bytes = ByteImage;

struct Examined {
    std::optional<Kind> kind;             // none: not recognised
    PackedKind packed = PackedKind::none; // for a file of no kind
    PackedKind unpacked_from = PackedKind::none;
    ModuleInfo info;
    MessageLocator locator;
    std::string report;               // main part, and the message part when there is one
    std::vector<std::string> message; // the message lines, when there is one
};

// Identifies the bytes, runs handler and name reader and builds the console
// report, as a console run does for one file named file_name.
// With unpack, a packed module is examined as what it holds.
std::unique_ptr<Examined> examine_bytes(const std::vector<uint8_t>& bytes,
                                        const char* file_name = "test.mod", bool unpack = false);

// Cells of a name row, for short assertions.
inline std::string left_cell(const Examined& e, int row) {
    return e.info.name_list[row].left;
}
inline std::string right_cell(const Examined& e, int row) {
    return e.info.name_list[row].right;
}

// The developers' corpus beside the project, or nullopt when this clone has
// none (a user's clone).
// What the catalogue forms would tell of the file beyond the report.
ModuleFacts facts_of(const std::vector<uint8_t>& bytes);

std::optional<std::string> corpus_dir();
std::vector<uint8_t> read_file(const std::string& path);
std::string read_text(const std::string& path);

// A ProTracker module of 1084 bytes: the song "tiny song", the samples "kick"
// and "snare", a song length of 3 patterns.
std::vector<uint8_t> tiny_protracker_module();

// Paths of the corpus files whose MANIFEST.tsv kind column is kind (0 for
// none), sorted.
std::vector<std::string> corpus_files_of_kind(const std::string& dir, std::optional<Kind> kind);
// The kind of a corpus file (its path from the corpus folder): the one its
// manifest names, but for the files the loose 15-sample test took
// although their tag names another tracker.
std::optional<Kind> manifest_kind(const std::string& path, int manifest_number);

// The files of the second corpus (../corpus2 beside the corpus), as its
// MANIFEST.tsv lists them: the path from the corpus folder, the format's
// id and where the file comes from ("real", "test" or "fuzz"). Empty when
// the corpus is absent.
struct Corpus2File {
    std::string path;
    std::string format;
    std::string origin;
};
std::vector<Corpus2File> corpus2_files(const std::string& corpus_dir);

// Every prefix length up to 4 KiB, then every 97th, and the whole file.
std::vector<size_t> prefix_lengths(size_t size);

// What every examined record keeps, whatever the file's bytes: counts and
// texts within their storage and, once recognised, a report and a name
// listing numbered in order.
void expect_record_within_bounds(const Examined& e);

// Examines each prefix of bytes (prefix_lengths): every one gives a record
// within its bounds and, once recognised, a report.
void examine_prefixes(const std::vector<uint8_t>& bytes, const std::string& label = "",
                      bool unpack = false);

#define SONDRIX_REQUIRE_CORPUS(dir)                                                                \
    auto dir##_found = ::sondrix::test::corpus_dir();                                              \
    if (!dir##_found) GTEST_SKIP() << "no ../shared/corpus beside the project: skipped";           \
    const std::string dir = *dir##_found

} // namespace sondrix::test
