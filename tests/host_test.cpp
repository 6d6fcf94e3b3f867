// Host invocation: the parameter block, the exit codes and the quick-info
// panel, with a real host program where a process is needed.
#include <gtest/gtest.h>

#include <cstring>
#include <map>

#include "driver/host.h"
#include "driver/report.h"
#include "driver/run.h"
#include "formats/module_info.h"
#include "tests/process.h"
#include "tests/test_support.h"

namespace sondrix::test {
namespace {

// A host's memory made of a few byte ranges.
struct FakeMemory : HostMemory {
    // An address without an entry counts as unmapped, so a test decides byte by byte what a read
    // can reach.
    std::map<uint64_t, uint8_t> bytes;
    // Fails at the first byte that has no entry. The bytes before it have then already been
    // copied, so dst holds a partial result after a false return.
    bool read(uint64_t address, void* dst, size_t n) override {
        auto* out = static_cast<uint8_t*>(dst);
        for (size_t i = 0; i < n; ++i) {
            auto it = bytes.find(address + i);
            if (it == bytes.end()) return false;
            out[i] = it->second;
        }
        return true;
    }
    // RefusedBlocks expects this text to come back unchanged from read_parameter_block when a read
    // fails.
    std::string error_text() const override { return "Bad address"; }
    // Stores the characters of s alone. A caller that needs a terminator appends '\0' or calls
    // zeros over the range first.
    void put(uint64_t at, const std::string& s) {
        for (size_t i = 0; i < s.size(); ++i) bytes[at + i] = static_cast<uint8_t>(s[i]);
    }
    void zeros(uint64_t at, size_t n) {
        for (size_t i = 0; i < n; ++i) bytes[at + i] = 0;
    }
};

TEST(HostBlock, AddressIsTheDecimalNumberAfterMem) {
    EXPECT_EQ(parse_block_address("/MEM655360"), 655360u);
    // Zero is a valid address, so a refusal has to be told apart by nullopt and not by the value
    // 0.
    EXPECT_EQ(parse_block_address("/MEM0"), 0u);
    // Leading zeros are allowed: the limit applies to the value and not to the number of digits.
    // This is the largest value accepted; one more is refused below.
    EXPECT_EQ(parse_block_address("/MEM004294967295"), 0xFFFFFFFFu);
    // Digits alone, all of them, within 32 bits; nothing wraps.
    for (const char* refused : {"/MEM", "/MEM  +42x", "/MEM42x", "/MEM-1", "/MEM+1", "/MEM 1",
                                "/MEM4294967296", "/MEM99999999999999999999"})
        EXPECT_EQ(parse_block_address(refused), std::nullopt) << refused;
}

// The parameters lie at fixed distances from the block address plus the signed count. With 120
// they are at 1085, 1091 and 1093, past the 80 bytes of the name; with -20 they are at 945, 951
// and 953, before the block itself.
TEST(HostBlock, ParametersSitBeforeTheCountBytesEnd) {
    const uint64_t at = 1000;
    for (int n : {120, -20}) {
        FakeMemory memory;
        // Maps 800 to 1199, which covers the parameters of both counts.
        memory.zeros(at - 200, 400);
        // -20 is stored as 236. Read back as unsigned, it would put the colour set at 1000 + 236 -
        // 35 = 1201, which is not mapped, so a lost sign makes the read fail.
        memory.bytes[at] = static_cast<uint8_t>(static_cast<int8_t>(n));
        memory.put(at + 1, std::string("/music/song.xm") + '\0');
        memory.bytes[at + n - 35] = 2;
        memory.bytes[at + n - 29] = 1;
        memory.bytes[at + n - 27] = 40;
        HostRequest r;
        EXPECT_EQ(read_parameter_block(memory, at, r), "") << n;
        EXPECT_EQ(r.path, "/music/song.xm");
        EXPECT_EQ(r.colour_set, 2u);
        EXPECT_TRUE(r.quick_info);
        EXPECT_EQ(r.panel_column, 40);
    }
}

TEST(HostBlock, RefusedBlocks) {
    FakeMemory memory;
    // The count 120 is followed by 80 name bytes without a terminator, and nothing past address 80
    // is mapped. The parameters from address 85 on cannot be read either, so the expected message
    // also requires the name to be judged first.
    memory.put(0, std::string(1, '\x78') + std::string(80, 'x'));
    HostRequest r;
    EXPECT_EQ(read_parameter_block(memory, 0, r), "the file name has no end within its 80 bytes");
    FakeMemory unmapped;
    EXPECT_EQ(read_parameter_block(unmapped, 5, r), "Bad address");
    // A colour set number past the four sets keeps the start colours.
    FakeMemory odd;
    odd.zeros(0, 200);
    odd.bytes[0] = 120;
    odd.put(1, "a.mod");
    // Address 85 is the colour set's place for a count of 120. The block is still accepted; the
    // number alone is dropped.
    odd.bytes[120 - 35] = 7;
    EXPECT_EQ(read_parameter_block(odd, 0, r), "");
    EXPECT_EQ(r.colour_set, std::nullopt);
}

TEST(HostPanel, FiveRowsFromTheColumnPlusTwo) {
    ModuleInfo info;
    // The test sets neither a type name nor a channel count, so the "Protracker/Noisetracker" and
    // "4" expected below come from this call.
    select_format(Kind::protracker, info);
    // The escape byte must reach the panel text unchanged: building the panel does not filter the
    // title.
    std::strcpy(info.song_name, "tiny\x1B song");
    std::strcpy(info.song_length_text, "3 Patterns");
    std::vector<PanelText> panel = quick_info_panel(info, 10, 0x1E);
    // Six pieces for five rows, because the channel count is a piece of its own, apart from its
    // label.
    ASSERT_EQ(panel.size(), 6u);
    EXPECT_EQ(panel[0].text, banner);
    EXPECT_EQ(panel[0].foreground, 12u);
    EXPECT_EQ(panel[1].text, "  Songname: tiny\x1B song");
    EXPECT_EQ(panel[2].text, "Moduletype: Protracker/Noisetracker");
    EXPECT_EQ(panel[4].text, "4");
    // The panel starts at 10 + 2 = 12, and the label "  Channels: " is 12 characters wide, so the
    // number goes to 24.
    EXPECT_EQ(panel[4].column, 24);
    // The low four bits of the colour 0x1E passed in above.
    EXPECT_EQ(panel[4].foreground, 0x0Eu);
    EXPECT_EQ(panel[5].text, "Songlength: 3 Patterns");
    const int rows[] = {4, 5, 6, 7, 7, 8};
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(panel[i].row, rows[i]);
        EXPECT_EQ(panel[i].column, i == 4 ? 24 : 12);
    }
}

struct HostCase {
    const char* what;
    std::string path;
    std::string address;
    int expected;
};

TEST(HostProgram, ExitCodes) {
    TempDir dir;
    std::string text = dir.file("notes.txt", {'h', 'e', 'l', 'l', 'o'});
    // Exit code 2 leaves the file to the host, 1 reports an error. In the last case host_program
    // copies at most 80 bytes of the 90, so the name field is full and has no terminator.
    const HostCase cases[] = {
        {"not a music file: the host shows it as text", text, "0x30000000", 2},
        {"a missing file", dir.path() + "/missing.mod", "0x30000000", 1},
        {"a path without its end", std::string(90, 'p'), "0x30000000", 1},
    };
    for (const HostCase& c : cases) {
        // host_program passes on its child's exit code. Its own failures give 100 or 101 and a
        // failed exec gives 127, so none of them can pass for an expected 1 or 2.
        ProcessResult r =
            run_program(HOST_PROGRAM, {SONDRIX_BINARY, c.address, "120", c.path, "1", "0", "0"});
        EXPECT_EQ(r.exit_code, c.expected) << c.what << "\n" << r.err;
        EXPECT_EQ(r.err.find(banner), std::string::npos) << c.what;
    }
    // An address where the host has no block.
    ProcessResult bad = run_sondrix({"/MEM12345"});
    EXPECT_EQ(bad.exit_code, 1);
    EXPECT_EQ(bad.err, "sondrix: cannot read the parameter block at 12345: Bad address\n");
}

} // namespace
} // namespace sondrix::test

