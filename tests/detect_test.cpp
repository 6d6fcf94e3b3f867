/*
 * Feeds small hand-built files to format detection and compares the module kind or packer mark
 * that comes back, then does the same with a corpus of real files. The builders put a tag or a few
 * bytes at the offsets a format is known by, and the helpers wrap the result in a memory source
 * and a new reader. Refused files mostly sit one step beyond an accepted one, so a shifted limit
 * shows up as a failed pair. Later tests follow the detected kind into its descriptor row, its
 * handler, and its number and id.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <set>
#include <sstream>

#include "formats/descriptor.h"
#include "formats/detect.h"
#include "formats/reader.h"
#include "tests/test_support.h"

namespace sondrix::test {
namespace {

// The reader is made anew per call, so no read position carries over from one file to the next.
std::optional<Kind> kind_of(const Bytes& b) {
    MemorySource source(b.data);
    Reader r(source);
    return detect_format(r);
}

// Asks about the packer's mark alone, without looking for a module signature first; which of the
// two wins is tested through identify and examine_bytes.
PackedKind packed_of(const Bytes& b) {
    MemorySource source(b.data);
    Reader r(source);
    return detect_packed_module(r);
}

// With size 0 the file ends right behind the text, which is what the cut-short tests rely on. A
// larger size leaves bytes after the tag, so that a refusal is not due to the file ending there.
Bytes at(size_t offset, const std::string& text, size_t size = 0) {
    Bytes b(size);
    b.text(offset, text);
    return b;
}

// A 15-sample module: sane finetune/volume bytes, a song length byte.
Bytes soundtracker(uint8_t song_length, size_t size = 1624) {
    // The length byte sits behind a 20-byte title and 15 sample records of 30 bytes: 20 + 15 * 30
    // = 470. With the 128-byte order table the header ends at 600, and one pattern of 1024 bytes
    // gives 1624, the shortest size accepted.
    Bytes b(size);
    b.u8(470, song_length);
    return b;
}

Bytes scream_tracker_2(size_t size = 1200) {
    Bytes b(size);
    b.u8(28, 0x1A).u8(29, 2);
    return b;
}

// An empty kind means that the file must not be recognised; what is printed when the comparison
// fails.
struct Case {
    const char* what;
    Bytes file;
    std::optional<Kind> kind;
};

TEST(Detect, KindsInTheirOrder) {
    // Holds two valid signatures at once, so the result shows which test comes first.
    Bytes m_k = at(1080, "M.K.");
    m_k.text(0, "Extended Module:");
    Bytes st3 = at(44, "SCRM", 100);
    st3.u8(29, 16);
    Bytes st3_bad_version = at(44, "SCRM", 100);
    // Byte 29 is one above the accepted 16. The second tag at 60 shows that a file refused as one
    // kind is still offered to the later ones.
    st3_bad_version.u8(29, 17).text(60, "SCRM");
    Bytes st2_nonzero = scream_tracker_2();
    // This is byte 604, 17 steps of 32 beyond 60. One non-zero byte there is enough to lose the
    // match.
    st2_nonzero.u8(60 + 32 * 17, 1);
    Bytes loud = soundtracker(10);
    // The finetune of sample 1 is at 44 and its volume at 45, so with records of 30 bytes this is
    // byte 255, the volume of sample 8. Volumes end at 64, making 65 the first bad value.
    loud.u8(44 + 30 * 7 + 1, 65);
    Bytes riff_other = at(0, "RIFF", 40);
    riff_other.text(8, "AVI ");
    Bytes riff_wave = at(0, "RIFF", 40);
    riff_wave.text(8, "WAVE");

    const Case cases[] = {
        {"M.K. beats a signature at 0", m_k, Kind::protracker},
        {"M&K!", at(1080, "M&K!"), Kind::protracker},
        {"FLT8", at(1080, "FLT8"), Kind::startrekker},
        {"CD81", at(1080, "CD81"), Kind::octalyser},
        {"OKTA", at(1080, "OKTA"), Kind::octalyser},
        {"8CHN", at(1080, "8CHN"), Kind::fasttracker_taketracker},
        {"28CH", at(1080, "28CH"), Kind::fasttracker_taketracker},
        {"Extended Module:", at(0, "Extended Module: x"), Kind::fasttracker_2},
        {"Extreme", at(0, "Extreme Tracker"), Kind::extreme_tracker},
        {"AMShdr", at(0, "AMShdr"), Kind::velvet_studio},
        {"MAS_UTrack_", at(0, "MAS_UTrack_V004"), Kind::ultra_tracker},
        {"OKTASONG", at(0, "OKTASONG"), Kind::oktalyzer},
        {"MTM", at(0, "MTM\x10"), Kind::multitracker},
        {"MMD", at(0, "MMD1"), Kind::med},
        {"PLM", at(0, "PLM\x1A"), Kind::disorder_tracker_2},
        {"PACG", at(0, "PACG"), Kind::sbstudio_2},
        {"DMDL", at(0, "DMDL"), Kind::digitrakker},
        {"IMPM", at(0, "IMPM"), Kind::impulse_tracker},
        {"FAR\xFE", at(0, "FAR\xFE"), Kind::farandole},
        {"FAR without FE", at(0, "FARx", 20), std::nullopt},
        {"DDMF", at(0, "DDMF"), Kind::x_tracker},
        {"UN01", at(0, "UN01"), Kind::mikmod},
        {"UN05", at(0, "UN05"), Kind::mikmod},
        {"UN03", at(0, "UN03", 20), std::nullopt},
        {"MPEG FF FB", at(0, "\xFF\xFB\x90\x00"), Kind::mpeg_audio},
        {"FF FF is no frame sync", at(0, "\xFF\xFF\x90\x00", 20), std::nullopt},
        {"FF E3 is no frame sync", at(0, "\xFF\xE3\x90\x00", 20), std::nullopt},
        {"RIFF WAVE", riff_wave, Kind::riff_wave},
        {"RIFF of another form", riff_other, std::nullopt},
        {"669 of 370 bytes", at(0, "if", 370), Kind::composer_669},
        {"669 of 369 bytes", at(0, "if", 369), std::nullopt},
        {"Extended 669", at(0, "JN", 400), Kind::extended_669},
        {"Screamtracker 3", st3, Kind::scream_tracker_3},
        {"SCRM at 44 with another version, SCRM at 60", st3_bad_version, Kind::stmik},
        {"Screamtracker 2", scream_tracker_2(), Kind::scream_tracker_2},
        {"Screamtracker 2 with a nonzero tested byte", st2_nonzero, std::nullopt},
        {"STMIK", at(60, "SCRM", 100), Kind::stmik},
        {"Soundtracker", soundtracker(1), Kind::soundtracker},
        {"Soundtracker of 128 positions", soundtracker(128), Kind::soundtracker},
        {"Soundtracker of 0 positions", soundtracker(0), std::nullopt},
        {"Soundtracker of 129 positions", soundtracker(129), std::nullopt},
        {"Soundtracker with volume 65", loud, std::nullopt},
        {"Soundtracker too short", soundtracker(10, 1623), std::nullopt},
        {"PTMF", at(44, "PTMF", 100), Kind::poly_tracker},
        {"empty file", Bytes(), std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(kind_of(c.file), c.kind) << c.what;
}

TEST(Detect, ShortFilesCannotMatchOnBytesTheyLack) {
    // A tag cut short at the end of the file.
    EXPECT_EQ(kind_of(at(1080, "M.")), std::nullopt);
    EXPECT_EQ(kind_of(at(1080, "8C")), std::nullopt);
    // A file that ends before offset 44 carries no SCRM there, whatever its
    // first bytes and byte 29 say.
    Bytes fake = at(0, "SCRM", 40);
    // 16 is the version byte of the accepted Screamtracker 3 file above, so the absent tag at 44
    // has to decide.
    fake.u8(29, 16);
    EXPECT_EQ(kind_of(fake), std::nullopt);
    // A one-byte file starting with FF.
    EXPECT_EQ(kind_of(at(0, "\xFF")), std::nullopt);
    // RIFF whose form type is cut off.
    EXPECT_EQ(kind_of(at(0, "RIFF\0\0\0\0WA", 10)), std::nullopt);
}

TEST(Detect, PackedModules) {
    EXPECT_EQ(packed_of(at(0, "PP20")), PackedKind::powerpacker);
    EXPECT_EQ(packed_of(at(0, "ziRCONia")), PackedKind::music_module_compressor);
    // The mark is compared with its case and in full: seven of its eight letters, or three of the
    // four in PP20, do not count.
    EXPECT_EQ(packed_of(at(0, "ZIRCONIA")), PackedKind::none);
    EXPECT_EQ(packed_of(at(0, "ziRCONi")), PackedKind::none);
    EXPECT_EQ(packed_of(at(0, "PP2")), PackedKind::none);
    // A module signature wins over the packer's mark.
    Bytes both = at(0, "PP20");
    // Writing at 1080 lengthens the file, which now carries the packer's mark and the module tag
    // together.
    both.text(1080, "M.K.");
    EXPECT_EQ(kind_of(both), Kind::protracker);
    EXPECT_EQ(examine_bytes(both.data)->kind, Kind::protracker);
    // One answer: a kind with its row, or a packer, or neither.
    auto identified = [](const Bytes& b) {
        // The source and reader are gone once the lambda returns, so what the checks below read
        // from the result must not depend on them.
        MemorySource source(b.data);
        Reader r(source);
        return identify(r);
    };
    Identification module = identified(both);
    EXPECT_EQ(module.kind, Kind::protracker);
    // Compares addresses, not contents: the result has to point at the shared row, not at a copy
    // of it.
    EXPECT_EQ(module.descriptor, &descriptor_of(Kind::protracker));
    EXPECT_FALSE(module.packed_module());
    Identification crunched = identified(at(0, "PP20"));
    EXPECT_FALSE(crunched.kind);
    EXPECT_EQ(crunched.descriptor, nullptr);
    EXPECT_EQ(crunched.packed, PackedKind::powerpacker);
    Identification neither = identified(at(0, "nothing known"));
    EXPECT_FALSE(neither.kind || neither.packed_module());
    auto packed = examine_bytes(at(0, "PP20").data);
    EXPECT_FALSE(packed->kind);
    EXPECT_EQ(packed->packed, PackedKind::powerpacker);
}

TEST(Detect, SelectionCopiesTheWholeRow) {
    ModuleInfo info;
    select_format(Kind::fasttracker_2, info);
    // Both values are deliberately foreign to the next row. If selection copied just some fields,
    // 99 or 7 would survive into the checks below.
    info.current_descriptor.names.count = 99;
    info.current_descriptor.song_length = 7;
    select_format(Kind::fasttracker_taketracker, info);
    EXPECT_STREQ(info.current_descriptor.type_name, "Fasttracker/Taketracker");
    EXPECT_EQ(info.current_descriptor.names.count, 31u);
    EXPECT_EQ(info.current_descriptor.song_length, 0);
    // Every kind's handler copes with a file that holds nothing.
    MemorySource empty(std::vector<uint8_t>{});
    // Two readers over one source, because a handler takes separate ones for the stream and for
    // the names.
    Reader stream(empty), names(empty);
    for (Kind kind : all_kinds()) {
        // Without the reset, a type name left by the previous kind could hide a handler that sets
        // none.
        info.reset();
        MessageLocator locator;
        read_module(kind, stream, names, info, locator);
        EXPECT_NE(info.current_descriptor.type_name[0], '\0') << kind_id(kind);
        EXPECT_LE(info.name_row_count, name_list_rows) << kind_id(kind);
    }
}

TEST(Detect, KindsHaveStableNumbersAndNames) {
    struct Named {
        Kind kind;
        int number;
        const char* id;
        const char* type_name;
    };
    // A sample of rows pinned to literal values, since the round trips below would still pass if
    // numbers or ids were changed consistently.
    const Named named[] = {
        {Kind::protracker, 1, "protracker", "Protracker/Noisetracker"},
        {Kind::composer_669, 5, "composer_669", "Composer 669"},
        {Kind::sbstudio_2, 11, "sbstudio_2", "SBStudio 2"},
        {Kind::extended_669, 18, "extended_669", "Composd1, Extended 669"},
        {Kind::disorder_tracker_2, 21, "disorder_tracker_2", "Disorder Tracker 2"},
        {Kind::x_tracker, 24, "x_tracker", "X-Tracker"},
        {Kind::riff_wave, 27, "riff_wave", "RIFF"},
    };
    for (const Named& n : named) {
        EXPECT_EQ(kind_number(n.kind), n.number);
        EXPECT_EQ(kind_from_number(n.number), n.kind);
        EXPECT_EQ(kind_id(n.kind), n.id);
        EXPECT_STREQ(descriptor_of(n.kind).type_name, n.type_name);
    }
    std::set<std::string_view> ids;
    for (Kind kind : all_kinds()) {
        EXPECT_EQ(kind_from_id(kind_id(kind)), kind);
        ids.insert(kind_id(kind));
    }
    // The set drops duplicates, so equal sizes prove that no two kinds share an id.
    EXPECT_EQ(ids.size(), all_kinds().size());
    EXPECT_EQ(kind_from_number(0), std::nullopt);
    // Relies on the last kind in the list having the highest number; a kind appended out of order
    // would break this check.
    EXPECT_EQ(kind_from_number(kind_number(all_kinds().back()) + 1), std::nullopt);
    EXPECT_EQ(kind_from_id("Protracker"), std::nullopt);
    EXPECT_EQ(kind_from_id(""), std::nullopt);
}

TEST(Detect, EveryCorpusFileIsTheKindItsManifestSays) {
    SONDRIX_REQUIRE_CORPUS(dir);
    std::ifstream manifest(dir + "/MANIFEST.tsv");
    std::string line;
    // The first line holds the column titles and is dropped.
    std::getline(manifest, line);
    int files = 0;
    while (std::getline(manifest, line)) {
        std::istringstream fields(line);
        // Columns are read by position. The package, version and in_package fields are not
        // compared, but must be consumed to reach size and kind.
        std::string path, package, version, in_package, size, kind;
        std::getline(fields, path, '\t');
        std::getline(fields, package, '\t');
        std::getline(fields, version, '\t');
        std::getline(fields, in_package, '\t');
        std::getline(fields, size, '\t');
        std::getline(fields, kind, '\t');
        std::vector<uint8_t> bytes = read_file(dir + "/" + path);
        // A size that differs from the manifest stops the test here, before a wrong or missing
        // file is mistaken for a detection error.
        ASSERT_EQ(bytes.size(), std::stoul(size)) << path;
        auto e = examine_bytes(bytes);
        std::optional<Kind> expected = manifest_kind(path, std::stoi(kind));
        EXPECT_EQ(e->kind, expected) << path;
        // A file may be listed without an expected kind; it then has no descriptor row to compare
        // with.
        if (expected) {
            EXPECT_STREQ(e->info.current_descriptor.type_name, descriptor_of(*expected).type_name);
            EXPECT_GE(e->info.name_row_count, 0) << path;
            EXPECT_LE(e->info.name_row_count, name_list_rows) << path;
        }
        ++files;
    }
    // With an unreadable or empty manifest the loop would not run and the test would pass without
    // checking a file.
    EXPECT_GT(files, 500);
}

} // namespace
} // namespace sondrix::test
