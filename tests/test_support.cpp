/*
 * Runs module bytes held in memory through identification and the console reports, and picks real
 * modules out of a corpus by its manifest. examine_bytes gathers the outcome in an Examined
 * record, whose bounds expect_record_within_bounds checks; examine_prefixes joins the two over
 * ever longer cuts of one file. On the corpus side both file lists are built from manifest_rows,
 * and manifest_kind decides which kind a row stands for. No state is shared between calls except a
 * constant table of exceptions.
 */
#include "tests/test_support.h"

#include <algorithm>
#include <cstring>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>
#include <sys/stat.h>

namespace sondrix::test {

std::unique_ptr<Examined> examine_bytes(const std::vector<uint8_t>& bytes, const char* file_name,
                                        bool unpack) {
    auto e = std::make_unique<Examined>();
    OpenFile file(std::make_unique<MemorySource>(bytes));
    set_cell(e->info.file_name, sizeof e->info.file_name, file_name);
    Identification found = identify_file(file, e->info, e->locator, unpack);
    e->kind = found.kind;
    e->packed = found.packed;
    e->unpacked_from = file.unpacked_from;
    // Bytes of no known kind come back with an empty report and no message lines; the checks on
    // the report therefore ask for a kind first.
    if (!e->kind) return e;
    e->report = console_report_main(e->info);
    if (e->locator.offset != 0) {
        // Loading works on a copy, whose line count the loop then reads, so that
        // console_report_message below gets the locator just as identify_file left it.
        MessageLocator copy = e->locator;
        load_song_message(file.stream, copy, e->info.message);
        for (int i = 0; i < copy.line_count; ++i) {
            MessageLine line = message_line(e->info.message, copy, i);
            // Text and length are copied into a string of the record's own, which stays good after
            // free_song_message.
            e->message.emplace_back(line.text, line.length);
        }
        free_song_message(e->info.message);
        e->report += console_report_message(file.stream, e->locator, e->info);
    }
    return e;
}

ModuleFacts facts_of(const std::vector<uint8_t>& bytes) {
    auto info = std::make_unique<ModuleInfo>();
    // Has to be set before identify_file runs, since the facts are taken from the record right
    // after it.
    info->facts_wanted = true;
    OpenFile file(std::make_unique<MemorySource>(bytes));
    MessageLocator locator;
    identify_file(file, *info, locator);
    return info->facts;
}

// The directory counts as present only if its manifest is there, as the file lists are made from
// that.
std::optional<std::string> corpus_dir() {
    std::string dir = std::string(SONDRIX_SOURCE_DIR) + "/../shared/corpus";
    struct stat st;
    if (::stat((dir + "/MANIFEST.tsv").c_str(), &st) != 0) return std::nullopt;
    return dir;
}

// A file that cannot be opened gives an empty vector, the same as an empty file.
std::vector<uint8_t> read_file(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

std::string read_text(const std::string& path) {
    std::vector<uint8_t> bytes = read_file(path);
    return std::string(bytes.begin(), bytes.end());
}

// A header alone, without pattern or sample data: 20 bytes of title and 31 sample headers of 30
// bytes put the song length at 950, and the tag at 1080 ends the 1084 bytes.
std::vector<uint8_t> tiny_protracker_module() {
    Bytes b(1084);
    b.text(0, "tiny song").text(20, "kick").text(50, "snare").u8(950, 3).text(1080, "M.K.");
    return b.data;
}

// Octalyser's 6-channel CD61, Digital Tracker's FA04 and FA08, Ice
// Tracker's IT10 at offset 1464.
std::optional<Kind> manifest_kind(const std::string& path, int manifest_number) {
    static const std::map<std::string, Kind> read_as_their_tag_says = {
        {"libxmp-test-data/m_order_of_death_ii.mod", Kind::soundtracker_26},
        {"libxmp-test-data/m_essai_18.mod", Kind::digital_tracker_mod},
        {"libxmp-test-data/pattern_loop_dt_breakjump.mod", Kind::digital_tracker_mod},
        {"libxmp-test-data/pattern_jump_octalyser_break.mod", Kind::octalyser},
        {"libxmp-test-data/pattern_loop_octalyser.mod", Kind::octalyser},
        {"libxmp-test-data/pattern_loop_octalyser_breakjump.mod", Kind::octalyser},
        // A NoiseRunner file under Protracker's tag, whose Protracker
        // sample table does not hold.
        {"libxmp-test-data/m_WOC92.NRU", Kind::noiserunner},
    };
    // The keys are paths as the manifest's first column has them, without the corpus directory; a
    // match wins over the manifest's number.
    if (auto mended = read_as_their_tag_says.find(path); mended != read_as_their_tag_says.end())
        return mended->second;
    return kind_from_number(manifest_number);
}

// The rows of a corpus's MANIFEST.tsv, each split at its tabs; the
// column names are left out.
std::vector<std::vector<std::string>> manifest_rows(const std::string& dir) {
    std::vector<std::vector<std::string>> rows;
    std::ifstream manifest(dir + "/MANIFEST.tsv");
    std::string line;
    std::getline(manifest, line); // column names
    while (std::getline(manifest, line)) {
        std::vector<std::string>& columns = rows.emplace_back();
        std::stringstream fields(line);
        // An empty last column is not stored: "a", tab, "b", tab gives two columns, and an empty
        // line gives none. Callers must check the size before they index.
        for (std::string field; std::getline(fields, field, '\t');) columns.push_back(field);
    }
    return rows;
}

// An empty kind selects the rows for which manifest_kind gives none, since two empty optionals
// compare equal.
std::vector<std::string> corpus_files_of_kind(const std::string& dir, std::optional<Kind> kind) {
    std::vector<std::string> paths;
    for (const std::vector<std::string>& columns : manifest_rows(dir))
        if (columns.size() > 5 && manifest_kind(columns[0], std::stoi(columns[5])) == kind)
            paths.push_back(dir + "/" + columns[0]);
    std::sort(paths.begin(), paths.end());
    return paths;
}

std::vector<Corpus2File> corpus2_files(const std::string& corpus_dir) {
    const std::string dir = corpus_dir + "/../corpus2";
    std::vector<Corpus2File> files;
    for (const std::vector<std::string>& columns : manifest_rows(dir))
        if (columns.size() > 7) files.push_back({dir + "/" + columns[0], columns[5], columns[7]});
    return files;
}

std::vector<size_t> prefix_lengths(size_t size) {
    std::vector<size_t> lengths;
    // Every length up to 4096, then steps of 97: a size of 5000 gives 4193, 4290 and so on to
    // 4969.
    for (size_t n = 0; n <= size; n = n < 4096 ? n + 1 : n + 97) lengths.push_back(n);
    // The steps seldom land on the full size, so it is added here, 5000 in that example. The list
    // always holds 0, so back() is valid even for size 0.
    if (lengths.back() != size) lengths.push_back(size);
    return lengths;
}

void expect_record_within_bounds(const Examined& e) {
    const ModuleInfo& info = e.info;
    EXPECT_GE(info.name_row_count, 0);
    EXPECT_LE(info.name_row_count, name_list_rows);
    EXPECT_LE(e.message.size(), size_t{max_message_lines});
    // strnlen returns the full size when no zero byte is found, so "less than" proves that the
    // text is terminated within its field.
    EXPECT_LT(strnlen(info.song_name, sizeof info.song_name), sizeof info.song_name);
    EXPECT_LT(strnlen(info.song_length_text, sizeof info.song_length_text),
              sizeof info.song_length_text);
    for (const NameRow& row : info.name_list) {
        EXPECT_LT(strnlen(row.left, cell_width), size_t{cell_width});
        EXPECT_LT(strnlen(row.right, cell_width), size_t{cell_width});
    }
    if (e.kind) {
        EXPECT_FALSE(e.report.empty());
        // Every list of the listing is numbered from 1 without a gap.
        auto numbered_in_order = [](const std::vector<ListedName>& list) {
            for (size_t i = 0; i < list.size(); ++i)
                if (list[i].number != static_cast<int>(i) + 1) return false;
            return true;
        };
        EXPECT_TRUE(numbered_in_order(info.names.samples));
        for (size_t i = 0; i < info.names.instruments.size(); ++i) {
            EXPECT_EQ(info.names.instruments[i].name.number, static_cast<int>(i) + 1);
            EXPECT_TRUE(numbered_in_order(info.names.instruments[i].samples));
        }
    }
}

void examine_prefixes(const std::vector<uint8_t>& bytes, const std::string& label, bool unpack) {
    for (size_t n : prefix_lengths(bytes.size())) {
        std::vector<uint8_t> prefix(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(n));
        SCOPED_TRACE(label + " cut to " + std::to_string(n) + " bytes");
        expect_record_within_bounds(*examine_bytes(prefix, "test.mod", unpack));
        // Stops at the first bad length instead of repeating the failure for thousands more.
        // HasFailure covers the whole running test, so an earlier failure in it also ends this
        // loop after one prefix.
        if (::testing::Test::HasFailure()) return;
    }
}

} // namespace sondrix::test
