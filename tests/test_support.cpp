#include "tests/test_support.h"

#include <fstream>
#include <iterator>
#include <sys/stat.h>

namespace sondrix::test {

std::unique_ptr<Examined> examine_bytes(const std::vector<uint8_t>& bytes, const char* file_name) {
    auto e = std::make_unique<Examined>();
    OpenFile file(std::make_unique<MemorySource>(bytes));
    set_cell(e->info.file_name, sizeof e->info.file_name, file_name);
    e->kind = identify_file(file, e->info, e->locator);
    if (e->kind <= 0) return e;
    e->report = console_report_main(e->info);
    if (e->locator.offset != 0) {
        MessageLocator copy = e->locator;
        load_song_message(file.stream, copy, e->info.message);
        for (int i = 0; i < copy.line_count; ++i) {
            MessageLine line = message_line(e->info.message, copy, i);
            e->message.emplace_back(line.text, line.length);
        }
        free_song_message(e->info.message);
        e->report += console_report_message(file.stream, e->locator, e->info);
    }
    return e;
}

std::optional<std::string> corpus_dir() {
    std::string dir = std::string(SONDRIX_SOURCE_DIR) + "/../shared/corpus";
    struct stat st;
    if (::stat((dir + "/MANIFEST.tsv").c_str(), &st) != 0) return std::nullopt;
    return dir;
}

std::vector<uint8_t> read_file(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

} // namespace sondrix::test
