// Archive members as a user sees them: the real binary on archives made by
// the Debian packers and by libarchive's writer, against the same files
// unpacked.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <sstream>

#include "driver/run.h"
#include "tests/arcfs_fixtures.h"
#include "tests/archive_fixtures.h"
#include "tests/process.h"
#include "tests/test_support.h"
#include "tests/tmux_session.h"

namespace sondrix::test {
namespace {

// Runs the built binary on archives packed into a temporary folder and compares its reports,
// notices, JSON objects and exit code with fixed text or with a run on the unpacked files. The
// archives come from packers started through the shell or from the in-process writers. Both ways
// use the same member names, so the output helpers can split what was captured and turn a plain
// run's notices into those expected for an archive. A missing packer drops a case or skips a test,
// and the viewer test needs tmux.
const std::string examples = std::string(SONDRIX_SOURCE_DIR) + "/examples";

// Asks the shell to look the tool up and takes exit status 0 as found. The name goes into the
// command unquoted, so it must be a plain word.
bool have(const std::string& tool) {
    return std::system(("command -v " + tool + " >/dev/null 2>&1").c_str()) == 0;
}

// Runs a packer in dir; true when it worked.
bool shell(const std::string& dir, const std::string& command) {
    // The parentheses make the redirection cover a whole chain of commands, not just its last one,
    // while a redirection inside the command still wins. A failed cd stops the packer from running
    // in the wrong folder.
    return std::system(
               ("cd " + shell_quoted(dir) + " && (" + command + ") >/dev/null 2>&1").c_str()) == 0;
}

std::vector<std::string> example_names() {
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(examples))
        if (e.is_regular_file()) names.push_back(e.path().filename().string());
    // directory_iterator promises no order, so the names are sorted: packing order and expected
    // notices both depend on it.
    std::sort(names.begin(), names.end());
    return names;
}

// The examples copied into dir/songs; their names there, in name order.
std::string songs_in(const TempDir& dir) {
    // Call this once per folder: copy_file throws when the target is already there.
    std::filesystem::create_directory(dir.path() + "/songs");
    std::string list;
    for (const std::string& name : example_names()) {
        std::filesystem::copy_file(examples + "/" + name, dir.path() + "/songs/" + name);
        // The leading blank lets the list be appended straight to a packer's command. The names
        // are not quoted, so an example's name must hold no blanks or shell characters.
        list += " songs/" + name;
    }
    return list;
}

std::vector<uint8_t> example_bytes() {
    return read_file(examples + "/protracker.mod");
}

// Gives the same "songs/" paths in the same order as songs_in, so one expectation serves archives
// from the tools and from the writers.
std::vector<PackedMember> songs_as_members() {
    std::vector<PackedMember> members;
    for (const std::string& name : example_names())
        members.push_back({"songs/" + name, read_file(examples + "/" + name)});
    return members;
}

// The reports of a console run, each from its rule line on, sorted: 7-Zip
// keeps some kinds of file apart, so its order is not the names' order.
std::vector<std::string> sorted_reports(const std::string& out) {
    // The newline belongs to the pattern, so a rule counts just at the start of a line. Text
    // before the first rule is in no report and is not compared.
    const std::string rule = "\n" + std::string(80, '\xC4');
    std::vector<std::string> reports;
    for (size_t at = out.find(rule); at != std::string::npos;) {
        size_t next = out.find(rule, at + rule.size());
        // For the last report next is npos, which as a length takes the rest of the text.
        reports.push_back(out.substr(at, next == std::string::npos ? next : next - at));
        at = next;
    }
    std::sort(reports.begin(), reports.end());
    return reports;
}

// The notices of a console run, one per line, the banner left out.
std::vector<std::string> notices(const ProcessResult& r) {
    std::vector<std::string> lines;
    // Cuts off as many characters as the banner has without comparing them; the min keeps substr
    // from throwing when the output is shorter than that.
    std::string err = r.err.substr(std::min(r.err.size(), std::string(banner).size()));
    size_t at = 0;
    while (at < err.size()) {
        size_t end = err.find('\n', at + 1);
        if (end == std::string::npos) end = err.size();
        // Each notice is expected to follow a newline, so the text starts at at + 1. With "\nA\nB"
        // the first turn takes "A" from 1 to 2, the second "B" from 3 to the end. A newline at the
        // very end would add an empty last entry.
        lines.push_back(err.substr(at + 1, end - at - 1));
        at = end;
    }
    return lines;
}

// The plain run's notices with each file's name as the member's.
std::vector<std::string> as_members(std::vector<std::string> lines, const std::string& archive) {
    for (std::string& line : lines) {
        for (const std::string& name : example_names()) {
            size_t at = line.find(name);
            if (at == std::string::npos) continue;
            // Skips the blanks that pad the name in the plain notice, so that the replacement
            // brings its own padding. If nothing but blanks follows, end is npos and the line is
            // replaced to its end.
            size_t end = line.find_first_not_of(' ', at + name.size());
            std::string member = archive + "/songs/" + name;
            // Names are shown at least 12 characters wide. The shortest prefix used here,
            // "songs.7z/songs/", has 15 already, so these members get just the one blank that
            // follows.
            std::string shown =
                member.size() < 12 ? member + std::string(12 - member.size(), ' ') : member;
            line.replace(at, end - at, shown + " "); // the format's space after the name
            // One name per notice: going on could match another example's name inside the text
            // just inserted.
            break;
        }
    }
    return lines;
}

// A ZIP of two members cut inside the second one's local header: the first
// is whole, the archive ends early.
std::vector<uint8_t> cut_zip() {
    std::vector<uint8_t> whole =
        pack({PackFormat::zip, {}}, {{"a.mod", example_bytes()}, {"b.mod", example_bytes()}});
    const std::string local_header = "PK\x03\x04";
    // The search starts at 4 to step over the first member's own signature at offset 0.
    auto second =
        std::search(whole.begin() + 4, whole.end(), local_header.begin(), local_header.end());
    if (second == whole.end()) return whole;
    // Keeps 10 of the 30 fixed bytes of the second local header. The central directory, which
    // stands at the end of a ZIP, is lost as well.
    return std::vector<uint8_t>(whole.begin(), second + 10);
}

TEST(ArchiveRun, MembersAreReportedAsTheFilesUnpacked) {
    TempDir dir;
    std::string list = songs_in(dir);
    ProcessResult plain = run_sondrix({"-c", "songs/*"}, dir.path());
    ASSERT_EQ(plain.exit_code, 0);

    // The tool is what have looks for, not always what is run: tar calls xz, bzip2 or zstd itself,
    // so those are the ones that may be missing.
    struct {
        std::string archive;
        std::string tool;
        std::string command; // empty: written by libarchive in the test
        PackRequest request;
    } cases[] = {
        {"songs.zip", "zip", "zip -q -X songs.zip" + list, {}},
        {"songs.7z", "7z", "7z a -bd songs.7z" + list, {}},
        {"songs.tar.gz", "tar", "tar -czf songs.tar.gz" + list, {}},
        {"songs.tar.xz", "xz", "tar -cJf songs.tar.xz" + list, {}},
        {"songs.tar.bz2", "bzip2", "tar -cjf songs.tar.bz2" + list, {}},
        {"songs.tar.zst", "zstd", "tar --zstd -cf songs.tar.zst" + list, {}},
        {"songs.cpio", "", "", {PackFormat::cpio, {}}},
        {"songs.iso", "", "", {PackFormat::iso9660, {}}},
        {"songs.lzh", "", "", {}},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.archive);
        if (!c.tool.empty() && !have(c.tool)) {
            std::printf("%s is not installed: %s not tried\n", c.tool.c_str(), c.archive.c_str());
            // Leaves out this format alone; the rows written in the test still run on a machine
            // without packers.
            continue;
        }
        if (!c.command.empty()) {
            ASSERT_TRUE(shell(dir.path(), c.command));
        } else {
            // LHA has no PackFormat, so that row is told by its name and its empty request is not
            // used.
            dir.file(c.archive, c.archive == "songs.lzh" ? pack_lha(songs_as_members())
                                                         : pack(c.request, songs_as_members()));
        }
        ProcessResult r = run_sondrix({"-c", c.archive}, dir.path());
        EXPECT_EQ(r.exit_code, 0);
        EXPECT_TRUE(sorted_reports(r.out) == sorted_reports(plain.out)) << r.out;
        // Unlike the reports, the notices are compared unsorted, so the members that cause them
        // must come in the order of the plain run.
        EXPECT_EQ(notices(r), as_members(notices(plain), c.archive));
    }
}

