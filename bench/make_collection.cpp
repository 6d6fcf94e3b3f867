// Builds the benchmark's collection: count files in directories of at most
// 1000, made of whole copies of the source files, copies cut short at some
// point, and files of no kind (random bytes, text, empty files).
//   make_collection OUT_DIR COUNT SOURCE_FILE...
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Index 2500 goes to directory d2, as 2500 / 1000 is 2.
constexpr size_t files_per_dir = 1000;

// A path that cannot be opened gives an empty vector, just as an empty file does.
std::vector<char> read_all(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<char>(std::istreambuf_iterator<char>(in), {});
}

void write_file(const fs::path& path, const char* data, size_t n) {
    std::ofstream out(path, std::ios::binary);
    out.write(data, static_cast<std::streamsize>(n));
    // A failed open leaves the stream in a failed state too, so this one test covers it along with
    // the write.
    if (!out) {
        std::fprintf(stderr, "make_collection: cannot write %s\n", path.c_str());
        std::exit(1);
    }
}

} // namespace

int main(int argc, char** argv) {
    // At least one source is needed: the loop below takes i modulo their number.
    if (argc < 4) {
        std::fprintf(stderr, "usage: make_collection OUT_DIR COUNT SOURCE_FILE...\n");
        return 2;
    }
    fs::path out = argv[1];
    size_t count = std::strtoul(argv[2], nullptr, 10);
    std::vector<std::vector<char>> sources;
    std::vector<std::string> names;
    for (int i = 3; i < argc; ++i) {
        sources.push_back(read_all(argv[i]));
        names.push_back(fs::path(argv[i]).filename().string());
    }

    // The files depend on the order of the draws, so one draw more or less changes every random
    // length and byte after it.
    std::mt19937 random(20000); // the same collection on every run
    size_t whole = 0, cut = 0, unknown = 0;
    std::vector<char> noise;
    for (size_t i = 0; i < count; ++i) {
        fs::path dir = out / ("d" + std::to_string(i / files_per_dir));
        // The first index of each thousand makes the directory that the next 999 rely on.
        if (i % files_per_dir == 0) fs::create_directories(dir);
        char number[32];
        std::snprintf(number, sizeof number, "%06zu-", i);
        const std::string prefix = number;
        size_t s = i % sources.size();
        // Out of every ten files six are whole, two cut, one noise and one text: a count of 1000
        // gives 600, 200, 100 and 100.
        switch (i % 10) {
        case 0:
        case 1:
        case 2:
        case 3:
        case 4:
        case 5:
            write_file(dir / (prefix + names[s]), sources[s].data(), sources[s].size());
            ++whole;
            break;
        case 6:
        case 7: {
            // The remainder is below the size, so a cut copy lacks at least its last byte and may
            // be empty. An empty source is kept away from the modulo, which would divide by zero.
            size_t n = sources[s].empty() ? 0 : random() % sources[s].size();
            write_file(dir / (prefix + "cut-" + names[s]), sources[s].data(), n);
            ++cut;
            break;
        }
        case 8: {
            // From 0 to 16383 bytes; a length of 0 makes one of the empty files, as does a text of
            // 0 lines below.
            noise.resize(random() % 16384);
            for (char& c : noise) c = static_cast<char>(random());
            write_file(dir / (prefix + "noise.mod"), noise.data(), noise.size());
            ++unknown;
            break;
        }
        default: {
            std::string text;
            size_t lines = random() % 200;
            for (size_t l = 0; l < lines; ++l) text += "line " + std::to_string(l) + " of a text\n";
            write_file(dir / (prefix + "notes.txt"), text.data(), text.size());
            ++unknown;
            break;
        }
        }
    }
    std::printf("collection: %zu files (%zu whole copies, %zu cut short, %zu of no kind) in %s\n",
                count, whole, cut, unknown, out.c_str());
    return 0;
}