#include "screen/font.h"

namespace sondrix::test {
namespace {

struct TestFont : Font {
    int height = 16;
    // There is room for 32 scan lines whatever height says. The accessors do not check the line
    // number, so it must stay below 32.
    uint8_t lines[256][32] = {};
    int character_height() const override { return height; }
    uint8_t scan_line(uint8_t code, int line) const override { return lines[code][line]; }
    void set_scan_line(uint8_t code, int line, uint8_t bits) override { lines[code][line] = bits; }
};

TestFont host_font() {
    TestFont f;
    for (int j = 0; j < 7; ++j) {
        f.lines[0xB5][j] = 0x18;
        f.lines[0xB6][j] = 0x16;
    }
    for (uint8_t code : glyph_list) f.lines[code][10] = static_cast<uint8_t>(code ^ 0x5A);
    return f;
}

TEST(HostFont, TheHostsShapesAreRecognisedAndPutBack) {
    TestFont host = host_font();
    GlyphStore store;
    // A successful check also keeps the glyphs, so it has to come before restore.
    EXPECT_TRUE(store.check(host));
    // A line-mode switch reloads the normal font; the kept glyphs go back.
    TestFont reloaded;
    store.restore(reloaded);
    for (uint8_t code : glyph_list)
        for (int j = 0; j < 16; ++j) EXPECT_EQ(reloaded.lines[code][j], host.lines[code][j]);

    TestFont normal;
    normal.lines[0xB6][0] = 0x36;
    EXPECT_FALSE(GlyphStore().check(normal));
    TestFont almost = host_font();
    // A single bit in the last compared line of the blank glyph 0xB7 is enough for a refusal.
    almost.lines[0xB7][6] = 1;
    EXPECT_FALSE(GlyphStore().check(almost));
    TestFont low = host_font();
    low.height = 6; // too few scan lines to hold the shapes
    EXPECT_FALSE(GlyphStore().check(low));
}

} // namespace
} // namespace sondrix::test