TEST(ArchiveRun, CompressedStreamIsTheFileWithoutItsSuffix) {
    TempDir dir;
    std::filesystem::copy_file(examples + "/midnight.it", dir.path() + "/midnight.it");
    ProcessResult plain = run_sondrix({"-c", "midnight.it"}, dir.path());
    struct {
        std::string tool;
        std::string suffix;
    } cases[] = {{"gzip", ".gz"}, {"xz", ".xz"}, {"bzip2", ".bz2"}, {"zstd", ".zst"}};
    for (auto& c : cases) {
        SCOPED_TRACE(c.tool);
        if (!have(c.tool)) continue;
        // With -c the tool writes to its standard output and leaves midnight.it in place for the
        // next case.
        ASSERT_TRUE(shell(dir.path(), c.tool + " -c midnight.it > midnight.it" + c.suffix));
        ProcessResult r = run_sondrix({"-c", "midnight.it" + c.suffix}, dir.path());
        // The whole output must be equal, so a report that showed the suffix in the file's name
        // would fail here.
        EXPECT_TRUE(r.out == plain.out) << r.out;
        // Nothing but the banner: opening the stream must cause no notice.
        EXPECT_EQ(r.err, banner);
    }
}

TEST(ArchiveRun, NoticesAboutMembers) {
    if (!have("zip")) GTEST_SKIP() << "zip is not installed";
    TempDir dir;
    std::filesystem::copy_file(examples + "/protracker.mod", dir.path() + "/protracker.mod");
    // Each ZIP wraps the one before, so the order of the commands matters: deep.zip holds mid.zip,
    // which holds inner.zip, which holds the module.
    ASSERT_TRUE(shell(dir.path(), "zip -q -X -P secret secret.zip protracker.mod && "
                                  "zip -q -X inner.zip protracker.mod && "
                                  "zip -q -X mid.zip inner.zip && zip -q -X deep.zip mid.zip"));
    dir.file("names.zip",
             pack({PackFormat::zip, {}}, {{"../up.txt", {'u', 'p'}}, {"esc\x1b[31m.txt", {'x'}}}));
    dir.file("empty.zip", pack({PackFormat::zip, {}}, {}));
    // 1024 zeros are the two empty blocks that end a TAR, so this can pass for an archive without
    // members. The notice must then be about the file itself, as for empty.zip.
    dir.file("zeros.bin", std::vector<uint8_t>(1024, 0));
    dir.file("cut.zip", cut_zip());

    // The texts are exact, padding included: empty.zip has 9 characters, is filled up to 12 and
    // gets one more blank, hence four before the colon. In deep.zip the limit strikes at the third
    // archive, inner.zip; mid.zip inside it is still opened.
    struct {
        std::string file;
        std::vector<std::string> notices;
    } cases[] = {
        {"secret.zip", {"Error opening secret.zip/protracker.mod : encrypted"}},
        {"deep.zip",
         {"Error loading deep.zip/mid.zip/inner.zip : archive nested too deep, skipped"}},
        {"names.zip",
         {"Error loading names.zip/../up.txt : Fileformat not supported",
          "Error loading names.zip/esc?[31m.txt : Fileformat not supported"}},
        {"empty.zip", {"Error loading empty.zip    : Fileformat not supported"}},
        {"zeros.bin", {"Error loading zeros.bin    : Fileformat not supported"}},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.file);
        ProcessResult r = run_sondrix({"-c", c.file}, dir.path());
        // Members that cannot be loaded do not make the run fail.
        EXPECT_EQ(r.exit_code, 0);
        EXPECT_EQ(notices(r), c.notices);
        // Checks the report side for a raw escape byte; the comparison above already covers the
        // notices.
        EXPECT_EQ(r.out.find('\x1b'), std::string::npos);
    }
    EXPECT_FALSE(std::filesystem::exists(dir.path() + "/../up.txt")) << "nothing is written";

    // A ZIP in a ZIP is opened: the same report as the module itself.
    ProcessResult plain = run_sondrix({"-c", "protracker.mod"}, dir.path());
    ProcessResult nested = run_sondrix({"-c", "mid.zip"}, dir.path());
    EXPECT_TRUE(nested.out == plain.out) << nested.out;
    EXPECT_EQ(notices(nested), std::vector<std::string>{});

    // Cut short: the members before the cut, then why the rest is missing.
    ProcessResult cut = run_sondrix({"-c", "cut.zip"}, dir.path());
    // Must be an ASSERT, since back() on an empty vector is undefined.
    ASSERT_FALSE(notices(cut).empty());
    // rfind from position 0 can match just at the start, so this is a prefix test; the reason
    // after the name is left open.
    EXPECT_EQ(notices(cut).back().rfind("Error reading cut.zip", 0), 0u) << cut.err;
}

