// The catalogue forms through the real binary: JSON Lines that a real parser
// reads and the shipped schema accepts, the same output on many threads as
// on one, errors as objects, folders walked, the MD5 in every form.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <sstream>

#include "driver/content_hash.h"
#include "driver/json_form.h"
#include "driver/run.h"
#include "tests/archive_fixtures.h"
#include "tests/process.h"
#include "tests/test_support.h"
#include "tests/tmux_session.h"

namespace sondrix::test {
namespace {

using nlohmann::json;

// Each line must be a whole JSON value of its own. One that does not parse, an empty line
// included, records a failure that shows the line and adds nothing, so the callers check the size
// before they index.
std::vector<json> json_lines(const std::string& out) {
    std::vector<json> objects;
    std::istringstream lines(out);
    for (std::string line; std::getline(lines, line);) {
        EXPECT_NO_THROW(objects.push_back(json::parse(line))) << line;
    }
    return objects;
}

// Python exits with 0 only when the import succeeds, so this checks for the module itself and not
// just for the interpreter.
bool have_jsonschema() {
    return run_program("/usr/bin/python3", {"-c", "import jsonschema"}).exit_code == 0;
}

// Checks every line of a JSON Lines file against the schema; prints the
// first failures.
constexpr const char validate_script[] = R"(
import json, sys, jsonschema
schema = json.load(open(sys.argv[1]))
validator = jsonschema.Draft7Validator(schema)
bad = 0
for number, line in enumerate(open(sys.argv[2], encoding='utf-8'), 1):
    for error in validator.iter_errors(json.loads(line)):
        bad += 1
        if bad <= 5:
            print(number, error.message[:300])
sys.exit(1 if bad else 0)
)";

// Also with -t, whose objects carry the playing time.
TEST(CatalogueRun, CorpusObjectsParseAndValidateAgainstTheSchema) {
    SONDRIX_REQUIRE_CORPUS(corpus);
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"--json", "-r", corpus},
          std::vector<std::string>{"--json", "-t", "-r", corpus}}) {
        // args[1] is "-r" in the first pass and "-t" in the second, so a failure shows which of
        // the two runs it came from.
        SCOPED_TRACE(args[1]);
        TempDir dir;
        std::string out_path = dir.path() + "/corpus.jsonl";
        ProcessResult r = run_sondrix(args, ".", "C.UTF-8", out_path);
        EXPECT_EQ(r.exit_code, 0);
        EXPECT_EQ(r.err, "") << "no banner, no notices for a readable tree";
        std::ifstream in(out_path, std::ios::binary);
        std::string out((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        std::vector<json> objects = json_lines(out);
        // Both counts are lower bounds, so the corpus may grow without changes here. Files that
        // could not be read as songs still have an object, with an "error" member, and count only
        // towards the first bound.
        ASSERT_GT(objects.size(), 500u);
        size_t identified = 0;
        for (const json& o : objects) {
            EXPECT_EQ(o["schema"], json_schema_version) << o.dump();
            if (!o.contains("error")) ++identified;
        }
        EXPECT_GT(identified, 400u);

        // The parsing and the counts of this pass come before the skip, so their failures are
        // recorded even where the Python module is absent.
        if (!have_jsonschema())
            GTEST_SKIP() << "python3-jsonschema absent: the schema check skipped";
        std::string script = dir.path() + "/validate.py";
        // The unnamed stream is destroyed at the end of this statement, which flushes and closes
        // the script before Python opens it.
        std::ofstream(script) << validate_script;
        ProcessResult check = run_program(
            "/usr/bin/python3",
            {script, std::string(SONDRIX_SOURCE_DIR) + "/schema/catalogue-1.json", out_path});
        EXPECT_EQ(check.exit_code, 0) << check.out << check.err;
    }
}

// The corpus is given twice, as a folder to walk and as a pattern, so the order must hold within
// one argument and from one argument to the next. The two runs also spell the option both ways,
// "-j1" joined and "-j", "8" apart.
TEST(CatalogueRun, ManyJobsWriteWhatOneJobWrites) {
    SONDRIX_REQUIRE_CORPUS(corpus);
    const std::vector<std::vector<std::string>> forms = {
        {"-c"}, {"-c", "--hash"}, {"--json", "--hash"}, {"--list"}};
    for (const auto& form : forms) {
        auto args = [&](std::vector<std::string> more) {
            std::vector<std::string> all = form;
            all.insert(all.end(), more.begin(), more.end());
            return all;
        };
        ProcessResult one = run_sondrix(args({"-j1", "-r", corpus, corpus + "/*"}));
        ProcessResult many = run_sondrix(args({"-j", "8", "-r", corpus, corpus + "/*"}));
        ASSERT_EQ(one.exit_code, 0);
        // Two empty outputs would be equal too; the size makes sure that there is something to
        // compare.
        EXPECT_GT(one.out.size(), 10000u) << form[0];
        // Compared inside EXPECT_TRUE, so that a difference does not print both outputs, which run
        // to many kilobytes.
        EXPECT_TRUE(one.out == many.out) << form[0] << ": standard output differs";
        EXPECT_EQ(one.err, many.err) << form[0];
    }
    // The classic report is the same with or without the new options.
    EXPECT_EQ(run_sondrix({"-c", corpus + "/*"}).out,
              run_sondrix({"-c", "-j", "4", corpus + "/*"}).out);
}

// The smallest module the tests need: a song name at the start and the "M.K." tag at 1080, whose 4
// bytes end the header at 1084. No pattern or sample data follows.
std::vector<uint8_t> mod(const std::string& song) {
    Bytes b(1084);
    b.text(0, song).text(1080, "M.K.");
    return b.data;
}

// Standard output and standard error are separate streams, so each could be right by itself while
// their order against each other changed with the number of jobs. Sending both to one file makes
// that order visible. The 300 songs, 300 text files and 50 linked folders give several jobs plenty
// of chances to finish out of turn.
TEST(CatalogueRun, NoticesFallInTheSamePlacesWhenBothStreamsGoToOneFile) {
    TempDir dir;
    mkdir((dir.path() + "/songs").c_str(), 0755);
    for (int i = 0; i < 300; ++i) {
        dir.file("songs/a" + std::to_string(i) + ".mod", mod("song " + std::to_string(i)));
        dir.file("songs/b" + std::to_string(i) + ".txt", {'h', 'i'});
    }
    // Loops of links give the walk's notices in the catalogue forms too.
    for (int i = 0; i < 50; ++i) {
        std::string folder = "songs/f" + std::to_string(i);
        mkdir((dir.path() + "/" + folder).c_str(), 0755);
        dir.file(folder + "/c.mod", mod("deep"));
        // From songs/fN the link leads back to songs, where the walk began. Following it with -L
        // has to end in a notice and not in a descent without end.
        ASSERT_EQ(symlink("..", (dir.path() + "/" + folder + "/up").c_str()), 0);
    }
    for (const std::string form : {"-c", "--json", "--list"}) {
        SCOPED_TRACE(form);
        auto both = [&](const std::string& jobs) {
            // The output lies beside the songs folder and not in it, so the walk does not meet the
            // file it is writing.
            std::string file = dir.path() + "/both" + jobs;
            // The shell opens the file once and 2>&1 makes standard error share it, so the bytes
            // land in the order they were written. The redirections must stay in this order:
            // reversed, standard error would go where standard output went before.
            std::string command = "cd " + shell_quoted(dir.path()) + " && " +
                                  shell_quoted(SONDRIX_BINARY) + " " + form + " -L -r -j" + jobs +
                                  " songs >" + shell_quoted(file) + " 2>&1";
            EXPECT_EQ(std::system(command.c_str()), 0);
            return read_text(file);
        };
        std::string one = both("1");
        // Without a notice in the output the comparison below would say nothing about where
        // notices fall.
        EXPECT_NE(one.find("walked already"), std::string::npos);
        EXPECT_TRUE(one == both("4")) << "the same bytes in the same order";
    }
}

TEST(CatalogueRun, ErrorsAreObjectsAndFoldersAreWalked) {
    TempDir dir;
    mkdir((dir.path() + "/sub").c_str(), 0755);
    dir.file("a.mod", mod("first"));
    dir.file("notes.txt", {'h', 'i'});
    dir.file("packed.mod", {'P', 'P', '2', '0', 0, 0, 0, 0});
    dir.file("sub/b.mod", mod("second"));

    // Four files and one pattern that matches nothing give five objects. The exit code stays 0 and
    // standard error stays empty, as the errors are part of the output.
    ProcessResult r = run_sondrix({"--json", "-r", ".", "missing*.xm"}, dir.path());
    EXPECT_EQ(r.exit_code, 0);
    EXPECT_EQ(r.err, "");
    std::vector<json> o = json_lines(r.out);
    ASSERT_EQ(o.size(), 5u) << r.out;
    EXPECT_EQ(o[0]["path"], "./a.mod");
    // "given" repeats the argument and "path" names the file found under it; the pattern without a
    // match, in the last object, has no "path".
    EXPECT_EQ(o[0]["given"], ".");
    EXPECT_EQ(o[0]["song_name"], "first");
    // The error objects are compared whole, so a member too many fails as well as one missing.
    EXPECT_EQ(o[1], json::parse(R"({"schema":1,"given":".","path":"./notes.txt",)"
                                R"("error":"not_supported"})"));
    EXPECT_EQ(o[2], json::parse(R"({"schema":1,"given":".","path":"./packed.mod",)"
                                R"("error":"packed","packer":"powerpacker"})"));
    EXPECT_EQ(o[3]["path"], "./sub/b.mod");
    EXPECT_EQ(o[4], json::parse(R"({"schema":1,"given":"missing*.xm","error":"not_found"})"));

    // The same walk in the classic report, with its notices: with -r each
    // file is named with its folder.
    ProcessResult c = run_sondrix({"-c", "-r", "."}, dir.path());
    EXPECT_NE(c.out.find("Songname: second"), std::string::npos);
    EXPECT_NE(c.out.find("\n  Path: ./sub/b.mod\n  Songname: second"), std::string::npos);
    EXPECT_EQ(c.err, banner + std::string("\nError loading ./notes.txt  : Fileformat not supported"
                                          "\n./packed.mod has been crunched with PowerPacker"
                                          "\nDecrunch it before using Sondrix"));
    // Without -r a folder is still not a file.
    EXPECT_EQ(run_sondrix({"-c", "sub"}, dir.path()).err,
              banner + std::string("\nFile not found sub"));
}

TEST(CatalogueRun, PathsThatAreNotUtf8StayApart) {
    TempDir dir;
    // Two names with a byte that UTF-8 never holds, one with a genuine U+FFFD, and one that spells
    // a backslash, "x" and "ff" as plain characters. Each could be taken for another once it is
    // made readable.
    const std::string names[] = {"a\xff.mod", "a\xfe.mod", "a\xef\xbf\xbd.mod", "b\\xff.mod"};
    for (const std::string& name : names) dir.file(name, mod("song"));
    std::vector<json> o = json_lines(run_sondrix({"--json", "*.mod"}, dir.path()).out);
    ASSERT_EQ(o.size(), 4u);
    // In byte order; the readable form, and beside it the bytes where they
    // are not UTF-8.
    EXPECT_FALSE(o[0].contains("path_escaped")) << "UTF-8 already";
    EXPECT_EQ(o[0]["path"], "a\xef\xbf\xbd.mod");
    // The stray byte 0xFE is shown as U+FFFD, so this path equals that of the first object. Only
    // "path_escaped" tells the two files apart.
    EXPECT_EQ(o[1]["path"], "a\xef\xbf\xbd.mod");
    EXPECT_EQ(o[1]["path_escaped"], "a\\xfe.mod");
    EXPECT_EQ(o[2]["path_escaped"], "a\\xff.mod");
    EXPECT_FALSE(o[3].contains("path_escaped"));
    // As a shell gives them back.
    std::string back = run_program("/bin/bash", {"-c", "printf '%b' 'a\\xfe.mod'"}).out;
    EXPECT_EQ(back, "a\xfe.mod");

    std::string list = run_sondrix({"--list", "*.mod"}, dir.path()).out;
    std::vector<std::string> paths;
    std::istringstream rows(list);
    for (std::string row; std::getline(rows, row);) paths.push_back(row.substr(0, row.find('\t')));
    // The list has a single column for the path, so the escaped form stands in it directly. A real
    // backslash is doubled there, which keeps the file named with a backslash apart from one
    // holding the byte 0xFF.
    EXPECT_EQ(paths, (std::vector<std::string>{"a\xef\xbf\xbd.mod", "a\\xfe.mod", "a\\xff.mod",
                                               "b\\\\xff.mod"}));
}

TEST(CatalogueRun, HashInEveryForm) {
    TempDir dir;
    std::vector<uint8_t> bytes = mod("hashed");
    dir.file("h.mod", bytes);
    MemorySource source(bytes);
    // The expected value comes from the program's own hash function, so this test proves that each
    // form carries the digest and puts it in the right place, not that the digest itself is right.
    std::string md5 = md5_hex(source).value();

    ProcessResult c = run_sondrix({"-c", "--hash", "h.mod"}, dir.path());
    // The rule above the report is 80 bytes of 0xC4, the horizontal line of code page 437.
    // Searching for it together with the lines after it fixes the MD5 between the rule and the
    // song name.
    std::string rule_line(80, '\xC4');
    EXPECT_NE(c.out.find(rule_line + "\n  MD5: " + md5 + "\n  Songname: hashed"), std::string::npos)
        << c.out;
    EXPECT_EQ(run_sondrix({"-c", "h.mod"}, dir.path()).out.find("MD5"), std::string::npos)
        << "only when asked";

    std::vector<json> o = json_lines(run_sondrix({"--json", "--hash", "h.mod"}, dir.path()).out);
    ASSERT_EQ(o.size(), 1u);
    EXPECT_EQ(o[0]["md5"], md5);

    std::string list = run_sondrix({"--list", "--hash", "h.mod"}, dir.path()).out;
    // The hash is added as the last column. 1084 is the size of the file that mod() builds, and
    // its header of zeros gives "0 Patterns".
    EXPECT_EQ(list, "h.mod\tProtracker/Noisetracker\t4\t0 Patterns\t1084\thashed\t" + md5 + "\n");
}

TEST(CatalogueRun, MembersOfAnySizeAreHashedAsTheyStream) {
    TempDir dir;
    // The big member is 20 MiB and must still be hashed whole; the other is 80 MiB of zeros, which
    // packs down to very little. Both begin with a valid header, so both are identified whatever
    // happens to the hash.
    std::vector<uint8_t> big = mod("big");
    big.resize(20 << 20, 'x'); // past what a member may hold at once
    std::vector<uint8_t> bomb = mod("bomb");
    bomb.resize(80 << 20, 0); // past what the small archive may unpack
    dir.file("songs.zip",
             test::pack({PackFormat::zip, {}}, {{"big.mod", big}, {"bomb.mod", bomb}}));
    MemorySource source(big);
    std::string md5 = md5_hex(source).value();

    std::vector<json> o =
        json_lines(run_sondrix({"--json", "--hash", "songs.zip"}, dir.path()).out);
    ASSERT_EQ(o.size(), 2u);
    EXPECT_EQ(o[0]["md5"], md5);
    // The name comes from the header at the front, so the song is still described when unpacking
    // it to the end is refused. Only the hash is replaced by its error.
    EXPECT_EQ(o[1]["song_name"], "bomb");
    EXPECT_EQ(o[1]["md5_error"], "too much to unpack");
    EXPECT_FALSE(o[1].contains("md5"));
    std::string c = run_sondrix({"-c", "--hash", "songs.zip"}, dir.path()).out;
    EXPECT_NE(c.find("MD5: " + md5), std::string::npos);
    EXPECT_NE(c.find("MD5: (too much to unpack)"), std::string::npos);
}

TEST(CatalogueRun, FormsAndJobsAreCheckedOnTheCommandLine) {
    struct Case {
        std::vector<std::string> args;
        std::string err_start;
    };
    const Case cases[] = {
        {{"--json", "--list", "x"}, "sondrix: options '--json' and '--list' cannot be combined"},
        {{"-j", "0", "x"}, "sondrix: invalid number of jobs '0'"},
        {{"--jobs=many", "x"}, "sondrix: invalid number of jobs 'many'"},
        {{"x", "-j"}, "sondrix: option '-j' requires an argument"},
    };
    for (const Case& c : cases) {
        ProcessResult r = run_sondrix(c.args);
        EXPECT_EQ(r.exit_code, exit_syntax) << c.args[0];
        // Only the start of the message is compared, so whatever follows it may change freely. The
        // empty output shows that the command line was refused before any result was written.
        EXPECT_EQ(r.err.substr(0, c.err_start.size()), c.err_start);
        EXPECT_EQ(r.out, "");
    }
}

} // namespace
} // namespace sondrix::test
