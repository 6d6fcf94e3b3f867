/*
 * Builds an Unreal package in memory and checks how its music objects come out. index writes the
 * compact numbers, and package joins the tables and the objects. One test runs the program on the
 * result and reads its console and JSON output; the other hands damaged and shortened packages
 * straight to read_package_music. Both start from one module and one stub.
 */
#include <nlohmann/json.hpp>

#include <sstream>

#include "formats/unreal_package.h"
#include "tests/process.h"
#include "tests/test_support.h"

namespace sondrix::test {
namespace {

// The engine's compact integer.
Bytes index(int64_t v) {
    Bytes b;
    uint64_t m = static_cast<uint64_t>(v < 0 ? -v : v);
    // The first byte holds the sign in 0x80, a flag for more bytes in 0x40 and six bits of the
    // value; later bytes hold seven bits and the flag in 0x80. 1084 = 16 * 64 + 60 gives 7C 10,
    // and -1 gives 81.
    uint8_t first = static_cast<uint8_t>((v < 0 ? 0x80 : 0) | (m & 0x3F));
    m >>= 6;
    b.add_u8(static_cast<uint8_t>(first | (m != 0 ? 0x40 : 0)));
    while (m != 0) {
        uint8_t next = m & 0x7F;
        m >>= 7;
        b.add_u8(static_cast<uint8_t>(next | (m != 0 ? 0x80 : 0)));
    }
    return b;
}

// A UT package (version 69) with one music object per module given, named
// "Song1", "Song2", ...; an empty module makes a stub without module data.
Bytes package(const std::vector<std::vector<uint8_t>>& modules) {
    // The tables refer to names by position, so the first song is name 4; a name added in front
    // would shift the numbers used below.
    std::vector<std::string> names = {"none", "music", "core", "class"};
    for (size_t i = 0; i < modules.size(); ++i) names.push_back("Song" + std::to_string(i + 1));
    Bytes table;
    for (const std::string& n : names)
        table.add(index(static_cast<int64_t>(n.size() + 1))).add(n).add_u8(0).add_u32le(0);
    Bytes imports;
    imports.add(index(2)).add(index(3)).add_u32le(0).add(index(1));

    Bytes f(36);
    f.u8(0, 0xC1).u8(1, 0x83).u8(2, 0x2A).u8(3, 0x9E).u16le(4, 69);
    f.u32le(12, static_cast<uint32_t>(names.size())).u32le(16, 36);
    f.add(table);
    // The import offset is the size before the imports are added, so this line has to stay between
    // the two add calls.
    f.u32le(28, 1).u32le(32, static_cast<uint32_t>(f.size()));
    f.add(imports);
    // The objects first, then the export table pointing back at them.
    std::vector<std::pair<size_t, size_t>> objects;
    for (const std::vector<uint8_t>& m : modules) {
        Bytes object;
        object.add(index(0)).add(index(0)).add_u32le(0);
        // A stub ends after the six bytes above, with neither a size nor data.
        if (!m.empty()) object.add(index(static_cast<int64_t>(m.size()))).add(m);
        objects.push_back({f.size(), object.size()});
        f.add(object);
    }
    f.u32le(20, static_cast<uint32_t>(modules.size())).u32le(24, static_cast<uint32_t>(f.size()));
    for (size_t i = 0; i < modules.size(); ++i) {
        // The class -1 refers to the first import, the music class.
        f.add(index(-1)).add(index(0)).add_u32le(0).add(index(static_cast<int64_t>(4 + i)));
        f.add_u32le(0).add(index(static_cast<int64_t>(objects[i].second)));
        f.add(index(static_cast<int64_t>(objects[i].first)));
    }
    return f;
}

TEST(UnrealPackage, MusicObjectsAreMembersAndStubsSaySo) {
    TempDir dir;
    dir.file("tunes.umx", package({tiny_protracker_module(), {}}).data);
    ProcessResult c = run_sondrix({"-c", "tunes.umx"}, dir.path());
    EXPECT_NE(c.out.find("Filename: Song1"), std::string::npos) << c.out;
    EXPECT_NE(c.out.find("Songname: tiny song"), std::string::npos) << c.out;
    EXPECT_NE(c.err.find("Error opening tunes.umx/Song2 : no module data (a package stub)"),
              std::string::npos)
        << c.err;

    ProcessResult j = run_sondrix({"--json", "tunes.umx"}, dir.path());
    std::istringstream lines(j.out);
    std::vector<nlohmann::json> o;
    for (std::string line; std::getline(lines, line);) o.push_back(nlohmann::json::parse(line));
    ASSERT_EQ(o.size(), 2u) << j.out;
    EXPECT_EQ(o[0]["member"], "tunes.umx/Song1");
    EXPECT_EQ(o[0]["kind_id"], "protracker");
    EXPECT_EQ(o[0]["size"], 1084);
    EXPECT_EQ(o[1]["member"], "tunes.umx/Song2");
    EXPECT_EQ(o[1]["reason"], "no module data (a package stub)");
}

TEST(UnrealPackage, HostileTablesAndEveryPrefixStayWithinTheFile) {
    const Bytes good = package({tiny_protracker_module(), {}});
    std::vector<Bytes> bad;
    // Where the header keeps the counts of names, exports and imports.
    for (size_t at : {12u, 20u, 28u}) {
        Bytes b = good; // a count of 0xFFFFFFFF
        b.u32le(at, 0xFFFFFFFF);
        bad.push_back(b);
    }
    Bytes no_zero = good; // names without their terminating zero
    // The first four name entries take bytes 36 to 77, so the loop turns all their zeros into x,
    // those of the flags included.
    for (size_t at = 36; at < 80; ++at)
        if (no_zero.data[at] == 0) no_zero.u8(at, 'x');
    bad.push_back(no_zero);
    for (const Bytes& b : bad) {
        MemorySource source(b.data);
        Reader file(source);
        // Only coming back counts here; the result is not looked at.
        read_package_music(file);
    }
    for (size_t n : prefix_lengths(good.size())) {
        MemorySource source(good.data.data(), n);
        Reader file(source);
        std::optional<std::vector<PackageMusic>> music = read_package_music(file);
        if (!music) continue;
        for (const PackageMusic& m : *music) {
            // A stub has no offset. For the others, the data must end within the n bytes the
            // source was given, not within the whole package.
            if (m.offset) {
                EXPECT_LE(*m.offset + m.size, n);
            }
        }
    }
}

} // namespace
} // namespace sondrix::test