#include "tests/terminal_fixtures.h"
#include "tests/tmux_session.h"

namespace sondrix::test {
namespace {

struct HostFiles {
    TempDir dir;
    std::string mod, packed;
    HostFiles() {
        // A 1084-byte header and one pattern of 64 rows, 4 channels and 4 bytes a note. The length
        // byte at 950 is what the panel shows as "5 Patterns".
        Bytes m(1084 + 1024);
        m.text(0, "host song").text(20, "host sample").u8(950, 5).text(1080, "M.K.");
        mod = dir.file("host.mod", m.data);
        packed = dir.file("packed.pp", {'P', 'P', '2', '0', 9, 9, 9, 9});
    }
};

// The host's screen after the panel was drawn over nine lines of its own.
std::vector<std::string> host_screen_with_panel(Tmux& t, const HostFiles& files) {
    // Clearing first puts host-line-1 on the top row, so that rows[3] is screen row 4, and removes
    // an earlier exit line that the wait below would match at once.
    t.type("clear; for i in 1 2 3 4 5 6 7 8 9; do echo host-line-$i; done; " +
           host_command(files.mod, 1, 1, 20));
    // The host prints this line after its child has ended, so the panel is complete by then. On a
    // timeout the empty result fails the callers' size check before they index any row.
    if (!t.wait_for_text("host: exit code 0")) return {};
    return lines_of(t.screen());
}

TEST(HostTerminal, QuickInfoPanelIsDrawnIntoTheHostsScreen) {
    if (!have_tmux()) GTEST_SKIP() << "tmux is not installed: skipped";
    HostFiles files;
    Tmux t("bash --norc --noprofile");
    std::vector<std::string> rows = host_screen_with_panel(t, files);
    ASSERT_GE(rows.size(), 9u);
    // The host's own text stays left of the panel, which starts at column 22.
    EXPECT_EQ(rows[3], "host-line-4          Sondrix v1.11 (c) 2026 Sondrix authors");
    EXPECT_EQ(rows[4], "host-line-5            Songname: host song");
    EXPECT_EQ(rows[5], "host-line-6          Moduletype: Protracker/Noisetracker");
    EXPECT_EQ(rows[6], "host-line-7            Channels: 4");
    EXPECT_EQ(rows[7], "host-line-8          Songlength: 5 Patterns");
    // The panel covers rows 4 to 8, so the ninth line must be untouched.
    EXPECT_EQ(rows[8], "host-line-9");
}

TEST(HostTerminal, ViewerInTheHostsColours) {
    if (!have_tmux()) GTEST_SKIP() << "tmux is not installed: skipped";
    HostFiles files;
    std::string panel_row[4];
    for (int set = 0; set < 4; ++set) {
        Tmux t("bash --norc --noprofile");
        t.type("clear; " + host_command(files.mod, set, 0, 0));
        ASSERT_TRUE(t.wait_for_text("10Quit"));
        // With -e the capture keeps the colour sequences. The text of the row is the same for each
        // set, so the comparisons below are about colour.
        panel_row[set] = lines_of(t.tmux("capture-pane -e -p"))[1];
        EXPECT_NE(panel_row[set].find("host song"), std::string::npos);
        t.keys("F10");
        ASSERT_TRUE(t.wait_for_text("host: exit code 0"));
    }
    // Sets 0 and 2 share the panel colours; 1 and 3 have colours of their own.
    EXPECT_EQ(panel_row[0], panel_row[2]);
    EXPECT_NE(panel_row[0], panel_row[1]);
    EXPECT_NE(panel_row[0], panel_row[3]);
    EXPECT_NE(panel_row[1], panel_row[3]);
}

// A host in a terminal of 80 x 24: its viewer has the key bar on row 24,
// the question about a packed module fits, and the panel is drawn as ever.
TEST(HostTerminal, ViewerQuestionAndPanelOn80x24) {
    if (!have_tmux()) GTEST_SKIP() << "tmux is not installed: skipped";
    HostFiles files;
    Tmux t("bash --norc --noprofile", 80, 24);
    t.type("clear; " + host_command(files.mod, 1, 0, 0));
    // The row count is tested first, which keeps rows[23] within bounds while the screen is still
    // being drawn.
    ASSERT_TRUE(t.wait_for([](const std::string& s) {
        std::vector<std::string> rows = lines_of(s);
        return rows.size() == 24 && rows[23].rfind("1About", 0) == 0 &&
               rows[23].find("10Quit") != std::string::npos;
    }));
    EXPECT_NE(t.screen().find("host song"), std::string::npos);
    t.keys("q");
    ASSERT_TRUE(t.wait_for_text("host: exit code 0"));

    // The same shell is used again, so clearing keeps the waits from matching output of the
    // previous run.
    t.type("clear; " + host_command(files.packed, 0, 0, 0));
    ASSERT_TRUE(t.wait_for_text("View as text?"));
    t.keys("M-v");
    ASSERT_TRUE(t.wait_for_text("host: exit code 2"));

    std::vector<std::string> rows = host_screen_with_panel(t, files);
    ASSERT_GE(rows.size(), 9u);
    EXPECT_EQ(rows[4], "host-line-5            Songname: host song");
    EXPECT_EQ(rows[7], "host-line-8          Songlength: 5 Patterns");
}

TEST(HostTerminal, PackedModuleAsksWhetherToShowItAsText) {
    if (!have_tmux()) GTEST_SKIP() << "tmux is not installed: skipped";
    HostFiles files;
    // Alt+V agrees and hands the file to the host with code 2; Escape declines and ends with 0.
    struct {
        const char* keys;
        const char* exit;
    } answers[] = {{"M-v", "host: exit code 2"}, {"Escape", "host: exit code 0"}};
    for (auto& a : answers) {
        Tmux t("bash --norc --noprofile");
        t.type("clear; " + host_command(files.packed, 0, 0, 0));
        ASSERT_TRUE(t.wait_for_text("The module has been crunced with PowerPacker"));
        EXPECT_NE(t.screen().find("View as text?"), std::string::npos);
        t.keys(a.keys);
        EXPECT_TRUE(t.wait_for_text(a.exit)) << a.keys;
    }
}

} // namespace
} // namespace sondrix::test

