// The examination alone, on files held in memory: detection, handler, name
// reader and console report, one benchmark per kind. Uses the first corpus
// file of each kind beside the project, else the bundled examples.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "driver/examine.h"
#include "driver/report.h"
#include "formats/module_info.h"

using namespace sondrix;

namespace {

std::vector<uint8_t> read_file(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

// Kind name -> one file of that kind.
std::map<std::string, std::string> sample_files() {
    std::map<std::string, std::string> files;
    std::string corpus = std::string(SONDRIX_SOURCE_DIR) + "/../shared/corpus";
    std::ifstream manifest(corpus + "/MANIFEST.tsv");
    std::string line;
    std::getline(manifest, line);
    while (std::getline(manifest, line)) {
        std::vector<std::string> col;
        std::stringstream fields(line);
        for (std::string f; std::getline(fields, f, '\t');) col.push_back(f);
        if (col.size() > 6 && !files.count(col[6])) files[col[6]] = corpus + "/" + col[0];
    }
    if (files.empty()) {
        for (const char* name : {"protracker.mod", "soundtracker.mod", "startrekker.mod",
                                 "taketracker.mod", "octalyser.mod", "stream.mp3", "silence.wav"})
            files[name] = std::string(SONDRIX_SOURCE_DIR) + "/examples/" + name;
    }
    return files;
}

// The bytes in place, so that what is timed is the examination and not a
// copy of the file.
class ViewSource final : public ByteSource {
  public:
    explicit ViewSource(const std::vector<uint8_t>& bytes) : bytes_(bytes) {}
    uint64_t size() const override { return bytes_.size(); }
    size_t read_at(uint64_t offset, void* dst, size_t n) override {
        if (offset >= bytes_.size()) return 0;
        n = std::min<size_t>(n, bytes_.size() - offset);
        std::memcpy(dst, bytes_.data() + offset, n);
        return n;
    }

  private:
    const std::vector<uint8_t>& bytes_;
};

void examine(benchmark::State& state, const std::vector<uint8_t>& bytes) {
    auto info = std::make_unique<ModuleInfo>();
    for (auto _ : state) {
        OpenFile file(std::make_unique<ViewSource>(bytes));
        MessageLocator locator;
        int kind = identify_file(file, *info, locator);
        if (kind > 0) {
            std::string report = console_report_main(*info);
            if (locator.offset != 0) report += console_report_message(file.stream, locator, *info);
            benchmark::DoNotOptimize(report.data());
        }
        benchmark::DoNotOptimize(kind);
    }
    state.SetItemsProcessed(state.iterations());
}

} // namespace

int main(int argc, char** argv) {
    static std::vector<std::vector<uint8_t>> held;
    std::map<std::string, std::string> files = sample_files();
    held.reserve(files.size());
    for (const auto& [kind, path] : files) {
        held.push_back(read_file(path));
        const std::vector<uint8_t>& bytes = held.back();
        benchmark::RegisterBenchmark(("examine/" + kind).c_str(),
                                     [&bytes](benchmark::State& s) { examine(s, bytes); });
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