TEST(ArchiveRun, JsonObjectsNameTheArchiveAndTheMember) {
    if (!have("zip")) GTEST_SKIP() << "zip is not installed";
    TempDir dir;
    std::filesystem::copy_file(examples + "/protracker.mod", dir.path() + "/protracker.mod");
    ASSERT_TRUE(shell(dir.path(),
                      "zip -q -X -P secret secret.zip protracker.mod && "
                      "zip -q -X inner.zip protracker.mod && zip -q -X mid.zip inner.zip"));
    dir.file("notes.zip", pack({PackFormat::zip, {}}, {{"notes.txt", {'h', 'i'}}}));
    ProcessResult r = run_sondrix({"--json", "secret.zip", "mid.zip", "notes.zip"}, dir.path());
    EXPECT_EQ(r.err, "") << "in the JSON form every member is an object, never a notice";
    std::vector<nlohmann::json> o;
    std::istringstream lines(r.out);
    // parse throws on a line that is not JSON, which fails the test.
    for (std::string line; std::getline(lines, line);) o.push_back(nlohmann::json::parse(line));
    ASSERT_EQ(o.size(), 3u) << r.out;
    // Whole objects are compared, so an extra key fails too. For the module in mid.zip, whose
    // object has more fields, the keys are checked one at a time.
    EXPECT_EQ(o[0],
              nlohmann::json::parse(
                  R"({"schema":1,"given":"secret.zip","path":"secret.zip","archive":"secret.zip",)"
                  R"("member":"secret.zip/protracker.mod","error":"io","reason":"encrypted"})"));
    // The three names differ by depth: path is the file given, archive the innermost archive with
    // the way to it, member that way plus the member's own name.
    EXPECT_EQ(o[1]["path"], "mid.zip");
    EXPECT_EQ(o[1]["archive"], "mid.zip/inner.zip");
    EXPECT_EQ(o[1]["member"], "mid.zip/inner.zip/protracker.mod");
    EXPECT_EQ(o[1]["kind_id"], "protracker");
    EXPECT_EQ(o[2],
              nlohmann::json::parse(
                  R"({"schema":1,"given":"notes.zip","path":"notes.zip","archive":"notes.zip",)"
                  R"("member":"notes.zip/notes.txt","error":"not_supported"})"));

    // A walk of folders opens the archives it finds: the module itself,
    // then inside inner.zip, then inside mid.zip's inner.zip.
    std::filesystem::create_directory(dir.path() + "/sub");
    // Moved, not copied: a second mid.zip in the top folder would add a fourth report. secret.zip
    // and notes.zip are walked too but give none.
    std::filesystem::rename(dir.path() + "/mid.zip", dir.path() + "/sub/mid.zip");
    ProcessResult walk = run_sondrix({"-c", "-r", "."}, dir.path());
    size_t reports = 0;
    for (size_t at = walk.out.find("Filename: protracker.mod"); at != std::string::npos;
         at = walk.out.find("Filename: protracker.mod", at + 1))
        ++reports;
    EXPECT_EQ(reports, 3u) << walk.out;
    // Each names its archives with their folder.
    EXPECT_NE(walk.out.find("\n  Path: ./sub/mid.zip/inner.zip/protracker.mod\n"),
              std::string::npos)
        << walk.out;
    ProcessResult listed = run_sondrix({"--list", "-r", "."}, dir.path());
    // In the list the path is the first column: a newline before it, a tab after it.
    EXPECT_NE(listed.out.find("\n./sub/mid.zip/inner.zip/protracker.mod\t"), std::string::npos)
        << listed.out;
}