#include "driver/host_display.h"
#include "screen/keys.h"
#include "tests/scripted_device.h"

namespace sondrix::test {
namespace {

TEST(HostDisplay, HostFontGivesTheHostFrameInTheBoxes) {
    for (bool host : {true, false}) {
        ScriptedDevice d;
        Viewer viewer(d, banner);
        TestFont font = host ? host_font() : TestFont{};
        HostDisplay display(d, viewer, font);
        display.begin(0, true);
        EXPECT_TRUE(viewer.host_mode().active);
        EXPECT_EQ(viewer.host_mode().host_font, host);
        // The PowerPacker box: columns 15 to 64, rows 7 to 14.
        d.check([&](const TextScreen& s) {
             // With the host's font the right and bottom edges use other characters, while the
             // left edge and the lower left corner stay the usual double line.
             EXPECT_EQ(s.cell(64, 8).character, host ? 0xBD : 0xBA);
             EXPECT_EQ(s.cell(40, 14).character, host ? 0xCA : 0xCD);
             EXPECT_EQ(s.cell(15, 8).character, 0xBA);
             EXPECT_EQ(s.cell(15, 14).character, 0xC8);
         }).key(key::alt_v);
        // The scripted check and key are queued beforehand and used up during this call, while the
        // box is on the screen.
        EXPECT_TRUE(display.ask_view_packed(false));
        display.end(); // no line-mode switch: nothing to put back
        EXPECT_EQ(d.line_mode_switches(), 0);
    }
}

} // namespace
} // namespace sondrix::test

