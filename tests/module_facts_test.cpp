// The module facts of crafted headers: the trackers told apart by their
// version words and names, the counts, the samples' facts, and the texts of
// Windows trackers decoded as Windows-1252.
#include <nlohmann/json.hpp>

#include "driver/catalogue_entry.h"
#include "driver/json_form.h"
#include "tests/song_fixtures.h"

namespace sondrix::test {
namespace {

using nlohmann::json;

// The JSON object of the bytes, as --json gives it.
json object_of(const std::vector<uint8_t>& bytes) {
    // Identification, the catalogue entry and the JSON writer run in turn over one ModuleInfo and
    // one locator, so a wrong value in a test below can come from any of the three.
    OpenFile file(std::make_unique<MemorySource>(bytes));
    auto info = std::make_unique<ModuleInfo>();
    // Set before identify_file, which is handed this record while it reads the header.
    info->facts_wanted = true;
    MessageLocator locator;
    Identification found = identify_file(file, *info, locator);
    // The entry is built from the kind found, so callers must pass bytes that are recognised.
    EXPECT_TRUE(found.kind.has_value());
    CatalogueEntry e = identified_entry(*info, *found.kind, file.stream, locator);
    // The bytes have no path of their own, and no test here looks at these two fields.
    e.given = e.path = "x";
    std::string line;
    append_json_line(line, e);
    // Parsing the line back also checks its form: json::parse throws on broken quoting and on text
    // that is not UTF-8.
    return json::parse(line);
}

// The little-endian words at 40 and 42 end up as the tracker and the format version. An empty
// spare leaves the fixture's bytes at 60 as they were.
std::vector<uint8_t> impulse_tracker(uint16_t made_with, uint16_t compatible_with,
                                     std::string_view spare) {
    Bytes b(impulse_tracker_module({0}, {64}, {}));
    b.u16le(40, made_with).u16le(42, compatible_with).text(60, spare);
    return b.data;
}

// Both 20-byte fields are zeroed first, so a short text ends in zeros whatever the fixture held. A
// caller that wants blank padding passes the blanks itself, and the two Fasttracker 2 cases below
// differ in just that.
std::vector<uint8_t> fasttracker_2(std::string_view tracker, std::string_view song_name) {
    Bytes b(fasttracker_2_module({0}, {64}, {}));
    b.fill(17, 20, 0).text(17, song_name).fill(38, 20, 0).text(38, tracker);
    return b.data;
}

std::vector<uint8_t> amiga(std::string_view tag) {
    Bytes b(protracker_module({0}, {}));
    b.text(1080, tag);
    return b.data;
}

// The word at 40 does not settle the tracker alone: the two files with 0x0217 differ in the word
// at 42 and in the spare bytes. For Schism Tracker the word counts days, 0x1050 being 2009-10-31,
// so 365 more give 2010-10-31. OpenMPT's spare bytes 02 01 are read low byte first and become
// 01.02.
TEST(ModuleFacts, TrackersAreToldApartByTheirHeaders) {
    struct Case {
        const char* what;
        std::vector<uint8_t> file;
        json tracker;
        json format_version;
    } cases[] = {
        {"IT 2.14 patch 4", impulse_tracker(0x0217, 0x0214, "\x01\x02"), "Impulse Tracker 2.14p4-5",
         "2.14"},
        {"IT 2.15", impulse_tracker(0x0215, 0x0215, "\x01"), "Impulse Tracker 2.15", "2.15"},
        {"ModPlug Tracker's IT", impulse_tracker(0x0217, 0x0200, ""), "ModPlug Tracker 1.09 - 1.16",
         "2.00"},
        {"Schism Tracker a year on", impulse_tracker(0x1050 + 365, 0x0214, ""),
         "Schism Tracker 2010-10-31", "2.14"},
        {"OpenMPT, its own extensions", impulse_tracker(0x5130, 0x0888, "OMPT"), "OpenMPT 1.30",
         "8.88"},
        {"OpenMPT, saved as IT", impulse_tracker(0x5130, 0x0214, "\x02\x01"),
         "OpenMPT 1.30.01.02 (compatibility export)", "2.14"},
        {"IT made with nothing", impulse_tracker(0, 0x0214, ""), nullptr, "2.14"},
        {"MadTracker", fasttracker_2("MadTracker 2.0", "song"), "MadTracker 2.0", "1.04"},
        {"Fasttracker 2, blanks after the name",
         fasttracker_2("FastTracker v2.00   ", "song                "),
         "FastTracker 2 or compatible", "1.04"},
        {"Fasttracker 2's name, zeros after the song's",
         fasttracker_2("FastTracker v2.00   ", "song"), nullptr, "1.04"},
        {"M.K.", amiga("M.K."), "Generic ProTracker or compatible", nullptr},
        {"FLT4", amiga("FLT4"), "Startrekker", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        json j = object_of(c.file);
        // A case with nullptr accepts a key given as null as well as one left out, since
        // operator[] on a mutable object adds a null for a missing key.
        EXPECT_EQ(j["tracker"], c.tracker);
        EXPECT_EQ(j["format_version"], c.format_version);
    }
}

// Names of a Windows tracker's file are Windows-1252 in the JSON; the
// report keeps the bytes.
TEST(ModuleFacts, WindowsTrackersTextsAreWindows1252) {
    std::vector<uint8_t> file = fasttracker_2("OpenMPT 1.31.06.00", "Caf\xEE \x80");
    json j = object_of(file);
    EXPECT_EQ(j["charset"], "windows-1252");
    // Byte 0xEE is the same letter in Latin-1 and Windows-1252. Byte 0x80 is the euro sign in
    // Windows-1252 alone, so it tells the two apart.
    EXPECT_EQ(j["song_name"], "Caf\u00EE \u20AC");
    EXPECT_EQ(object_of(fasttracker_2("FastTracker v2.00", "Caf\xEE"))["charset"], "cp437");
    EXPECT_EQ(std::string(examine_bytes(file, "x.xm")->info.song_name), "Caf\xEE \x80");
}

// An Amiga module's counts and sample records, in their units: lengths and
// loops in frames (the records count words), the finetune nibble signed.
TEST(ModuleFacts, AmigaCountsAndSamples) {
    Bytes b(protracker_module({0, 2, 1}, {}));
    // Sample records are 30 bytes long from 20 on, so the second starts at 50. The third is left
    // without a length.
    b.text(20, "kick").u16be(42, 100).u8(44, 0x0F).u8(45, 48).u16be(46, 10).u16be(48, 20);
    b.text(50, "snare").u16be(72, 50).u8(75, 64).u16be(78, 1); // no loop
    json j = object_of(b.data);
    // The highest pattern in the order list 0, 2, 1 is 2, which makes 3 patterns.
    EXPECT_EQ(j["patterns"], 3);
    EXPECT_EQ(j["orders"], 3);
    EXPECT_EQ(j["samples_used"], 2);
    EXPECT_TRUE(j["instruments_used"].is_null());
    // The header stores neither speed nor tempo; 6 and 125 are the format's defaults.
    EXPECT_EQ(j["initial_speed"], 6);
    EXPECT_EQ(j["initial_tempo"], 125);
    const json& kick = j["samples"][0];
    // 100 words are 200 frames. The loop starts at word 10, frame 20, and its 20 words add 40
    // frames, so it ends at 60.
    EXPECT_EQ(kick["length"], 200);
    EXPECT_EQ(kick["loop_start"], 20);
    EXPECT_EQ(kick["loop_end"], 60);
    // The nibble 0x0F is 15 - 16 = -1.
    EXPECT_EQ(kick["finetune"], -1);
    EXPECT_EQ(kick["volume"], 48);
    EXPECT_EQ(kick["bits"], 8);
    EXPECT_EQ(kick["stereo"], false);
    EXPECT_TRUE(j["samples"][1]["loop_start"].is_null());
    EXPECT_EQ(j["samples"][2]["length"], 0);
    EXPECT_FALSE(j.contains("subsongs")) << "only with the walk (-t)";
}

// Every prefix of each kind's header, and counts at their largest: the
// facts and the songs are read within the bytes there are (ASan watches).
TEST(ModuleFacts, CutAndHostileHeadersStayWithinTheirBytes) {
    Bytes largest_it(impulse_tracker(0x5130, 0x0214, "OMPT"));
    largest_it.u16le(32, 0xFFFF).u16le(34, 0xFFFF).u16le(36, 0xFFFF).u16le(38, 0xFFFF);
    largest_it.u16le(46, 0xFFFF).u32le(largest_it.size() - 4, 0xFFFFFFFF);
    Bytes largest_s3m(scream_tracker_3_module({0, 1}, 2, {}));
    largest_s3m.u16le(32, 0xFFFF).u16le(34, 0xFFFF).u16le(36, 0xFFFF);
    Bytes tail_properties(fasttracker_2("FastTracker v2.00   ", "song"));
    // Each append needs the size left by the one before it. C++17 evaluates the object of a
    // chained call before its arguments, so the second size() already counts "STPM".
    tail_properties.text(tail_properties.size(), "STPM").text(tail_properties.size(), "VWSL");
    // The property claims 65535 bytes and the file ends right behind that size.
    tail_properties.u16le(tail_properties.size(), 0xFFFF);
    const std::vector<uint8_t> files[] = {
        largest_it.data,
        largest_s3m.data,
        tail_properties.data,
        amiga("M.K."),
        fasttracker_2("MadTracker 2.0", "x"),
    };
    for (const std::vector<uint8_t>& file : files) {
        for (size_t n : prefix_lengths(file.size())) {
            // A vector of exactly n bytes, so a read past the cut does not land in the rest of the
            // header.
            std::vector<uint8_t> cut(file.begin(), file.begin() + static_cast<ptrdiff_t>(n));
            OpenFile opened(std::make_unique<MemorySource>(cut));
            auto info = std::make_unique<ModuleInfo>();
            info->facts_wanted = true;
            MessageLocator locator;
            Identification found = identify_file(opened, *info, locator);
            if (found.kind) find_playing_time(*found.kind, opened.stream, *info, &info->facts);
            // The limit holds although the largest headers claim 65535 samples.
            EXPECT_LE(info->facts.samples.size(), 4096u);
        }
    }
}

} // namespace
} // namespace sondrix::test
