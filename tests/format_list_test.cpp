// What outside formats/ names the kinds (the JSON schema, the README and the
// manual page, the fuzz dictionary; the contrib entries in contrib_test.cpp) against the one
// list of formats. A new format fails here until each names it; the
// failure gives the text to put in.
#include <gtest/gtest.h>

#include <dirent.h>

#include <cctype>
#include <map>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "formats/byte_source.h"
#include "formats/detect.h"
#include "formats/format.h"
#include "formats/reader.h"
#include "tests/test_support.h"
#include "text/charset.h"

namespace sondrix::test {
namespace {

const std::string source = SONDRIX_SOURCE_DIR;

std::vector<const Format*> formats_by_number() {
    std::vector<const Format*> formats;
    for (Kind kind : all_kinds()) formats.push_back(&format_of(kind));
    return formats;
}

int highest_kind_number() {
    return kind_number(all_kinds().back());
}

// "`protracker`, `fasttracker_taketracker`, ...", in kind number order.
std::string quoted_ids() {
    std::string ids;
    for (const Format* f : formats_by_number())
        ids += (ids.empty() ? "`" : ", `") + std::string(f->id) + "`";
    return ids;
}

// The line of text that contains key.
std::string line_with(const std::string& text, const std::string& key) {
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        if (line.find(key) != std::string::npos) return line;
    return {};
}

// The kinds of the examples that list names: the tracker modules, as the
// opening sentences count them (MPEG and WAVE files list none).
std::set<Kind> module_kinds() {
    std::set<Kind> modules;
    std::string dir = source + "/examples";
    DIR* d = opendir(dir.c_str());
    if (!d) return modules;
    while (dirent* entry = readdir(d)) {
        if (entry->d_name[0] == '.') continue;
        auto e = examine_bytes(read_file(dir + "/" + entry->d_name), entry->d_name);
        if (e->kind && e->info.names.form != ListForm::none) modules.insert(*e->kind);
    }
    closedir(d);
    return modules;
}

TEST(FormatList, KindsAreNumberedOneByOneWithARecordEach) {
    std::vector<Kind> kinds = all_kinds();
    for (size_t i = 0; i < kinds.size(); ++i)
        EXPECT_EQ(kind_number(kinds[i]), static_cast<int>(i + 1))
            << "no record in formats/format_list.cpp for kind number " << i + 1;
    std::set<std::string_view> ids, extensions;
    for (const Format* f : formats_by_number()) {
        EXPECT_TRUE(ids.insert(f->id).second) << f->id << " twice";
        EXPECT_FALSE(f->id.empty());
        EXPECT_EQ(f->id.find_first_not_of("abcdefghijklmnopqrstuvwxyz0123456789_"),
                  std::string_view::npos)
            << f->id;
        for (std::string_view e : f->extensions)
            EXPECT_EQ(e.find_first_not_of("abcdefghijklmnopqrstuvwxyz0123456789"),
                      std::string_view::npos)
                << f->id << ": " << e;
    }
}

TEST(FormatList, SchemaNamesEveryKind) {
    auto schema = nlohmann::json::parse(read_text(source + "/schema/catalogue-1.json"));
    const auto& properties = schema["definitions"]["identified"]["properties"];
    nlohmann::json ids = nlohmann::json::array();
    for (const Format* f : formats_by_number()) ids.push_back(std::string(f->id));
    nlohmann::json kind = {{"type", "integer"}, {"minimum", 1}, {"maximum", highest_kind_number()}};
    EXPECT_EQ(properties["kind"], kind)
        << "schema/catalogue-1.json, definitions/identified/properties: \"kind\": " << kind.dump();
    EXPECT_EQ(properties["kind_id"]["enum"], ids)
        << "schema/catalogue-1.json, definitions/identified/properties/kind_id: \"enum\": "
        << ids.dump(2);
}

TEST(FormatList, ReadmeAndManualNameEveryKind) {
    const std::string readme = read_text(source + "/README.md");
    const std::string numbers = "1 to " + std::to_string(highest_kind_number());
    const std::string kind_row = "| `kind` | integer | " + numbers + ", the kind's number |";
    EXPECT_EQ(line_with(readme, "| `kind` |"), kind_row) << "README.md:\n" << kind_row;
    const std::string id_row = "| `kind_id` | string | a stable name: " + quoted_ids() + " |";
    EXPECT_EQ(line_with(readme, "| `kind_id` |"), id_row) << "README.md:\n" << id_row;

    const std::string manual = read_text(source + "/doc/sondrix.1");
    EXPECT_NE(manual.find("\nInteger " + numbers + ", a stable lower-case name\n"),
              std::string::npos)
        << "doc/sondrix.1, under .BR kind: Integer " << numbers << ", a stable lower-case name";

    const std::string modules =
        "tracker modules of " + std::to_string(module_kinds().size()) + " kinds";
    EXPECT_NE(readme.find(modules), std::string::npos) << "README.md, first paragraph: " << modules;
    EXPECT_NE(manual.find(modules), std::string::npos) << "doc/sondrix.1, DESCRIPTION: " << modules;
}

// Text as the README's prose may break it: lower case, no blanks.
std::string squeezed(std::string_view text) {
    std::string out;
    for (char c : text)
        if (!std::isspace(static_cast<unsigned char>(c)))
            out += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

// The kind's type name as prose names it: without a note in brackets, a
// version with a dot, or the other name before a comma ("Composd1,
// Extended 669" is Extended 669).
std::string prose_name(const Format& f) {
    std::string name = f.descriptor.type_name;
    if (size_t comma = name.find(", "); comma != std::string::npos) name = name.substr(comma + 2);
    if (size_t bracket = name.find(" ("); bracket != std::string::npos) name.resize(bracket);
    if (size_t blank = name.rfind(' ');
        blank != std::string::npos && name.find('.', blank) != std::string::npos)
        name.resize(blank);
    return squeezed(name);
}

// "Playing time" names the module kinds that have one and those that keep
// the pattern count, from their records' song decoders.
TEST(FormatList, PlayingTimeSectionNamesEveryModuleKind) {
    const std::string readme = read_text(source + "/README.md");
    const size_t timed_at = readme.find("- Kinds with a playing time:");
    const size_t others_at = readme.find("other kinds (", timed_at);
    const size_t others_end = readme.find(')', others_at);
    ASSERT_NE(others_end, std::string::npos) << "README.md: no lists of kinds under Playing time";
    const std::string timed = squeezed(readme.substr(timed_at, others_at - timed_at));
    const std::string others = squeezed(readme.substr(others_at, others_end - others_at));
    for (Kind kind : module_kinds()) {
        const Format& f = format_of(kind);
        const bool decoded = f.decode_song != no_song_decoder;
        EXPECT_NE((decoded ? timed : others).find(prose_name(f)), std::string::npos)
            << "README.md, Playing time: name " << f.descriptor.type_name << " among "
            << (decoded ? "the kinds with a playing time" : "the other kinds");
    }
}

// The charset row names, for each character set but the PC's, the module
// kinds that store their texts in it.
TEST(FormatList, ReadmeNamesTheCharacterSetOfEachModuleKind) {
    const std::string row = line_with(read_text(source + "/README.md"), "| `charset` |");
    ASSERT_FALSE(row.empty()) << "README.md: no charset row";
    for (Kind kind : module_kinds()) {
        const Format& f = format_of(kind);
        if (f.descriptor.charset == TextCharset::cp437) continue; // "PC trackers"
        const std::string set = "`" + std::string(charset_id(f.descriptor.charset)) + "` (";
        const size_t at = row.find(set);
        ASSERT_NE(at, std::string::npos) << "README.md, charset row: " << set << "...)";
        const std::string kinds = squeezed(row.substr(at, row.find(')', at) - at));
        std::string name = f.descriptor.type_name;
        name = name.substr(0, name.find('/')); // "Protracker/Noisetracker" is Protracker
        std::string prose = prose_name(f);
        EXPECT_TRUE(kinds.find(prose) != std::string::npos ||
                    kinds.find(squeezed(name)) != std::string::npos)
            << "README.md, charset row: name " << f.descriptor.type_name << " under " << set
            << "...)";
    }
}

std::optional<Kind> kind_of(const std::vector<uint8_t>& bytes) {
    MemorySource memory(bytes);
    Reader file(memory);
    return detect_format(file);
}

// A dictionary string as libFuzzer writes it: "..." with \xNN escapes.
std::string dictionary_entry(std::string_view bytes) {
    std::string entry = "\"";
    for (char c : bytes) {
        auto b = static_cast<uint8_t>(c);
        if (b >= 0x20 && b < 0x7F && c != '"' && c != '\\') {
            entry += c;
        } else {
            char hex[5];
            std::snprintf(hex, sizeof hex, "\\x%02x", b);
            entry += hex;
        }
    }
    return entry + "\"";
}

// The bytes of a dictionary line: "..." with \xNN, \\ and \" escapes.
std::string dictionary_bytes(const std::string& line) {
    std::string bytes;
    for (size_t i = 1; i + 1 < line.size(); ++i) {
        if (line[i] != '\\') {
            bytes += line[i];
        } else if (line[i + 1] == 'x' && i + 3 < line.size()) {
            bytes += static_cast<char>(std::stoi(line.substr(i + 2, 2), nullptr, 16));
            i += 3;
        } else {
            bytes += line[++i];
        }
    }
    return bytes;
}

// Each example's signatures: the runs of two or more bytes among its first
// that its detection needs, each byte changed alone making it another kind
// or none. A format whose test has one (the loose tests may have none) has
// a dictionary string that holds it or lies within it.
TEST(FormatList, FuzzDictionaryHoldsEverySignature) {
    std::vector<std::string> dictionary;
    std::istringstream dict(read_text(source + "/fuzz/fuzz_examine.dict"));
    for (std::string line; std::getline(dict, line);)
        if (line.starts_with("\"")) dictionary.push_back(dictionary_bytes(line));
    std::string dir = source + "/examples";
    DIR* d = opendir(dir.c_str());
    ASSERT_NE(d, nullptr);
    std::map<std::string, std::vector<uint8_t>> files;
    while (dirent* entry = readdir(d))
        if (entry->d_name[0] != '.') files[entry->d_name] = read_file(dir + "/" + entry->d_name);
    closedir(d);
    for (auto& [name, bytes] : files) {
        std::optional<Kind> kind = kind_of(bytes);
        if (!kind) continue;
        const size_t head = std::min<size_t>(bytes.size(), Probe::head_size);
        std::vector<bool> needed(head + 1, false);
        for (size_t i = 0; i < head; ++i) {
            bytes[i] ^= 0xFF;
            needed[i] = kind_of(bytes) != kind;
            bytes[i] ^= 0xFF;
        }
        std::string missing;
        bool found = false;
        for (size_t i = 0; i < head;) {
            size_t end = i;
            while (needed[end]) ++end;
            if (end - i >= 2) {
                std::string run(bytes.begin() + i, bytes.begin() + end);
                for (const std::string& known : dictionary)
                    if (known.size() >= 2 && (run.find(known) != std::string::npos ||
                                              known.find(run) != std::string::npos))
                        found = true;
                missing += "\n" + dictionary_entry(run);
            }
            i = std::max(end, i + 1);
        }
        EXPECT_TRUE(found || missing.empty())
            << name << " (" << kind_id(*kind)
            << "): fuzz/fuzz_examine.dict holds none of its signatures:" << missing;
    }
}

} // namespace
} // namespace sondrix::test
