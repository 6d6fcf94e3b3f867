#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "formats/descriptor.h"
#include "formats/detect.h"
#include "formats/reader.h"
#include "tests/test_support.h"

namespace sondrix::test {
namespace {

int kind_of(const Bytes& b) {
    MemorySource source(b.data);
    Reader r(source);
    return detect_format(r);
}

int packed_of(const Bytes& b) {
    MemorySource source(b.data);
    Reader r(source);
    return detect_packed_module(r);
}

Bytes at(size_t offset, const std::string& text, size_t size = 0) {
    Bytes b(size);
    b.text(offset, text);
    return b;
}

// A 15-sample module: sane finetune/volume bytes, a song length byte.
Bytes soundtracker(uint8_t song_length, size_t size = 1624) {
    Bytes b(size);
    b.u8(470, song_length);
    return b;
}

Bytes scream_tracker_2(size_t size = 1200) {
    Bytes b(size);
    b.u8(28, 0x1A).u8(29, 2);
    return b;
}

struct Case {
    const char* what;
    Bytes file;
    int kind;
};

TEST(Detect, KindsInTheirOrder) {
    Bytes m_k = at(1080, "M.K.");
    m_k.text(0, "Extended Module:");
    Bytes st3 = at(44, "SCRM", 100);
    st3.u8(29, 16);
    Bytes st3_bad_version = at(44, "SCRM", 100);
    st3_bad_version.u8(29, 17).text(60, "SCRM");
    Bytes st2_nonzero = scream_tracker_2();
    st2_nonzero.u8(60 + 32 * 17, 1);
    Bytes loud = soundtracker(10);
    loud.u8(44 + 30 * 7 + 1, 65);
    Bytes riff_other = at(0, "RIFF", 40);
    riff_other.text(8, "AVI ");
    Bytes riff_wave = at(0, "RIFF", 40);
    riff_wave.text(8, "WAVE");

    const Case cases[] = {
        {"M.K. beats a signature at 0", m_k, 1},
        {"M&K!", at(1080, "M&K!"), 1},
        {"FLT8", at(1080, "FLT8"), 7},
        {"CD81", at(1080, "CD81"), 10},
        {"OKTA", at(1080, "OKTA"), 10},
        {"8CHN", at(1080, "8CHN"), 2},
        {"28CH", at(1080, "28CH"), 2},
        {"Extended Module:", at(0, "Extended Module: x"), 8},
        {"Extreme", at(0, "Extreme Tracker"), 15},
        {"AMShdr", at(0, "AMShdr"), 16},
        {"MAS_UTrack_", at(0, "MAS_UTrack_V004"), 20},
        {"OKTASONG", at(0, "OKTASONG"), 22},
        {"MTM", at(0, "MTM\x10"), 9},
        {"MMD", at(0, "MMD1"), 13},
        {"PLM", at(0, "PLM\x1A"), 21},
        {"PACG", at(0, "PACG"), 11},
        {"DMDL", at(0, "DMDL"), 12},
        {"IMPM", at(0, "IMPM"), 17},
        {"FAR\xFE", at(0, "FAR\xFE"), 19},
        {"FAR without FE", at(0, "FARx", 20), 0},
        {"DDMF", at(0, "DDMF"), 24},
        {"UN01", at(0, "UN01"), 25},
        {"UN05", at(0, "UN05"), 25},
        {"UN03", at(0, "UN03", 20), 0},
        {"MPEG FF FB", at(0, "\xFF\xFB\x90\x00"), 26},
        {"FF FF is no frame sync", at(0, "\xFF\xFF\x90\x00", 20), 0},
        {"FF E3 is no frame sync", at(0, "\xFF\xE3\x90\x00", 20), 0},
        {"RIFF WAVE", riff_wave, 27},
        {"RIFF of another form", riff_other, 0},
        {"669 of 370 bytes", at(0, "if", 370), 5},
        {"669 of 369 bytes", at(0, "if", 369), 0},
        {"Extended 669", at(0, "JN", 400), 18},
        {"Screamtracker 3", st3, 6},
        {"SCRM at 44 with another version, SCRM at 60", st3_bad_version, 14},
        {"Screamtracker 2", scream_tracker_2(), 3},
        {"Screamtracker 2 with a nonzero tested byte", st2_nonzero, 0},
        {"STMIK", at(60, "SCRM", 100), 14},
        {"Soundtracker", soundtracker(1), 4},
        {"Soundtracker of 128 positions", soundtracker(128), 4},
        {"Soundtracker of 0 positions", soundtracker(0), 0},
        {"Soundtracker of 129 positions", soundtracker(129), 0},
        {"Soundtracker with volume 65", loud, 0},
        {"Soundtracker too short", soundtracker(10, 1623), 0},
        {"PTMF", at(44, "PTMF", 100), 23},
        {"empty file", Bytes(), 0},
    };
    for (const Case& c : cases) EXPECT_EQ(kind_of(c.file), c.kind) << c.what;
}

TEST(Detect, ShortFilesCannotMatchOnBytesTheyLack) {
    // A tag cut short at the end of the file.
    EXPECT_EQ(kind_of(at(1080, "M.")), 0);
    EXPECT_EQ(kind_of(at(1080, "8C")), 0);
    // A file that ends before offset 44 carries no SCRM there, whatever its
    // first bytes and byte 29 say.
    Bytes fake = at(0, "SCRM", 40);
    fake.u8(29, 16);
    EXPECT_EQ(kind_of(fake), 0);
    // A one-byte file starting with FF.
    EXPECT_EQ(kind_of(at(0, "\xFF")), 0);
    // RIFF whose form type is cut off.
    EXPECT_EQ(kind_of(at(0, "RIFF\0\0\0\0WA", 10)), 0);
}

TEST(Detect, PackedModules) {
    EXPECT_EQ(packed_of(at(0, "PP20")), -1);
    EXPECT_EQ(packed_of(at(0, "ziRCONia")), -2);
    EXPECT_EQ(packed_of(at(0, "ZIRCONIA")), 0);
    EXPECT_EQ(packed_of(at(0, "ziRCONi")), 0);
    EXPECT_EQ(packed_of(at(0, "PP2")), 0);
    // A module signature wins over the packer's mark.
    Bytes both = at(0, "PP20");
    both.text(1080, "M.K.");
    EXPECT_EQ(kind_of(both), 1);
    EXPECT_EQ(examine_bytes(both.data)->kind, 1);
    EXPECT_EQ(examine_bytes(at(0, "PP20").data)->kind, -1);
}

TEST(Detect, SelectionCopiesTheWholeRow) {
    ModuleInfo info;
    select_format(8, info);
    info.current_descriptor.name_count = 99;
    select_format(2, info);
    EXPECT_STREQ(info.current_descriptor.type_name, "Fasttracker/Taketracker");
    EXPECT_EQ(info.current_descriptor.name_count, 31);
    EXPECT_EQ(info.current_descriptor.reader_selector, 0);
    for (int kind = 1; kind <= kind_count; ++kind) {
        select_format(kind, info);
        EXPECT_NE(info.format_handler, nullptr) << kind;
        EXPECT_NE(info.current_descriptor.type_name[0], '\0') << kind;
    }
    select_format(17, info);
    EXPECT_EQ(info.current_descriptor.first_name_offset, separate_lists);
}

TEST(Detect, EveryCorpusFileIsTheKindItsManifestSays) {
    SONDRIX_REQUIRE_CORPUS(dir);
    std::ifstream manifest(dir + "/MANIFEST.tsv");
    std::string line;
    std::getline(manifest, line);
    int files = 0;
    while (std::getline(manifest, line)) {
        std::istringstream fields(line);
        std::string path, package, version, in_package, size, kind;
        std::getline(fields, path, '\t');
        std::getline(fields, package, '\t');
        std::getline(fields, version, '\t');
        std::getline(fields, in_package, '\t');
        std::getline(fields, size, '\t');
        std::getline(fields, kind, '\t');
        std::vector<uint8_t> bytes = read_file(dir + "/" + path);
        ASSERT_EQ(bytes.size(), std::stoul(size)) << path;
        auto e = examine_bytes(bytes);
        int expected = std::stoi(kind);
        EXPECT_EQ(e->kind, expected) << path;
        if (expected > 0) {
            EXPECT_STREQ(e->info.current_descriptor.type_name, descriptor_of(expected).type_name);
            EXPECT_GE(e->info.name_row_count, 0) << path;
            EXPECT_LE(e->info.name_row_count, name_list_rows) << path;
        }
        ++files;
    }
    EXPECT_GT(files, 500);
}

} // namespace
} // namespace sondrix::test