namespace sondrix::test {
namespace {

TEST(HostDisplay, AfterALineModeSwitchTheStartModeAndGlyphsComeBack) {
    ScriptedDevice d;
    Viewer viewer(d, banner);
    TestFont font = host_font();
    HostDisplay display(d, viewer, font);
    display.begin(std::nullopt, true);
    ModuleInfo info;
    select_format(Kind::protracker, info);
    MemorySource source(std::vector<uint8_t>(2000, 0));
    Reader stream(source);
    MessageLocator locator;
    // The script must be complete before show runs: Alt+F9 twice switches the line mode, and
    // Escape leaves the viewer.
    d.key(key::alt_f9).key(key::alt_f9).key(key::esc);
    viewer.show(stream, locator, info);
    EXPECT_TRUE(viewer.host_mode().host_font);
    EXPECT_TRUE(viewer.host_mode().line_mode_switched);
    // The normal font comes back with the mode; the host's glyphs go back in.
    font = TestFont{};
    // Counted just before end, so the test depends on the one switch back and not on how many the
    // viewer made.
    int switches = d.line_mode_switches();
    display.end();
    EXPECT_EQ(d.line_mode_switches(), switches + 1);
    // The blank font assigned above is the object the display was given, so these values can only
    // have been written back by end.
    EXPECT_EQ(font.lines[0xB5][0], 0x18);
    EXPECT_EQ(font.lines[0xB6][6], 0x16);
    EXPECT_EQ(font.lines[0x19][10], 0x19 ^ 0x5A);
}

} // namespace
} // namespace sondrix::test
