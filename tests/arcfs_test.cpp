// ArcFS archives of RISC OS: ARC's packing methods, the directory and its
// folders, and the members walked as a ZIP's are, on archives built in the
// test and on the corpus's two Coconizer archives.
#include <gtest/gtest.h>

#include <filesystem>

#include "driver/arc_unpack.h"
#include "driver/arcfs.h"
#include "driver/archive_walk.h"
#include "driver/report.h"
#include "tests/arcfs_fixtures.h"
#include "tests/archive_fixtures.h"
#include "tests/process.h"
#include "tests/test_support.h"

namespace sondrix::test {
namespace {

// The names are relative to the examples folder of the source tree, which SONDRIX_SOURCE_DIR gives
// at build time, so the tests find it whatever directory they run in.
std::vector<uint8_t> example(const std::string& name) {
    return read_file(std::string(SONDRIX_SOURCE_DIR) + "/examples/" + name);
}

std::vector<uint8_t> text(std::string_view s) {
    return std::vector<uint8_t>(s.begin(), s.end());
}

// Bytes that LZW packs into many strings: enough codes to fill a 12-bit
// table, runs, and the run mark itself.
std::vector<uint8_t> varied(size_t n) {
    // The seed is fixed, so two calls with the same n give the same bytes. The 14-bit check in the
    // first test needs this: it packs one varied(5000) and compares the result with another.
    std::vector<uint8_t> bytes;
    uint32_t seed = 12345;
    while (bytes.size() < n) {
        // The product wraps modulo 2^32, as unsigned arithmetic may. The choices below read the
        // upper bits, because the low bits of such a generator repeat after short periods.
        seed = seed * 1103515245 + 12345;
        uint8_t b = static_cast<uint8_t>("abcdefgh\x90\x00"[seed >> 28 & 7] + (seed >> 20 & 3));
        // When the four bits tested are all 0, about one time in sixteen, the byte is added 40
        // times, well over the four repeats from which arc_runs makes a run.
        size_t repeat = (seed >> 24 & 15) == 0 ? 40 : 1;
        bytes.insert(bytes.end(), repeat, b);
    }
    // A run of 40 may pass n by up to 39 bytes, so the tail is cut to give exactly n.
    bytes.resize(n);
    return bytes;
}

int occurrences(const std::string& text, const std::string& needle) {
    int n = 0;
    // The search goes on one character after the last hit, not after its end, so overlapping hits
    // count: "aa" occurs twice in "aaa".
    for (size_t at = text.find(needle); at != std::string::npos; at = text.find(needle, at + 1))
        ++n;
    return n;
}

// A notice line of a console run; each begins a line of its own.
bool has_notice(const ProcessResult& r, const std::string& line) {
    // The newline must stand before the text, so words in the middle of a line don't match, nor
    // does the very first line of the output. Nothing is asked of the line's end: a notice that
    // goes on after the given words still matches.
    return r.err.find("\n" + line) != std::string::npos;
}

// Clears bit 7 of the object byte to get the method number arc_unpack takes: crunched 0x88 becomes
// 0x08, compressed 0xFF becomes 0x7F.
uint8_t method_of(ArcfsObject object) {
    return static_cast<uint8_t>(object) & 0x7F;
}

// Packs in the order that unpacking undoes: for squeezed and crunched the runs are made first and
// then coded, so the unpacker decodes the codes and expands the runs after them.
std::vector<uint8_t> packed_as(ArcfsObject object, const std::vector<uint8_t>& bytes) {
    switch (object) {
    case ArcfsObject::packed:
        return arc_runs(bytes);
    case ArcfsObject::squeezed:
        return arc_squeeze(arc_runs(bytes));
    case ArcfsObject::crunched:
        return arc_lzw(arc_runs(bytes), arcfs_bits(object));
    case ArcfsObject::stored:
        return bytes;
    // Squashed and compressed come here: LZW over the plain bytes with no runs before it, at the
    // width arcfs_bits gives. A 0x90 in the input is an ordinary byte to them.
    default:
        return arc_lzw(bytes, arcfs_bits(object));
    }
}

// Packs every input with every method listed, then unpacks it twice: with the full length as the
// limit, and with half of it. The inputs cover no bytes, a single byte, literal run marks next to
// long runs, and a long varied text.
TEST(ArcUnpack, EachMethodGivesBackWhatWasPacked) {
    const std::vector<uint8_t> inputs[] = {
        {},
        text("a"),
        text("\x90\x90\x90 runs of aaaaaaaaaaaa and bbbbbbbbbbbbbbbbbbb"),
        varied(60000)};
    for (ArcfsObject object :
         {ArcfsObject::stored, ArcfsObject::packed, ArcfsObject::squeezed, ArcfsObject::crunched,
          ArcfsObject::squashed, ArcfsObject::compressed}) {
        for (const std::vector<uint8_t>& bytes : inputs) {
            // The method is cast to int because a uint8_t would be printed as a character.
            SCOPED_TRACE(testing::Message() << "method " << int(method_of(object)) << ", "
                                            << bytes.size() << " bytes");
            std::vector<uint8_t> packed = packed_as(object, bytes);
            ArcUnpacked whole =
                arc_unpack(method_of(object), arcfs_bits(object), packed, bytes.size());
            EXPECT_EQ(whole.error, "");
            EXPECT_TRUE(whole.bytes == bytes);
            // The limit stops it where it stands.
            ArcUnpacked half =
                arc_unpack(method_of(object), arcfs_bits(object), packed, bytes.size() / 2);
            EXPECT_EQ(half.error, "");
            EXPECT_TRUE(std::equal(half.bytes.begin(), half.bytes.end(), bytes.begin()));
            EXPECT_EQ(half.bytes.size(), bytes.size() / 2);
        }
    }
    // Compressed with no width in the entry: the stream's first byte.
    std::vector<uint8_t> with_width = arc_lzw(varied(5000), 14);
    // arc_lzw writes codes only, so the width is put before them here. The 0 passed as the width
    // then makes arc_unpack take 14 from the stream.
    with_width.insert(with_width.begin(), 14);
    EXPECT_TRUE(arc_unpack(0x7F, 0, with_width, 5000).bytes == varied(5000));
}

TEST(ArcUnpack, BadStreamsSayWhy) {
    // Codes of 9 bits, low bit first.
    auto codes = [](std::vector<uint32_t> list) {
        // Rounds up to whole bytes: the two codes 97 and 300 need 18 bits, so 3 bytes. Code i
        // starts at bit 9 * i, which gives 61 58 02 in hex for that pair; the last byte holds the
        // top bit of 300.
        std::vector<uint8_t> out((list.size() * 9 + 7) / 8);
        for (size_t i = 0; i < list.size(); ++i)
            for (unsigned b = 0; b < 9; ++b)
                if (list[i] >> b & 1)
                    out[(i * 9 + b) / 8] |= static_cast<uint8_t>(1 << ((i * 9 + b) % 8));
        return out;
    };
    // The mark with a count of 1 asks for a byte once in total, so it adds nothing to what is
    // already there. These 40000 bytes therefore give no output, and a limit on output alone would
    // not stop the loop that reads them.
    std::vector<uint8_t> nothing_runs;
    for (int i = 0; i < 20000; ++i) nothing_runs.insert(nothing_runs.end(), {0x90, 0x01});
    // The trees start with a 16-bit node count, then hold two 16-bit children per node, low byte
    // first. A count of 2 thus needs 8 bytes, and the case past the end has 4. A child 1 in a tree
    // of one node points past node 0. A negative child v is the leaf -(v + 1): 0xFEFE is -258,
    // leaf 257, one more than the end symbol 256.
    struct Case {
        const char* label;
        uint8_t method;
        unsigned bits;
        std::vector<uint8_t> packed;
        std::string error;
    } cases[] = {
        {"a string not yet made", 0x09, 0, codes({'a', 300}), "bad LZW code"},
        {"the next string first", 0x08, 12, codes({257}), "bad LZW code"},
        {"the clear code's neighbour", 0x09, 0, codes({'a', 256, 257}), "bad LZW code"},
        {"a width beyond 16 bits", 0x08, 17, codes({'a'}), "bad LZW code width 17"},
        {"a width in the stream below 9", 0x7F, 0, {8, 0, 0}, "bad LZW code width 8"},
        {"a tree of no nodes", 0x04, 0, {0, 0, 0xFF}, "bad Huffman tree"},
        {"a tree past the end", 0x04, 0, {2, 0, 0xFF, 0xFF, 0xFE, 0xFF}, "bad Huffman tree"},
        {"a child beyond the nodes", 0x04, 0, {1, 0, 1, 0, 0xFF, 0xFF, 0}, "bad Huffman tree"},
        {"a leaf beyond the end symbol",
         0x04,
         0,
         {1, 0, 0xFE, 0xFE, 0xFF, 0xFF, 0},
         "bad Huffman tree"},
        {"squeezed runs that make nothing", 0x04, 0, arc_squeeze(nothing_runs),
         "runs that unpack to nothing"},
        {"ARC's first LZW", 0x05, 0, {1, 2, 3}, "packing method 5 cannot be unpacked"},
        {"an unknown method", 0x42, 0, {1, 2, 3}, "packing method 66 cannot be unpacked"},
        {"runs that make nothing", 0x08, 12, arc_lzw(nothing_runs, 12),
         "runs that unpack to nothing"},
    };
    for (const Case& c : cases) {
        // The limit of 100 is above what these streams could properly give, so it is the fault in
        // the stream that has to end the unpacking.
        ArcUnpacked got = arc_unpack(c.method, c.bits, c.packed, 100);
        EXPECT_EQ(got.error, c.error) << c.label;
    }
    // A tree of one node: 'a' is 0, the end 1; a cycle of nodes reads to
    // the end of the input and stops.
    EXPECT_TRUE(
        arc_unpack(0x04, 0, std::vector<uint8_t>{1, 0, 0x9E, 0xFF, 0xFF, 0xFE, 0x08}, 100).bytes ==
        text("aaa"));
    // Both children of node 0 are node 0 again, so the 16 bits that follow reach no leaf and no
    // byte comes out.
    EXPECT_TRUE(
        arc_unpack(0x04, 0, std::vector<uint8_t>{1, 0, 0, 0, 0, 0, 0xFF, 0xFF}, 100).bytes.empty());
    // The first string decoded before the fault is kept.
    EXPECT_TRUE(arc_unpack(0x09, 0, codes({'a', 'b', 400}), 100).bytes == text("ab"));
}

TEST(ArcUnpack, Crc16IsArcs) {
    // 0xBB3D is the usual check value of this CRC over the nine digits. It starts from 0, so no
    // bytes give 0.
    EXPECT_EQ(arc_crc16(text("123456789")), 0xBB3D);
    EXPECT_EQ(arc_crc16({}), 0);
}

// --- The directory --------------------------------------------------------

std::vector<std::string> paths_of(const std::vector<uint8_t>& bytes, ArcfsStep* last = nullptr) {
    // The source and the reader are declared before the directory, so they outlive it while it is
    // being walked.
    MemorySource source(bytes);
    Reader reader(source);
    std::vector<std::string> paths;
    std::optional<ArcfsDirectory> directory = ArcfsDirectory::open(reader);
    // A header that is refused gives this one entry in place of a path, and last is left unset.
    // The header test compares against it.
    if (!directory) return {"no archive"};
    ArcfsMember member;
    ArcfsStep step;
    while ((step = directory->next(member)) == ArcfsStep::member) paths.push_back(member.path);
    // Tells the caller why the loop ended: at the proper end or where the directory is cut.
    if (last) *last = step;
    return paths;
}

// Checks how names become paths: a slash inside a RISC OS name turns into a dot, while folders are
// joined with slashes. The folders themselves, the empty one and the deleted file give no path,
// and after "Old" ends the walk is back in "Songs" for "outro".
TEST(ArcfsDirectory, FoldersGiveThePathsOfTheirFiles) {
    std::vector<uint8_t> a = text("a");
    std::vector<uint8_t> bytes = pack_arcfs({
        {"Read/Me", a},
        {"Songs",
         {},
         ArcfsObject::stored,
         true,
         {{"intro", a},
          {"Old", {}, ArcfsObject::stored, true, {{"gone", a, ArcfsObject::deleted}, {"first", a}}},
          {"outro", a, ArcfsObject::crunched}}},
        {"Empty", {}, ArcfsObject::stored, true},
        {"last", a},
    });
    ArcfsStep last;
    std::vector<std::string> expected = {"Read.Me", "Songs/intro", "Songs/Old/first", "Songs/outro",
                                         "last"};
    EXPECT_EQ(paths_of(bytes, &last), expected);
    EXPECT_EQ(last, ArcfsStep::end);
    // Cut inside the directory: the files before the cut, then the cut.
    bytes.resize(96 + 36 * 4 + 10);
    EXPECT_EQ(paths_of(bytes, &last), (std::vector<std::string>{"Read.Me", "Songs/intro"}));
    EXPECT_EQ(last, ArcfsStep::cut_short);
}

TEST(ArcfsDirectory, HeadersThatAreNoArchive) {
    const std::vector<uint8_t> good = pack_arcfs({{"a", text("a")}});
    // Gives a copy of the good archive with one 32-bit field of its header overwritten, so each
    // such case differs from a valid archive in that field alone.
    auto with = [&](size_t at, uint32_t v) {
        Bytes b;
        b.data = good;
        b.u32le(at, v);
        return b.data;
    };
    // The good archive has two entries, the file and the end marker, so its directory takes 72
    // bytes and ends at 168. A data offset of 132 falls inside it and one of 10 inside the header;
    // a length of 37 is no multiple of 36.
    struct Case {
        const char* label;
        std::vector<uint8_t> bytes;
    } cases[] = {
        {"a directory length of no whole entries", with(8, 37)},
        {"data inside the directory", with(12, 96 + 36)},
        {"data inside the header", with(12, 10)},
        {"a later reading version", with(16, 261)},
        {"a later writing version", with(20, 261)},
        {"a later format", with(24, 11)},
        {"another mark", with(0, 0x68637242)},
        {"a header cut short", std::vector<uint8_t>(good.begin(), good.begin() + 95)},
    };
    // The unchanged archive has to open first; otherwise the refusals below would prove nothing
    // about the changed fields.
    EXPECT_EQ(paths_of(good), std::vector<std::string>{"a"});
    for (const Case& c : cases)
        EXPECT_EQ(paths_of(c.bytes), std::vector<std::string>{"no archive"}) << c.label;
}

// --- Members as a user sees them ---------------------------------------------

// Short names, as RISC OS keeps them.
std::vector<PackedMember> songs() {
    // The order matters: arcfs_of_songs takes these by index, and the listings of both archives
    // are compared line by line.
    return {{"songs/pt.mod", example("protracker.mod")},
            {"songs/harbour.xm", example("harbour.xm")},
            {"songs/lounge.s3m", example("lounge.s3m")},
            {"songs/list.txt", example("playlist.txt")},
            {"top.it", example("midnight.it")}};
}

// Holds the same files as songs(), in a real folder entry and with slashes where the paths have
// dots. Five packing methods are used, one per member, so a single run goes through them all.
std::vector<uint8_t> arcfs_of_songs() {
    std::vector<PackedMember> s = songs();
    return pack_arcfs({{"songs",
                        {},
                        ArcfsObject::stored,
                        true,
                        {{"pt/mod", s[0].bytes, ArcfsObject::crunched},
                         {"harbour/xm", s[1].bytes, ArcfsObject::squashed},
                         {"lounge/s3m", s[2].bytes, ArcfsObject::packed},
                         {"list/txt", s[3].bytes, ArcfsObject::stored}}},
                       {"top/it", s[4].bytes, ArcfsObject::compressed}});
}

// Both archives carry the same file name, each in a directory of its own where the program is run.
// The output can then be compared whole, with no difference in paths to allow for.
TEST(ArcfsRun, MembersAreShownAsAZipOfTheSameFilesShowsThem) {
    TempDir arcfs, zip;
    arcfs.file("songs.arc", arcfs_of_songs());
    zip.file("songs.arc", pack({PackFormat::zip, {}}, songs()));
    const std::vector<std::string> runs[] = {
        {"-c", "songs.arc"},     {"-c", "-r", "."},
        {"--json", "songs.arc"}, {"--list", "--fields=path,kind_id,song_name,size", "songs.arc"},
        {"--list", "-r", "."},   {"--json", "--hash", "-t", "songs.arc"},
    };
    for (const std::vector<std::string>& args : runs) {
        SCOPED_TRACE(args[0] + " " + args[1]);
        ProcessResult a = run_sondrix(args, arcfs.path());
        ProcessResult z = run_sondrix(args, zip.path());
        EXPECT_EQ(a.exit_code, 0);
        EXPECT_EQ(a.out, z.out);
        EXPECT_EQ(a.err, z.err);
    }
    // The comparison above would also hold if both archives showed the same wrong thing, so the
    // paths and their order are checked once against fixed text.
    ProcessResult list = run_sondrix({"--list", "--fields=path", "songs.arc"}, arcfs.path());
    EXPECT_EQ(list.out, "songs.arc/songs/pt.mod\nsongs.arc/songs/harbour.xm\n"
                        "songs.arc/songs/lounge.s3m\nsongs.arc/songs/list.txt\nsongs.arc/top.it\n");
}

// Failing members must not stop the walk: the notices name three of them, the last good one is
// still shown, and the exit code stays 0.
TEST(ArcfsRun, NoticesAboutMembersThatCannotBeRead) {
    TempDir dir;
    const std::vector<uint8_t> mod = example("protracker.mod");
    std::vector<uint8_t> bad_lzw = {0xFF, 0xFF, 0xFF, 0xFF};
    Bytes archive;
    archive.data = pack_arcfs({{"old", mod, ArcfsObject::old_crunched},
                               {"badlzw", bad_lzw, ArcfsObject::stored},
                               {"badcrc", mod, ArcfsObject::crunched},
                               {"fine", mod, ArcfsObject::packed}});
    // The second entry's data made a bad LZW stream of a crunched member,
    // the third's CRC wrong.
    archive.u8(96 + 36, 0x88).u32le(96 + 36 + 12, 1000);
    // This is the third entry: 96 + 72 = 168, with its CRC at 194. Flipping one bit of the true
    // CRC makes sure that the two differ. The patch comes after packing because an ArcfsItem can't
    // ask for a wrong CRC.
    archive.u16le(96 + 72 + 26, static_cast<uint16_t>(arc_crc16(mod) ^ 1));
    dir.file("notes.arc", archive.data);
    ProcessResult r = run_sondrix({"-c", "notes.arc"}, dir.path());
    EXPECT_EQ(r.exit_code, 0);
    // "Error opening" stands for a member that gave nothing to examine, "Error reading" for one
    // whose bytes were unpacked but are in doubt.
    EXPECT_TRUE(has_notice(r, "Error opening notes.arc/old : packing method 5 cannot be unpacked"))
        << r.err;
    EXPECT_TRUE(has_notice(r, "Error opening notes.arc/badlzw : bad LZW code"));
    EXPECT_TRUE(has_notice(r, "Error reading notes.arc/badcrc : CRC mismatch"));
    // The member whose CRC is wrong is still shown, as is the fine one.
    EXPECT_EQ(occurrences(r.out, "Filename: badcrc"), 1);
    EXPECT_EQ(occurrences(r.out, "Filename: fine"), 1);

    // In JSON the same failure is a record on standard output, not a notice on the error stream.
    ProcessResult json = run_sondrix({"--json", "notes.arc"}, dir.path());
    EXPECT_NE(
        json.out.find(
            R"("member":"notes.arc/old","error":"io","reason":"packing method 5 cannot be unpacked")"),
        std::string::npos)
        << json.out;
}

TEST(ArcfsRun, CutArchivesSayWhereTheyEnd) {
    TempDir dir;
    const std::vector<uint8_t> mod = example("protracker.mod");
    std::vector<uint8_t> whole = pack_arcfs({{"one", mod}, {"two", mod, ArcfsObject::crunched}});
    // Two entries and the end marker come before the data, which so begins at 204.
    const size_t data = 96 + 3 * 36;
    // 137 bytes: the entry of "one" is whole, that of "two" is cut after 5 bytes. The data of
    // "one" would begin at 204, past the end, hence the two notices expected.
    std::vector<uint8_t> in_directory(whole.begin(), whole.begin() + 96 + 36 + 5);
    // Leaves 1100 bytes of the stored "one", enough to start reading it, while the data of "two"
    // lies wholly past the cut.
    std::vector<uint8_t> in_first(whole.begin(), whole.begin() + data + 1100);
    dir.file("dir.arc", in_directory);
    dir.file("data.arc", in_first);
    ProcessResult r = run_sondrix({"-c", "dir.arc"}, dir.path());
    // The notices pad a path to at least 12 characters before the space and the colon, so the
    // blanks in these texts count.
    EXPECT_TRUE(has_notice(r, "Error reading dir.arc      : the directory is cut short")) << r.err;
    EXPECT_TRUE(has_notice(r, "Error opening dir.arc/one  : data past the end of the archive"));
    r = run_sondrix({"-c", "data.arc"}, dir.path());
    EXPECT_TRUE(has_notice(r, "Error reading data.arc/one : data cut short")) << r.err;
    EXPECT_TRUE(has_notice(r, "Error opening data.arc/two : data past the end of the archive"));
}

TEST(ArcfsRun, LargeMembersAreCutAndTheBudgetEndsTheWalk) {
    TempDir dir;
    std::vector<ArcfsItem> items;
    // 17 MiB of one byte, 1 MiB over what is unpacked at once. As runs, three bytes can stand for
    // up to 255, so even these sizes make a small archive.
    items.push_back({"big", std::vector<uint8_t>(17 << 20, 'x'), ArcfsObject::packed});
    for (int i = 0; i < 4; ++i)
        items.push_back({"m" + std::to_string(i),
                         std::vector<uint8_t>(16 << 20, 'y'),
                         ArcfsObject::packed,
                         false,
                         {},
                         false});
    dir.file("bomb.arc", pack_arcfs(items));
    ProcessResult r = run_sondrix({"-c", "bomb.arc"}, dir.path());
    EXPECT_EQ(r.exit_code, 0);
    EXPECT_TRUE(
        has_notice(r, "Error reading bomb.arc/big : only partly unpacked (at most 16 MiB at once)"))
        << r.err;
    EXPECT_TRUE(
        has_notice(r, "Error reading bomb.arc     : too much to unpack, the rest is skipped"))
        << r.err;
    // "big" cut to 16 MiB and m0 to m2 would come to 64 MiB before m3. The walk has to end without
    // a notice of its own for m3.
    EXPECT_EQ(r.err.find("bomb.arc/m3"), std::string::npos);
}

// In process: every cut of an archive and hostile directories walk to an
// end without fault.
class Discard final : public OutputStream {
  public:
    // The report's text is thrown away; the walks are judged by what the listener counts.
    void write(std::string_view) override {}
    bool is_terminal() const override { return false; }
    bool flush() override { return true; }
};

// Counts the listener's calls by kind: members examined, members that could not be read, and calls
// of not_read.
struct Tally {
    int examined = 0, unreadable = 0, stopped = 0;
};

class Counting final : public MemberListener {
  public:
    Tally tally;
    void examined(const FileOutcome&, const std::string&, const std::string&) override {
        ++tally.examined;
    }
    void unreadable(const std::string&, const std::string&, const std::string&) override {
        ++tally.unreadable;
    }
    void not_read(const std::string&, const std::string&, const std::string&,
                  const std::string&) override {
        ++tally.stopped;
    }
    void notice(const std::string&) override {}
};

// Examines the bytes as a file named cut.arc, inside the test process, so a crash or an endless
// loop shows up in the test itself. Returns what the listener counted.
Tally walk(const std::vector<uint8_t>& bytes) {
    auto info = std::make_unique<ModuleInfo>();
    Discard out;
    ConsoleReport report(out);
    Counting counting;
    ExamineOptions options;
    ArchiveContents contents(report, *info, counting, options);
    // The contents are built from the options and the options then point back at them, so this
    // can't be set earlier. Both are locals that live until examine_file has returned.
    options.contents = &contents;
    examine_file({std::make_unique<MemorySource>(bytes), "cut.arc", nullptr}, report, *info,
                 options);
    return counting.tally;
}

TEST(ArcfsWalk, EveryCutEndsCleanly) {
    std::vector<uint8_t> whole = arcfs_of_songs();
    // Starts at a whole header and moves on by 1 + length / 32: by 4 bytes at 96, by 101 at 3200.
    // Cuts lie close together in the directory and wider apart in the data, which keeps the number
    // of walks low.
    for (size_t length = 96; length < whole.size(); length += 1 + length / 32) {
        Tally c =
            walk(std::vector<uint8_t>(whole.begin(), whole.begin() + static_cast<long>(length)));
        // A member counts as examined or as unreadable, not both, so a cut can't give more than
        // the five members there are.
        EXPECT_LE(c.examined + c.unreadable, 5);
    }
    EXPECT_EQ(walk(whole).examined, 5);
}

TEST(ArcfsWalk, HostileDirectories) {
    // A hundred thousand nested folders around one file, and entries that point
    // far past the end.
    Bytes deep(96);
    const uint32_t folders = 100000;
    // The length 8 is given because the text ends in a NUL, which would otherwise be lost. The
    // directory has room for two entries per folder, its start and its end, and for the file and
    // the last marker: 200002 entries of 36 bytes.
    deep.text(0, std::string("Archive\0", 8)).u32le(8, (2 * folders + 2) * 36);
    deep.u32le(12, 96 + (2 * folders + 2) * 36).u32le(16, 40).u32le(20, 100);
    // The top bit of the word at offset 32 makes an entry a folder. The file below has 0x7FFFFFFF
    // there, all the other bits, so it stays a file with the farthest offset possible.
    for (uint32_t i = 0; i < folders; ++i)
        deep.u8(96 + 36 * i, 0x82)
            .text(96 + 36 * i + 1, "folder")
            .u32le(96 + 36 * i + 32, 0x80000000u);
    size_t file = 96 + 36 * folders;
    deep.u8(file, 0x88)
        .text(file + 1, "far")
        .u32le(file + 12, 0xFFFFFFFF)
        .u32le(file + 28, 0xFFFFFFFF);
    deep.u32le(file + 32, 0x7FFFFFFF).u8(file + 25, 12);
    deep.reserve(96 + (2 * folders + 2) * 36);
    Tally c = walk(deep.data);
    // The file at the bottom has to be reached and reported once, which also shows that the depth
    // of the folders neither exhausts the stack nor ends the walk early.
    EXPECT_EQ(c.unreadable, 1);
    EXPECT_EQ(c.stopped, 0);
}

TEST(ArcfsCorpus, TheCoconizerArchivesHoldTheirModules) {
    SONDRIX_REQUIRE_CORPUS(dir);
    // The second corpus is looked for beside the first; where it is absent the test is skipped,
    // not failed.
    const std::string corpus2 = dir + "/../corpus2/libxmp";
    if (!std::filesystem::exists(corpus2)) GTEST_SKIP() << "no ../shared/corpus2: skipped";
    ProcessResult r = run_sondrix({"--list", "--fields=path,kind_id,channels,song_name",
                                   "Millenium2.Coconizer", "Scrambled.Coconizer"},
                                  corpus2);
    // The fields are separated by tabs in the order --fields names them. The archives are given by
    // bare name from their own directory, so the paths begin with that name.
    EXPECT_EQ(r.out, "Millenium2.Coconizer/Millenium2\tcoconizer\t8\tDancetrac1\n"
                     "Scrambled.Coconizer/Scrambled\tcoconizer\t4\tBy Annti Mikkonen\n");
    EXPECT_EQ(r.err, "");
}

} // namespace
} // namespace sondrix::test
