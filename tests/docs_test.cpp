// The manual page, its plain-text rendering and the README against the
// options the program knows.
#include <gtest/gtest.h>

#include <regex>
#include <set>
#include <sstream>

#include "driver/options.h"
#include "tests/process.h"
#include "tests/test_support.h"

namespace sondrix::test {
namespace {

const std::string source = SONDRIX_SOURCE_DIR;
const std::string manual = source + "/doc/sondrix.1";
const std::string groff = "/usr/bin/groff";

// The manual as doc/sondrix.txt holds it (`make doc`).
ProcessResult plain_manual() {
    return run_program(groff, {"-ww", "-man", "-Tascii", "-P-cbou", manual});
}

// The lines from the one that starts with heading up to the next line that
// ends the section.
std::string section(const std::string& text, const std::string& heading,
                    bool (*ends)(const std::string& line)) {
    std::istringstream in(text);
    std::string part;
    bool inside = false;
    for (std::string line; std::getline(in, line);) {
        if (inside && ends(line)) break;
        if (inside) part += line + "\n";
        if (line == heading) inside = true;
    }
    EXPECT_TRUE(inside) << heading;
    return part;
}

// Every option spelling named in a text: -x, --name (without =VALUE) and --.
std::set<std::string> options_named(const std::string& text) {
    static const std::regex option("^(--|--[a-z][a-z0-9-]*|-[A-Za-z?])(=.*)?$");
    std::set<std::string> names;
    std::string word;
    auto finish = [&] {
        while (!word.empty() && std::string(".,;:)").find(word.back()) != std::string::npos)
            word.pop_back();
        std::smatch match;
        if (std::regex_match(word, match, option)) names.insert(match[1]);
        word.clear();
    };
    for (char c : text) {
        if (std::isspace(static_cast<unsigned char>(c)) || c == '`' || c == '|' || c == '(' ||
            c == '"') {
            finish();
        } else {
            word += c;
        }
    }
    finish();
    return names;
}

TEST(Docs, ManualPageRendersWithoutWarnings) {
    ProcessResult r = run_program(groff, {"-ww", "-man", "-Tutf8", manual}, ".", "C.UTF-8");
    EXPECT_EQ(r.exit_code, 0);
    EXPECT_EQ(r.err, "");
    r = plain_manual();
    for (const char* part : {"SYNOPSIS", "OPTIONS", "VIEWER", "HOST INVOCATION", "OUTPUT",
                             "EXIT STATUS", "FILES", "EXAMPLES"}) {
        EXPECT_NE(r.out.find("\n" + std::string(part) + "\n"), std::string::npos) << part;
    }
}

TEST(Docs, PlainTextGuideIsTheManualInEightyColumns) {
    ProcessResult r = plain_manual();
    ASSERT_EQ(r.exit_code, 0) << r.err;
    std::string guide = read_text(source + "/doc/sondrix.txt");
    EXPECT_EQ(guide, r.out) << "doc/sondrix.txt is older than doc/sondrix.1: run make doc";
    std::istringstream in(guide);
    for (std::string line; std::getline(in, line);) {
        EXPECT_LE(line.size(), 80u) << line;
        EXPECT_EQ(line.find_first_of("\b\x1b"), std::string::npos) << line;
    }
}

// A new option is a row of the table, a paragraph of OPTIONS in sondrix.1 and
// a row of README's Options table: all three must name the same options.
TEST(Docs, HelpManualAndReadmeNameTheSameOptions) {
    std::string help =
        section(usage_text(), "Options:", [](const std::string& line) { return line.empty(); });
    std::set<std::string> from_help = options_named(help);
    for (const OptionRow& row : option_rows()) {
        if (row.short_name != '\0') {
            EXPECT_TRUE(from_help.count(std::string{'-', row.short_name}));
        }
        if (!row.long_name.empty()) {
            EXPECT_TRUE(from_help.count(std::string("--").append(row.long_name)));
        }
    }
    ProcessResult r = plain_manual();
    std::string man = section(
        r.out, "OPTIONS", [](const std::string& line) { return !line.empty() && line[0] != ' '; });
    std::string readme = section(read_text(source + "/README.md"), "### Options",
                                 [](const std::string& line) { return line.starts_with("#"); });
    EXPECT_EQ(options_named(man), from_help) << man;
    EXPECT_EQ(options_named(readme), from_help) << readme;
}

// The quick start names what `make run` and `make test` install, from the
// one list the Makefile and CI read.
TEST(Docs, ReadmeQuickStartNamesEveryPackage) {
    std::string quick_start =
        section(read_text(source + "/README.md"), "## Quick start",
                [](const std::string& line) { return line.starts_with("#"); });
    std::istringstream list(read_text(source + "/.ci/packages"));
    int named = 0;
    for (std::string line; std::getline(list, line);) {
        std::istringstream fields(line);
        std::string group, package;
        if (!(fields >> group >> package) || group.starts_with("#") || group == "ci") continue;
        std::regex word("(^|[^a-z0-9.+-])" +
                        std::regex_replace(package, std::regex("[.+]"), "\\$&") +
                        "($|[^a-z0-9+-])");
        EXPECT_TRUE(std::regex_search(quick_start, word))
            << package << " is not in the quick start";
        ++named;
    }
    EXPECT_GT(named, 20);
}

TEST(Docs, PreviewManualPageRendersWithoutWarnings) {
    ProcessResult r = run_program(
        groff, {"-ww", "-man", "-Tutf8", source + "/doc/sondrix-preview.1"}, ".", "C.UTF-8");
    EXPECT_EQ(r.exit_code, 0);
    EXPECT_EQ(r.err, "");
    r = run_program(groff, {"-man", "-Tascii", "-P-cbou", source + "/doc/sondrix-preview.1"});
    EXPECT_NE(r.out.find("\nSYNOPSIS\n"), std::string::npos) << r.out;
}

} // namespace
} // namespace sondrix::test
