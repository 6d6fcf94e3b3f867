// The examination alone, on files held in memory: detection, handler, name
// reader and console report, one benchmark per kind; and the playing time
// (pattern decoding and song walk) of each kind that has one.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "driver/examine.h"
#include "driver/report.h"
#include "formats/module_info.h"
#include "formats/playing_time.h"

using namespace sondrix;

namespace {

std::vector<uint8_t> read_file(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

// One file of each kind, named "kind name", taken from the corpus beside the
// project first and from the bundled examples for the kinds it lacks.
std::map<std::string, std::vector<uint8_t>> sample_files() {
    std::vector<std::string> paths;
    std::string corpus = std::string(SONDRIX_SOURCE_DIR) + "/../shared/corpus";
    std::ifstream manifest(corpus + "/MANIFEST.tsv");
    std::string line;
    std::getline(manifest, line);
    while (std::getline(manifest, line))
        paths.push_back(corpus + "/" + line.substr(0, line.find('\t')));
    for (const auto& e :
         std::filesystem::directory_iterator(std::string(SONDRIX_SOURCE_DIR) + "/examples"))
        paths.push_back(e.path().string());

    std::map<std::string, std::vector<uint8_t>> files;
    auto info = std::make_unique<ModuleInfo>();
    for (const std::string& path : paths) {
        std::vector<uint8_t> bytes = read_file(path);
        OpenFile file(std::make_unique<MemorySource>(bytes));
        MessageLocator locator;
        Identification found = identify_file(file, *info, locator);
        char name[64];
        std::snprintf(name, sizeof name, "%02d %s", found.kind ? kind_number(*found.kind) : 0,
                      found.kind              ? info->current_descriptor.type_name
                      : found.packed_module() ? "packed module"
                                              : "not recognised");
        if (!files.count(name)) files.emplace(name, std::move(bytes));
    }
    return files;
}

// The bytes in place, so that what is timed is the examination and not a
// copy of the file.
class ViewSource final : public ByteSource {
  public:
    explicit ViewSource(const std::vector<uint8_t>& bytes) : bytes_(bytes) {}
    uint64_t size() const override { return bytes_.size(); }
    size_t read_outside_window(uint64_t offset, void* dst, size_t n) override {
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
        Identification found = identify_file(file, *info, locator);
        if (found.kind) {
            std::string report = console_report_main(*info);
            if (locator.offset != 0) report += console_report_message(file.stream, locator, *info);
            benchmark::DoNotOptimize(report.data());
        }
        benchmark::DoNotOptimize(found);
    }
    state.SetItemsProcessed(state.iterations());
}

// The playing time alone: pattern decoding and the song walk, on a file
// whose handler has already run.
void playing_time(benchmark::State& state, const std::vector<uint8_t>& bytes) {
    auto info = std::make_unique<ModuleInfo>();
    OpenFile file(std::make_unique<ViewSource>(bytes));
    MessageLocator locator;
    Identification found = identify_file(file, *info, locator);
    for (auto _ : state) {
        PlayingTime time = find_playing_time(*found.kind, file.stream, *info);
        benchmark::DoNotOptimize(time);
    }
    state.SetItemsProcessed(state.iterations());
}

bool has_playing_time(const std::vector<uint8_t>& bytes) {
    auto info = std::make_unique<ModuleInfo>();
    OpenFile file(std::make_unique<ViewSource>(bytes));
    MessageLocator locator;
    Identification found = identify_file(file, *info, locator);
    return found.kind && find_playing_time(*found.kind, file.stream, *info).available();
}

} // namespace

int main(int argc, char** argv) {
    static const std::map<std::string, std::vector<uint8_t>> files = sample_files();
    for (const auto& [kind, bytes] : files) {
        benchmark::RegisterBenchmark(("examine/" + kind).c_str(),
                                     [&bytes](benchmark::State& s) { examine(s, bytes); });
        if (has_playing_time(bytes))
            benchmark::RegisterBenchmark(("playing_time/" + kind).c_str(),
                                         [&bytes](benchmark::State& s) { playing_time(s, bytes); });
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