TEST(ArchiveRun, DecompressionBombIsReadOnlyAsFarAsAllowed) {
    TempDir dir;
    // 3800 MiB keeps to the rules of zip_of_filler: a multiple of 1 MiB and below 4 GiB (4096
    // MiB).
    dir.file("bomb.zip", zip_of_filler("zeros.bin", 3800ull << 20));
    ProcessResult r = run_sondrix({"-c", "bomb.zip"}, dir.path());
    EXPECT_EQ(r.exit_code, 0);
    // One member gives two notices in this order: what was read is no known format, then that it
    // was not read to its end.
    EXPECT_EQ(
        notices(r),
        (std::vector<std::string>{
            "Error loading bomb.zip/zeros.bin : Fileformat not supported",
            "Error reading bomb.zip/zeros.bin : only partly unpacked (at most 16 MiB at once)"}));
}

// Each line of a JSON Lines text, parsed.
std::vector<nlohmann::json> objects_of(const std::string& out) {
    // parse throws on a line that is not JSON, an empty one included. Empty text gives an empty
    // vector, so the callers assert on that before they use back().
    std::vector<nlohmann::json> o;
    std::istringstream lines(out);
    for (std::string line; std::getline(lines, line);) o.push_back(nlohmann::json::parse(line));
    return o;
}

