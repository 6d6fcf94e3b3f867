// The JSON writer against nlohmann::json building and dumping the same
// objects, and the console report of the same files, all on records held
// in memory: what the choice of the small writer rests on.
#include <benchmark/benchmark.h>

#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "driver/catalogue_entry.h"
#include "driver/examine.h"
#include "driver/json_form.h"
#include "driver/report.h"
#include "formats/module_info.h"

using namespace sondrix;

namespace {

// The report benchmark reads info and the two JSON benchmarks read entry. The pointer lets an
// Examined move into the vector without moving the ModuleInfo itself.
struct Examined {
    std::unique_ptr<ModuleInfo> info;
    CatalogueEntry entry;
};

// Every corpus file beside the project and every example that has a kind.
const std::vector<Examined>& examined_files() {
    // Built once, at the first call, and shared by the three benchmarks. Each of them fetches the
    // list before its timing loop, so reading and identifying the files stays out of the measured
    // time.
    static const std::vector<Examined> files = [] {
        std::vector<std::string> paths;
        std::string corpus = std::string(SONDRIX_SOURCE_DIR) + "/../shared/corpus";
        // The iterator throws on a missing directory, so an absent corpus is tested for first; the
        // examples directory has to exist.
        if (std::filesystem::exists(corpus))
            for (const auto& e : std::filesystem::recursive_directory_iterator(corpus))
                if (e.is_regular_file()) paths.push_back(e.path().string());
        for (const auto& e :
             std::filesystem::directory_iterator(std::string(SONDRIX_SOURCE_DIR) + "/examples"))
            paths.push_back(e.path().string());
        std::vector<Examined> out;
        for (const std::string& path : paths) {
            std::ifstream in(path, std::ios::binary);
            std::vector<uint8_t> bytes(std::istreambuf_iterator<char>(in), {});
            OpenFile file(std::make_unique<MemorySource>(bytes));
            auto info = std::make_unique<ModuleInfo>();
            MessageLocator locator;
            Identification found = identify_file(file, *info, locator);
            // nlohmann_line() dereferences the entry's kind without a test, so a file without a
            // kind must not enter the list.
            if (!found.kind) continue;
            // The entry is made while the file is still open: file, bytes and locator end with
            // this pass, and only info and entry are kept.
            CatalogueEntry entry = identified_entry(*info, *found.kind, file.stream, locator);
            entry.given = entry.path = path;
            out.push_back({std::move(info), std::move(entry)});
        }
        return out;
    }();
    return files;
}

nlohmann::json names_of(const std::vector<ListedName>& names) {
    // Set to an array from the start, as a default json value is null: a file without names then
    // gives [] and not null.
    nlohmann::json list = nlohmann::json::array();
    for (const ListedName& n : names) list.push_back({{"number", n.number}, {"name", n.text}});
    return list;
}

// The same fields as the writer's, through the library.
std::string nlohmann_line(const CatalogueEntry& e) {
    nlohmann::json j;
    j["schema"] = json_schema_version;
    j["given"] = e.given;
    j["path"] = e.path;
    j["kind"] = kind_number(*e.kind);
    j["kind_id"] = kind_id(*e.kind);
    j["type"] = e.type_name;
    j["charset"] = charset_id(e.charset);
    j["song_name"] = e.song_name;
    j["channels"] = e.channels;
    // An absent value is written as null, so the key is there in every record.
    j["song_length"] = e.patterns ? nlohmann::json(*e.patterns) : nlohmann::json();
    j["song_length_text"] = e.song_length_text;
    j["size"] = e.size;
    j["samples"] = names_of(e.names.samples);
    nlohmann::json instruments = nlohmann::json::array();
    for (const ListedInstrument& i : e.names.instruments)
        instruments.push_back(
            {{"number", i.name.number}, {"name", i.name.text}, {"samples", names_of(i.samples)}});
    j["instruments"] = std::move(instruments);
    j["message"] = e.message ? nlohmann::json(*e.message) : nlohmann::json();
    // Indent -1 gives the compact form on one line. The replace handler puts U+FFFD where a name
    // is not valid UTF-8; the default handler would throw there.
    return j.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) + "\n";
}

void BM_JsonWriter(benchmark::State& state) {
    const auto& files = examined_files();
    for (auto _ : state) {
        std::string out;
        for (const Examined& f : files) append_json_line(out, f.entry);
        benchmark::DoNotOptimize(out);
    }
    // Counted in files, not passes: 10 passes over 50 files are 500 items, so the rates of the
    // three benchmarks compare directly.
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(files.size()));
}
BENCHMARK(BM_JsonWriter);

void BM_NlohmannJson(benchmark::State& state) {
    const auto& files = examined_files();
    for (auto _ : state) {
        std::string out;
        // Each record makes its own tree and its own string, which is then copied onto out; all of
        // that is in the measured time.
        for (const Examined& f : files) out += nlohmann_line(f.entry);
        benchmark::DoNotOptimize(out);
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(files.size()));
}
BENCHMARK(BM_NlohmannJson);

// What -c writes for the same records, song messages left out.
void BM_ConsoleReport(benchmark::State& state) {
    const auto& files = examined_files();
    for (auto _ : state) {
        std::string out;
        for (const Examined& f : files) out += console_report_main(*f.info);
        benchmark::DoNotOptimize(out);
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(files.size()));
}
BENCHMARK(BM_ConsoleReport);

} // namespace

BENCHMARK_MAIN();
