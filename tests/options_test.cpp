// The command-line parser: the classic rules kept, the GNU forms beside them.
#include <gtest/gtest.h>

#include <algorithm>

#include "driver/options.h"

namespace sondrix::test {
namespace {

using Strings = std::vector<std::string>;

// argv holds pointers into the strings of args, so args must stay unchanged until the parse
// returns. No program name goes in front.
CommandLine parse(const Strings& args, std::span<const OptionRow> rows = option_rows()) {
    std::vector<const char*> argv;
    for (const std::string& arg : args) argv.push_back(arg.c_str());
    return parse_command_line(argv, rows);
}

TEST(Options, ClassicAndGnuForms) {
    // The first argument has rights that later ones lack: "-h" there asks for the syntax, but
    // after a.mod it is unsupported, and "/?" after "/m.mod" is a file pattern. A request such as
    // --help ends the reading, so the "-c" after it leaves console false.
    struct {
        Strings args;
        Request request;
        bool console;
        Strings patterns;
        Strings unsupported;
        // Unsupported options that stood before the one turning the console on: -x, -cfoo, -y
        // gives 1. Without a console option it counts them all.
        size_t before_console;
    } cases[] = {
        {{}, Request::syntax, false, {}, {}, 0},
        {{"-h"}, Request::syntax, false, {}, {}, 0},
        {{"-?x", "a.mod"}, Request::syntax, false, {}, {}, 0},
        {{"/h"}, Request::syntax, false, {}, {}, 0},
        {{"/?", "--help"}, Request::syntax, false, {}, {}, 0},
        {{"-H"}, Request::files, false, {}, {"-H"}, 1},
        {{"a.mod", "-h", "-?"}, Request::files, false, {"a.mod"}, {"-h", "-?"}, 2},
        {{"/MEM1234", "--help"}, Request::host, false, {}, {}, 0},
        {{"/m.mod", "/?"}, Request::files, false, {"/m.mod", "/?"}, {}, 0},
        // Options act wherever they stand; only the second character counts.
        {{"-x", "a.mod", "-cfoo", "-y", "-s", "-sx"},
         Request::files,
         true,
         {"a.mod"},
         {"-x", "-y"},
         1},
        {{"-", "-c", "-c"}, Request::files, true, {}, {"-"}, 1},
        {{"--console", "-z", "b.xm"}, Request::files, true, {"b.xm"}, {"-z"}, 0},
        {{"--consol", "--colour=x"}, Request::usage_error, false, {}, {}, 0},
        {{"-x", "--", "--colour=x"}, Request::files, false, {"--colour=x"}, {"-x"}, 1},
        // "--" ends the options, so a file may be called -c.mod.
        {{"--", "-c.mod", "--help", "--"},
         Request::files,
         false,
         {"-c.mod", "--help", "--"},
         {},
         0},
        {{"a.mod", "--help", "-c"}, Request::help, false, {"a.mod"}, {}, 0},
        {{"-c", "--version", "--help"}, Request::version, true, {}, {}, 0},
        {{"--console=yes"}, Request::usage_error, false, {}, {}, 0},
    };
    for (auto& c : cases) {
        CommandLine line = parse(c.args);
        std::string context = ::testing::PrintToString(c.args);
        EXPECT_EQ(line.request, c.request) << context;
        EXPECT_EQ(line.console, c.console) << context;
        EXPECT_EQ(line.patterns, c.patterns) << context;
        EXPECT_EQ(line.unsupported, c.unsupported) << context;
        EXPECT_EQ(line.unsupported_before_console, c.before_console) << context;
    }
}

// Rows of another table, for the ways a value reaches an option.
struct Picked {
    // Static, because pick gets just the command line and the value. It outlives a parse, so each
    // case must clear it first.
    static inline std::string value;
};

// A returned string refuses the value and becomes usage_error word for word, as "--jobs=" shows;
// nullopt accepts it.
std::optional<std::string> pick(CommandLine&, std::string_view value) {
    if (value.empty()) return "empty value";
    Picked::value = value;
    return std::nullopt;
}

// The third field decides whether an option takes a value: "N" makes jobs demand one, while the
// empty string makes "--console=1" an error.
constexpr OptionRow value_rows[] = {
    {'j', "jobs", "N", "run N at once", pick},
    {'c', "console", "", "console",
     [](CommandLine& line, std::string_view) {
         line.console = true;
         // Spelt out in full, since a bare std::nullopt would give the lambda the return type
         // std::nullopt_t instead of pick's.
         return std::optional<std::string>();
     }},
};

// A separate value is taken whatever it looks like: "-j", "-5" gives "-5". An error stops the
// reading but keeps the patterns found before it, so "a" stays and the "b" after "--console=1" is
// not reached.
TEST(Options, ValuesAndErrors) {
    struct {
        Strings args;
        Request request;
        std::string value;
        Strings patterns;
        std::string error;
    } cases[] = {
        {{"-j4", "a"}, Request::files, "4", {"a"}, ""},
        {{"-j", "-5", "a"}, Request::files, "-5", {"a"}, ""},
        {{"--jobs=7"}, Request::files, "7", {}, ""},
        {{"--jobs", "8", "a"}, Request::files, "8", {"a"}, ""},
        {{"a", "--jobs"}, Request::usage_error, "", {"a"}, "option '--jobs' requires an argument"},
        {{"a", "-j"}, Request::usage_error, "", {"a"}, "option '-j' requires an argument"},
        {{"--jobs="}, Request::usage_error, "", {}, "empty value"},
        {{"--console=1", "b"},
         Request::usage_error,
         "",
         {},
         "option '--console' doesn't allow an argument"},
    };
    for (auto& c : cases) {
        // Otherwise the "8" of the row before would show through where {"a", "--jobs"} expects an
        // empty value.
        Picked::value.clear();
        CommandLine line = parse(c.args, value_rows);
        std::string context = ::testing::PrintToString(c.args);
        EXPECT_EQ(line.request, c.request) << context;
        EXPECT_EQ(Picked::value, c.value) << context;
        EXPECT_EQ(line.patterns, c.patterns) << context;
        EXPECT_EQ(line.usage_error, c.error) << context;
    }
}

TEST(Options, FieldsNameTheListColumns) {
    CommandLine line = parse({"--list", "--fields=path,tracker,duration", "a"});
    EXPECT_EQ(line.request, Request::files);
    EXPECT_EQ(line.list_columns.size(), 3u);
    line = parse({"--list", "--fields", "path,nope", "a"});
    EXPECT_EQ(line.request, Request::usage_error);
    // rfind from position 0 matches at the start or not at all, so the rest of the field list may
    // change freely.
    EXPECT_EQ(line.usage_error.rfind("unknown field 'nope' for --fields (path,type,", 0), 0u)
        << line.usage_error;
}

TEST(Options, UsageTextListsEveryRowWithinEightyColumns) {
    std::string text = usage_text(value_rows);
    // The newlines pin the whole line. Help starts after 18 characters: an indent of 2, the 13 of
    // "-c, --console" and a gap of 3; "-j, --jobs=N" has 12 and so gets 4 spaces.
    EXPECT_NE(text.find("\n  -j, --jobs=N    run N at once\n"), std::string::npos) << text;
    EXPECT_NE(text.find("\n  -c, --console   console\n"), std::string::npos) << text;
    EXPECT_NE(text.find("\n  --              end of options"), std::string::npos) << text;
    std::string own = usage_text();
    for (const OptionRow& row : option_rows()) {
        // The help must appear unbroken, so usage_text cannot wrap it to meet the width checked
        // below.
        EXPECT_NE(own.find(row.help), std::string::npos) << row.help;
    }
    for (const std::string& text_of : {text, own}) {
        size_t start = 0;
        // end - start leaves out the newline, so a line of exactly 80 characters passes.
        for (size_t end; (end = text_of.find('\n', start)) != std::string::npos; start = end + 1) {
            EXPECT_LE(end - start, 80u) << text_of.substr(start, end - start);
        }
    }
}

} // namespace
} // namespace sondrix::test