TEST(ArchiveRun, OneBudgetCoversTheArchivesInside) {
    // Small streams of 64 MiB each: every one alone would fill the floor.
    std::vector<PackedMember> streams;
    // Together the eight streams unpack to 512 MiB, while bombs.zip itself stays small.
    for (int i = 0; i < 8; ++i)
        streams.push_back({"m" + std::to_string(i) + ".gz", gzip_of_filler(64 << 20, 'A')});
    TempDir dir;
    dir.file("bombs.zip", pack({PackFormat::zip, {}}, streams));
    ProcessResult r = run_sondrix({"-c", "bombs.zip"}, dir.path());
    EXPECT_EQ(r.exit_code, 0);
    std::vector<std::string> lines = notices(r);
    ASSERT_FALSE(lines.empty());
    // The last notice names the outer archive, not a member: the shared budget ends the walk of
    // bombs.zip as a whole.
    EXPECT_EQ(lines.back(), "Error reading bombs.zip    : too much to unpack, the rest is skipped");
    auto streams_examined = [](const std::string& text, const std::string& said) {
        size_t n = 0;
        // Counts by searching again one character after each hit.
        for (size_t at = text.find(said); at != std::string::npos; at = text.find(said, at + 1))
            ++n;
        return n;
    };
    // With a budget for each inner stream all eight would be examined; a shared one must stop at
    // half of them or sooner.
    EXPECT_LE(streams_examined(r.err, "Fileformat not supported"), 4u) << r.err;

    // In the catalogue the archive that stopped is an object with the reason.
    ProcessResult json = run_sondrix({"--json", "bombs.zip"}, dir.path());
    std::vector<nlohmann::json> o = objects_of(json.out);
    ASSERT_FALSE(o.empty());
    // There is no archive or member key here, because what stopped is the given file itself.
    EXPECT_EQ(o.back(),
              nlohmann::json::parse(R"({"schema":1,"given":"bombs.zip","path":"bombs.zip",)"
                                    R"("error":"io","reason":)"
                                    R"("too much to unpack, the rest is skipped"})"));
    EXPECT_LE(streams_examined(json.out, "not_supported"), 4u);
}

