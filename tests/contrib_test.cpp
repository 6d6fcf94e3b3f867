// The file-manager previews and the bash completion, run the way their file
// managers and bash run them.
#include <gtest/gtest.h>

#include <filesystem>
#include <regex>
#include <set>
#include <sstream>

#include "driver/options.h"
#include "formats/format.h"
#include "tests/process.h"
#include "tests/test_support.h"
#include "tests/tmux_session.h"

namespace sondrix::test {
namespace {

const std::string source = SONDRIX_SOURCE_DIR;
const std::string contrib = source + "/contrib";
// The extensions of the formats' records, sorted, each once, between
// separators: as every contrib file lists them.
std::string music_extensions(const char* separator) {
    std::set<std::string_view> all;
    for (const Format* f : formats_in_detection_order())
        all.insert(f->extensions.begin(), f->extensions.end());
    std::string list;
    for (std::string_view e : all) list += (list.empty() ? "" : separator) + std::string(e);
    return list;
}

// A shell command with sondrix and sondrix-preview on the PATH.
ProcessResult shell(const std::string& command, const std::vector<std::string>& args,
                    const std::string& dir, const std::string& locale = "C.UTF-8") {
    std::string bin = std::filesystem::path(SONDRIX_BINARY).parent_path();
    std::vector<std::string> argv = {"-c", "PATH='" + bin + "':'" + contrib + "':$PATH; " + command,
                                     "sh"};
    argv.insert(argv.end(), args.begin(), args.end());
    return run_program("/bin/sh", argv, dir, locale);
}

// Characters, not bytes: the report's rule glyphs take three bytes in UTF-8.
size_t characters(const std::string& line) {
    return std::count_if(line.begin(), line.end(), [](char c) { return (c & 0xC0) != 0x80; });
}

void expect_within(const std::string& out, size_t width, size_t height) {
    std::vector<std::string> lines = lines_of(out);
    EXPECT_LE(lines.size(), height) << out;
    for (const std::string& line : lines) EXPECT_LE(characters(line), width) << line;
}

// The line of an entry that begins with key, without the key.
std::string entry(const std::string& file, const std::string& key) {
    for (const std::string& line : lines_of(read_text(file)))
        if (line.starts_with(key)) return line.substr(key.size());
    ADD_FAILURE() << key << " not in " << file;
    return {};
}

struct Collection {
    TempDir dir;
    Collection() {
        dir.file("tiny.MOD", tiny_protracker_module());
        dir.file("notes.txt", {'h', 'i', '\n'});
        dir.file("broken.xm", {'n', 'o'});
        // A name with wildcard characters, beside a file the pattern would match.
        dir.file("song [1].mod", tiny_protracker_module());
        Bytes decoy(tiny_protracker_module());
        dir.file("song 1.mod", decoy.text(0, "decoy").data);
    }
    std::string path(const std::string& name) const { return dir.path() + "/" + name; }
};

TEST(Contrib, EveryEntryListsTheMusicExtensions) {
    // A new format's extensions go into each entry's list, as printed here.
    const std::string bars = music_extensions("|");
    for (const char* file : {"/sondrix-preview", "/completion/sondrix.bash", "/completion/_sondrix",
                             "/mc/mc.ext.ini", "/ranger/scope.sh"}) {
        EXPECT_NE(read_text(contrib + file).find(bars), std::string::npos)
            << "contrib" << file << " lists the extensions as\n"
            << bars;
    }
    const std::string braces = "{" + music_extensions(",") + "}";
    EXPECT_NE(read_text(contrib + "/yazi/yazi.toml").find(braces), std::string::npos)
        << "contrib/yazi/yazi.toml lists the extensions as\n"
        << braces;
}

TEST(Contrib, LfPreviewHonoursThePaneAndAClosedPipe) {
    Collection c;
    ProcessResult r = shell("sondrix-preview \"$1\" 30 6 0 0", {c.path("tiny.MOD")}, c.dir.path());
    EXPECT_EQ(r.exit_code, 0) << r.err;
    // A narrow pane: a field a line, nothing cut that fits.
    EXPECT_EQ(r.out, "Songname: tiny song\nType: Protracker/Noisetracker\nChannels: 4\n"
                     "Length: 3 Patterns\nSize: 1kB\nFile: tiny.MOD\n");
    r = shell("sondrix-preview \"$1\" 24 12 0 0", {c.path("tiny.MOD")}, c.dir.path());
    EXPECT_NE(r.out.find("\nType: Protracker/Noisetr\n"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("\n  1  kick\n  2  snare\n"), std::string::npos) << r.out;
    expect_within(r.out, 24, 12);
    // lf closes the pipe once it has the lines it shows.
    r = shell("sondrix-preview \"$1\" 80 50 0 0 | head -n 1 >/dev/null; echo \"$?\"",
              {c.path("tiny.MOD")}, c.dir.path());
    EXPECT_EQ(r.out, "0\n");
    r = shell("sondrix-preview \"$1\" 80 50 0 0 | head -c 1 >/dev/null; echo \"$?\"",
              {c.path("tiny.MOD")}, c.dir.path());
    EXPECT_EQ(r.out, "0\n") << "closed after one byte";
}

TEST(Contrib, PreviewOfEachKindOfFile) {
    Collection c;
    struct {
        const char* name;
        const char* shows;
        const char* never;
    } cases[] = {
        {"tiny.MOD", "  1  kick", "Generated by"},
        {"song [1].mod", "Songname: tiny song", "decoy"},
        // What Sondrix cannot read is shown as the file manager would.
        {"broken.xm", "no", "Songname"},
        {"notes.txt", "hi", "Songname"},
    };
    for (auto& k : cases) {
        ProcessResult r = shell("sondrix-preview \"$1\" 80 24 0 0", {c.path(k.name)}, c.dir.path());
        EXPECT_EQ(r.exit_code, 0) << k.name;
        EXPECT_NE(r.out.find(k.shows), std::string::npos) << k.name << ":\n" << r.out;
        EXPECT_EQ(r.out.find(k.never), std::string::npos) << k.name << ":\n" << r.out;
        expect_within(r.out, 80, 24);
    }
}

// By name beyond the extension, and by contents; what Sondrix cannot read
// goes back to the file manager with --music-only.
TEST(Contrib, PreviewRoutesByNameAndContents) {
    Collection c;
    c.dir.file("mod.title", tiny_protracker_module());
    c.dir.file("noname", tiny_protracker_module());
    c.dir.file("song.mod", tiny_protracker_module());
    ProcessResult packed =
        shell("gzip -c song.mod > song.mod.gz && zip -q song.mdz song.mod", {}, c.dir.path());
    ASSERT_EQ(packed.exit_code, 0) << packed.err;
    for (const char* name : {"mod.title", "noname", "song.mod.gz", "song.mdz"}) {
        ProcessResult r = shell("sondrix-preview \"$1\" 60 20", {c.path(name)}, c.dir.path());
        EXPECT_EQ(r.exit_code, 0) << name;
        EXPECT_EQ(r.out.rfind("Songname: tiny song\n", 0), 0u) << name << ":\n" << r.out;
    }
    ProcessResult r =
        shell("sondrix-preview --music-only \"$1\" 60 20", {SONDRIX_BINARY}, c.dir.path());
    EXPECT_EQ(r.exit_code, 1);
    EXPECT_EQ(r.out, "");
    r = shell("sondrix-preview \"$1\" 60 20", {SONDRIX_BINARY}, c.dir.path());
    EXPECT_EQ(r.exit_code, 0);
    EXPECT_EQ(r.out.rfind("ELF", 0), 0u) << r.out;
}

// A line end in a song name never starts a line of the pane's.
TEST(Contrib, PreviewKeepsTheReportsLines) {
    Collection c;
    Bytes module(tiny_protracker_module());
    module.text(0, "one\ntwo\r");
    c.dir.file("lines.mod", module.data);
    for (const char* width : {"40", "100"}) {
        ProcessResult r =
            shell("sondrix-preview \"$1\" \"$2\" 30", {c.path("lines.mod"), width}, c.dir.path());
        EXPECT_NE(r.out.find("Songname: one?two?"), std::string::npos) << width << r.out;
        for (const std::string& line : lines_of(r.out))
            EXPECT_FALSE(line.starts_with("two")) << width;
    }
}

TEST(Contrib, PreviewKeepsTheFilesControlBytesFromThePane) {
    Collection c;
    Bytes module(tiny_protracker_module());
    module.text(20, "ki\x1b[2J\rck")
        .text(50, "sn\x9b"
                  "are");
    c.dir.file("escape.mod", module.data);
    c.dir.file("escape.txt", {'a', '\x1b', '[', '2', 'J', '\r', 'b', '\n'});
    for (const char* locale : {"C", "C.UTF-8"}) {
        for (const char* name : {"escape.mod", "escape.txt"}) {
            ProcessResult r =
                shell("sondrix-preview \"$1\" 80 24", {c.path(name)}, c.dir.path(), locale);
            EXPECT_NE(r.out.find("[2J"), std::string::npos) << locale << r.out;
            EXPECT_EQ(r.out.find_first_of("\x1b\r"), std::string::npos) << locale << name;
            if (std::string(locale) == "C") {
                EXPECT_EQ(r.out.find('\x9b'), std::string::npos) << name;
            }
        }
    }
}

TEST(Contrib, RangerScopeAnswersWithItsExitCodes) {
    Collection c;
    std::string scope = contrib + "/ranger/scope.sh";
    ProcessResult r = shell("'" + scope + "' \"$@\"",
                            {c.path("tiny.MOD"), "40", "8", "/tmp/cache", "False"}, c.dir.path());
    EXPECT_EQ(r.exit_code, 0) << r.err;
    EXPECT_NE(r.out.find("Songname: tiny song"), std::string::npos) << r.out;
    expect_within(r.out, 40, 8);
    r = shell("'" + scope + "' \"$@\"", {c.path("notes.txt"), "40", "8", "/tmp/cache", "False"},
              c.dir.path());
    EXPECT_EQ(r.exit_code, 2) << "ranger shows a text file itself";
    EXPECT_EQ(r.out, "");
    // What Sondrix cannot read goes back to ranger; a module is found by
    // its contents whatever its name.
    r = shell("'" + scope + "' \"$@\"", {c.path("broken.xm"), "40", "8", "/tmp/cache", "False"},
              c.dir.path());
    EXPECT_EQ(r.exit_code, 2) << r.out;
    c.dir.file("mod.title", tiny_protracker_module());
    r = shell("'" + scope + "' \"$@\"", {c.path("mod.title"), "40", "8", "/tmp/cache", "False"},
              c.dir.path());
    EXPECT_EQ(r.exit_code, 0);
    EXPECT_EQ(r.out.rfind("Songname: tiny song\n", 0), 0u) << r.out;
    r = shell("'" + scope + "' \"$@\"", {SONDRIX_BINARY, "40", "8", "/tmp/cache", "False"},
              c.dir.path());
    EXPECT_EQ(r.exit_code, 5);
    EXPECT_EQ(r.out.rfind("ELF", 0), 0u) << r.out;
}

TEST(Contrib, MidnightCommanderEntry) {
    Collection c;
    std::string ini = contrib + "/mc/mc.ext.ini";
    std::regex pattern(entry(ini, "Regex="), std::regex::icase | std::regex::extended);
    EXPECT_EQ(entry(ini, "RegexIgnoreCase="), "true");
    EXPECT_TRUE(std::regex_search("tiny.MOD", pattern));
    EXPECT_TRUE(std::regex_search("dir.it/song.s3m", pattern));
    EXPECT_FALSE(std::regex_search("song.mod.txt", pattern));
    // mc puts the shell-quoted name for %f and hands the rest to the shell.
    std::string view =
        std::regex_replace(entry(ini, "View="), std::regex("^%view\\{[^}]*\\} *"), "");
    view = std::regex_replace(view, std::regex("%f"), "\"$$1\"");
    ProcessResult r = shell(view, {"song [1].mod"}, c.dir.path());
    EXPECT_EQ(r.exit_code, 0) << r.err;
    EXPECT_NE(r.out.find("Songname: tiny song"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("Samplename"), std::string::npos) << r.out;
}

TEST(Contrib, YaziPiperEntry) {
    Collection c;
    std::string run = entry(contrib + "/yazi/yazi.toml", "run = ");
    ASSERT_TRUE(run.starts_with("'piper -- ") && run.ends_with("'")) << run;
    // piper runs the command through sh with the path in $1 and the pane in $w and $h.
    std::string command = run.substr(10, run.size() - 11);
    ProcessResult r = shell("w=20 h=3; " + command, {c.path("tiny.MOD")}, c.dir.path());
    EXPECT_EQ(r.exit_code, 0) << r.err;
    std::vector<std::string> lines = lines_of(r.out);
    EXPECT_GT(lines.size(), 20u) << "the whole report, for piper to scroll";
    expect_within(r.out, 20, lines.size());
}

// bash's completion of `sondrix CUR` after the words given.
std::vector<std::string> complete(const std::string& dir, const std::vector<std::string>& words) {
    std::vector<std::string> args = {
        "-c",
        "source '" + contrib +
            "/completion/sondrix.bash'\n"
            "COMP_WORDS=(\"$@\"); COMP_CWORD=$(($# - 1)); _sondrix\n"
            "((${#COMPREPLY[@]})) && printf '%s\\n' \"${COMPREPLY[@]}\" | sort",
        "bash", SONDRIX_BINARY};
    args.insert(args.end(), words.begin(), words.end());
    ProcessResult r = run_program("/bin/bash", args, dir);
    return lines_of(r.out);
}

// The spellings the option table gives, in byte order as `sort` puts them in
// the C locale; a long option with a value ends with "=".
std::vector<std::string> option_spellings(bool with_short) {
    std::vector<std::string> spellings;
    for (const OptionRow& row : option_rows()) {
        if (!row.long_name.empty()) {
            spellings.push_back(std::string("--").append(row.long_name));
            if (!row.value_name.empty()) spellings.back() += '=';
        }
        if (with_short && row.short_name != '\0') spellings.push_back({'-', row.short_name});
    }
    std::sort(spellings.begin(), spellings.end());
    return spellings;
}

TEST(Contrib, BashCompletion) {
    Collection c;
    std::filesystem::create_directory(c.path("sub"));
    using Words = std::vector<std::string>;
    struct {
        Words words;
        Words offered;
    } cases[] = {
        {{"--"}, option_spellings(false)},
        {{"-"}, option_spellings(true)},
        {{"a.mod", "-"}, option_spellings(true)},
        // Music files and directories first; any file when no music file matches.
        {{""}, {"broken.xm", "song 1.mod", "song [1].mod", "sub", "tiny.MOD"}},
        {{"no"}, {"notes.txt"}},
        {{"s"}, {"song 1.mod", "song [1].mod", "sub"}},
        {{"--", "-"}, {}},
    };
    for (auto& k : cases) {
        EXPECT_EQ(complete(c.dir.path(), k.words), k.offered) << ::testing::PrintToString(k.words);
    }
}

// zsh completes only on a terminal: a zsh in tmux, Tab typed.
TEST(Contrib, ZshCompletion) {
    if (!have_tmux() || std::system("command -v zsh >/dev/null 2>&1") != 0) {
        GTEST_SKIP() << "tmux or zsh is not installed: skipped";
    }
    Collection c;
    std::filesystem::create_directory(c.path("sub"));
    std::string bin = std::filesystem::path(SONDRIX_BINARY).parent_path();
    Tmux t("zsh -f", 100, 30);
    t.type("fpath=(" + shell_quoted(contrib + "/completion") + " $fpath); autoload -Uz compinit; " +
           "compinit -u -d " + shell_quoted(c.path(".zcompdump")) + "; PATH=" + shell_quoted(bin) +
           ":$PATH; cd " + shell_quoted(c.dir.path()) + "; clear");
    auto complete_line = [&](const std::string& line, const std::string& shown) {
        t.keys("C-u");
        t.tmux("send-keys -l " + shell_quoted(line));
        t.keys("Tab");
        return t.wait_for_text(shown) ? t.screen() : std::string();
    };
    std::string screen = complete_line("sondrix -", "--version");
    // The long form and its short one on one line, however wide the column.
    EXPECT_TRUE(std::regex_search(screen, std::regex("--console +-c "))) << screen;
    EXPECT_NE(screen.find("-s "), std::string::npos) << screen;
    EXPECT_EQ(screen.find("-h "), std::string::npos) << "-h acts only first" << screen;
    screen = complete_line("sondrix ", "tiny.MOD");
    EXPECT_NE(screen.find("sub/"), std::string::npos) << screen;
    EXPECT_EQ(screen.find("notes.txt"), std::string::npos) << screen;
    complete_line("sondrix no", "sondrix notes.txt");
}

} // namespace
} // namespace sondrix::test