TEST(ArchiveRun, ArchivesThatCannotBeReadOnAreObjectsAndRows) {
    TempDir dir;
    // Built from the inside out, since each pack needs the finished bytes of the archive it wraps.
    std::vector<uint8_t> inner = pack({PackFormat::zip, {}}, {{"a.mod", example_bytes()}});
    std::vector<uint8_t> mid = pack({PackFormat::zip, {}}, {{"inner.zip", inner}});
    dir.file("deep.zip", pack({PackFormat::zip, {}}, {{"mid.zip", mid}}));
    dir.file("cut.zip", cut_zip());
    std::vector<std::string> files = {"deep.zip", "cut.zip"};
    if (have("7z")) {
        std::filesystem::copy_file(examples + "/protracker.mod", dir.path() + "/song.mod");
        // -mhe=on encrypts the headers as well, so not even the member's name can be read without
        // the password.
        ASSERT_TRUE(shell(dir.path(), "7z a -bd -psecret -mhe=on hidden.7z song.mod"));
        files.push_back("hidden.7z");
    }
    for (const std::string& file : files) {
        SCOPED_TRACE(file);
        ProcessResult r = run_sondrix({"--json", file}, dir.path());
        // In JSON form the banner is left out too, so the error output is empty.
        EXPECT_EQ(r.err, "");
        std::vector<nlohmann::json> o = objects_of(r.out);
        ASSERT_FALSE(o.empty());
        const nlohmann::json& last = o.back();
        EXPECT_EQ(last["path"], file);
        EXPECT_EQ(last["error"], "io");
        // Just the nesting case has its names and reason checked; for the others it is enough that
        // the last object is an io error.
        if (file == "deep.zip") {
            EXPECT_EQ(last["archive"], "deep.zip/mid.zip");
            EXPECT_EQ(last["member"], "deep.zip/mid.zip/inner.zip");
            EXPECT_EQ(last["reason"], "archive nested too deep, skipped");
        }
        ProcessResult list = run_sondrix({"--list", file}, dir.path());
        // The list must have one row for each JSON object and no heading, so its newlines are
        // counted against the objects.
        EXPECT_EQ(std::count(list.out.begin(), list.out.end(), '\n'), std::ssize(o));
    }
}

TEST(ArchiveRun, ViewerPagesThroughMembersAndDeletesNone) {
    if (!have_tmux()) GTEST_SKIP() << "tmux is not installed: terminal tests skipped";
    const std::vector<uint8_t> mod = read_file(examples + "/protracker.mod");
    const std::vector<uint8_t> xm = read_file(examples + "/harbour.xm");
    TempDir dir;
    dir.file("pair.zip", pack({PackFormat::zip, {}}, {{"first.mod", mod}, {"deep/second.xm", xm}}));
    // The same members in a RISC OS archive, which Sondrix reads itself.
    dir.file("pair.arc",
             pack_arcfs({{"first/mod", mod, ArcfsObject::crunched},
                         {"deep", {}, ArcfsObject::stored, true, {{"second/xm", xm}}}}));
    std::filesystem::copy_file(examples + "/lounge.s3m", dir.path() + "/after.s3m");
    for (const char* archive : {"pair.zip", "pair.arc"}) {
        SCOPED_TRACE(archive);
        // A shell without startup files keeps the user's prompt and aliases out of the screen, and
        // it outlives the viewer to print the exit status.
        Tmux t("bash --norc --noprofile");
        t.type("cd " + shell_quoted(dir.path()));
        // The typed line shows "status=$?", so waiting for "status=0" cannot be met by the echo of
        // the command itself.
        t.type(shell_quoted(SONDRIX_BINARY) + " " + archive + " after.s3m; echo status=$?");
        ASSERT_TRUE(t.wait_for_text("Filename: first.mod"));
        t.keys("F8");
        ASSERT_TRUE(t.wait_for_text("Files inside archives cannot be deleted"));
        t.keys("Enter");
        // Waits until the message is gone, so that the next check and key meet the viewer and not
        // the message.
        ASSERT_TRUE(t.wait_for([&](const std::string& s) {
            return s.find("cannot be deleted") == std::string::npos;
        }));
        // The capital matters: the refusal itself contains "deleted" in small letters.
        EXPECT_EQ(t.screen().find("Deleted"), std::string::npos);
        // F9 goes on to the member in the subfolder, and the next one leaves the archive for the
        // file given after it.
        t.keys("F9");
        ASSERT_TRUE(t.wait_for_text("Filename: second.xm"));
        t.keys("F9");
        ASSERT_TRUE(t.wait_for_text("Filename: after.s3m"));
        t.keys("F10");
        ASSERT_TRUE(t.wait_for_text("status=0"));
        EXPECT_TRUE(std::filesystem::exists(dir.path() + "/" + archive));
    }
}

} // namespace
} // namespace sondrix::test
