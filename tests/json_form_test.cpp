// The JSON Lines and list forms of catalogue entries, read back with a real
// JSON parser: typed fields, texts decoded by the format's character set,
// error objects that pretend nothing.
#include <nlohmann/json.hpp>

#include <string>
#include <vector>

#include "driver/catalogue_entry.h"
#include "driver/json_form.h"
#include "driver/list_form.h"
#include "tests/test_support.h"

namespace sondrix::test {
namespace {

using nlohmann::json;

// Runs the identification over bytes held in memory and builds the entry from what it filled in:
// info, locator and the file's stream. The found kind is dereferenced, so the bytes must be ones
// that identify_file recognizes. The check is an EXPECT because gtest's ASSERT macros need a
// function that returns void. One path serves as both given and path; tests that need them to
// differ set them afterwards.
CatalogueEntry entry_of(const std::vector<uint8_t>& bytes, const std::string& path = "x") {
    OpenFile file(std::make_unique<MemorySource>(bytes));
    auto info = std::make_unique<ModuleInfo>();
    MessageLocator locator;
    Identification found = identify_file(file, *info, locator);
    EXPECT_TRUE(found.kind.has_value());
    CatalogueEntry e = identified_entry(*info, *found.kind, file.stream, locator);
    e.given = path;
    e.path = path;
    return e;
}

// Writes the entry through append_json_line and hands the text to the parser, which throws on
// malformed JSON and so fails the calling test.
json parsed(const CatalogueEntry& e) {
    std::string line;
    append_json_line(line, e);
    // The first newline must also be the last character, which rules out both a missing line end
    // and a second line. An empty text would pass here, as both sides wrap to npos, but the parse
    // below throws on it.
    EXPECT_EQ(line.find('\n'), line.size() - 1) << "exactly one line: " << line;
    return json::parse(line);
}

// A ProTracker module ("M.K." at 1080) whose texts are ISO 8859-1.
std::vector<uint8_t> protracker(const std::string& song_name) {
    // A 1084-byte header, one pattern of 64 rows by 4 channels by 4 bytes (1024), and 64 bytes
    // behind it: 2172 in all, the size the tests below expect.
    Bytes b(1084 + 1024 + 64);
    b.text(0, song_name).text(1080, "M.K.");
    // Offset 950 follows the 20-byte song name and 31 sample records of 30 bytes: 20 + 930.
    b.u8(950, 2); // song length
    // The first sample's name starts right behind the song name's 20 bytes. Its two trailing
    // blanks are there to be trimmed: it must read back as "kické".
    b.text(20, "kick\xE9  ");
    return b.data;
}

TEST(JsonForm, ModuleFieldsAreTypedAndDecoded) {
    // Trailing blanks and zero padding go; é is ISO 8859-1 0xE9.
    json j = parsed(entry_of(protracker("Caf\xE9 au lait  "), "songs/caf\xC3\xA9.mod"));
    EXPECT_EQ(j["schema"], 1);
    // Paths arrive as UTF-8 and must pass through undecoded. Read as ISO 8859-1, the two bytes of
    // é would become two characters.
    EXPECT_EQ(j["given"], "songs/café.mod");
    EXPECT_EQ(j["path"], "songs/café.mod");
    EXPECT_EQ(j["kind"], 1);
    EXPECT_EQ(j["kind_id"], "protracker");
    EXPECT_EQ(j["type"], "Protracker/Noisetracker");
    EXPECT_EQ(j["charset"], "iso-8859-1");
    EXPECT_EQ(j["song_name"], "Café au lait");
    EXPECT_EQ(j["channels"], 4);
    EXPECT_EQ(j["song_length"], 2);
    EXPECT_EQ(j["song_length_text"], "2 Patterns");
    EXPECT_EQ(j["size"], 1084 + 1024 + 64);
    EXPECT_TRUE(j["message"].is_null());
    EXPECT_EQ(j["lists"], "one_list");
    // Stops the test on a wrong count, because [] on a non-const json array would quietly grow it
    // with nulls up to the index read.
    ASSERT_EQ(j["samples"].size(), 31u);
    // Whole objects are compared, so an extra member would fail while the order of the members
    // does not matter.
    EXPECT_EQ(j["samples"][0], json::parse(R"({"number":1,"name":"kické"})"));
    // An unnamed sample keeps its place and number, so a reader can rely on number being index + 1
    // here.
    EXPECT_EQ(j["samples"][30], json::parse(R"({"number":31,"name":""})"));
    EXPECT_TRUE(j["instruments"].empty());
    // Absence is asked with contains, since [] on a non-const json object inserts a null member
    // for a key that is not there. For the same reason these keys must not be read with [] earlier
    // in the test.
    EXPECT_FALSE(j.contains("md5")) << "only with --hash";
    EXPECT_FALSE(j.contains("error"));
    EXPECT_FALSE(j.contains("mpeg"));
}

TEST(JsonForm, TwoListsGroupInstrumentsWithTheirSamples) {
    // The bundled Fasttracker 2 example: four instruments owning their samples.
    json j = parsed(entry_of(read_file(std::string(SONDRIX_SOURCE_DIR) + "/examples/harbour.xm")));
    EXPECT_EQ(j["lists"], "two_lists");
    // With samples nested in their instruments the top-level list stays empty, so that no sample
    // is listed twice.
    EXPECT_TRUE(j["samples"].empty());
    ASSERT_EQ(j["instruments"].size(), 4u);
    EXPECT_EQ(j["instruments"][0],
              json::parse(R"({"number":1,"name":"Warm Piano","samples":[)"
                          R"({"number":1,"name":"piano low"},{"number":2,"name":"piano high"}]})"));
    // Sample numbers start again at 1 in each instrument: the first one already holds samples 1
    // and 2, so a running count would give the third instrument's third sample at least 5.
    EXPECT_EQ(j["instruments"][2]["samples"][2]["number"], 3);

    // Impulse Tracker lists its samples apart from the instruments.
    json it =
        parsed(entry_of(read_file(std::string(SONDRIX_SOURCE_DIR) + "/examples/midnight.it")));
    // The same "two_lists" value covers both layouts. A reader has to look at the nested and the
    // top-level samples to tell them apart.
    EXPECT_EQ(it["lists"], "two_lists");
    EXPECT_EQ(it["instruments"].size(), 3u);
    EXPECT_EQ(it["samples"].size(), 5u);
    EXPECT_EQ(it["samples"][4], json::parse(R"({"number":5,"name":"trombone"})"));
}

TEST(JsonForm, SongMessageLinesInTheFormatsCharacterSet) {
    // Composer 669: CP437, the 108-byte song text is the message.
    Bytes b(497 + 25 * 2 + 64);
    // The blanks go in first because they cover the whole text field, bytes 2 to 109; filling
    // later would wipe out the text. Byte 110 counts the samples and agrees with the two 25-byte
    // records in the size above; byte 111 is the 3 expected as song length.
    b.text(0, "if").fill(2, 108, ' ').text(2, "\x01 smile \x84").u8(110, 2).u8(111, 3);
    json j = parsed(entry_of(b.data));
    EXPECT_EQ(j["charset"], "cp437");
    ASSERT_TRUE(j["message"].is_array()) << j.dump();
    ASSERT_FALSE(j["message"].empty());
    // Byte 0x01 is a glyph in CP437, so it must come out as a smiling face and not be dropped as a
    // control. 0x84 is ä.
    EXPECT_EQ(j["message"][0], "\u263A smile \u00E4");
    // The song name is taken from the same text as the message's first line, with the blanks
    // behind it trimmed.
    EXPECT_EQ(j["song_name"], "\u263A smile \u00E4");
    EXPECT_EQ(j["song_length"], 3);
}

TEST(JsonForm, MpegDetailsAndTag) {
    // At 128 kb/s a second takes 128000 / 8 = 16000 bytes, which gives the playing time of exactly
    // 1.0 expected below. The tag counts towards it: without its 128 bytes the result would be
    // 0.992.
    Bytes b(16000);
    b.u32be(0, 0xFFFB9064); // MPEG 1 Layer III, 128 kb/s, 44.1 kHz, joint stereo
    size_t t = b.size() - 128;
    // An ID3v1 tag fills the last 128 bytes, with title, artist and year at offsets 3, 33 and 93.
    // The title is split in two literals because "\xE9e" would be read as a single hex escape.
    b.text(t, "TAG")
        .text(t + 3, "Ann\xE9"
                     "e")
        .text(t + 33, "Artist")
        .text(t + 93, "1999");
    // ID3v1.1 puts the track in byte 126, the end of the comment field, and marks it with a zero
    // at 125. Byte 127 is the genre.
    b.u8(t + 126, 7).u8(t + 127, 17);
    json j = parsed(entry_of(b.data));
    EXPECT_EQ(j["kind_id"], "mpeg_audio");
    // A stream has no patterns to count, so the field is present but null.
    EXPECT_TRUE(j["song_length"].is_null());
    EXPECT_EQ(j["lists"], "none");
    const json& m = j["mpeg"];
    EXPECT_EQ(m["version"], 1);
    EXPECT_EQ(m["layer"], 3);
    EXPECT_EQ(m["bit_rate_kbps"], 128);
    EXPECT_EQ(m["sampling_rate_hz"], 44100);
    EXPECT_EQ(m["mode"], "joint_stereo");
    EXPECT_EQ(m["emphasis"], "none");
    // The header's protection bit is inverted: set, as in 0xFB, it means that no CRC follows.
    EXPECT_EQ(m["protection"], false);
    EXPECT_EQ(m["original"], true);
    EXPECT_DOUBLE_EQ(m["playing_seconds"].get<double>(), 1.0);
    // The stream's time is the one duration field too, without -t.
    EXPECT_DOUBLE_EQ(j["duration_seconds"].get<double>(), 1.0);
    EXPECT_EQ(j["loops"], false);
    const json& tag = j["id3"];
    EXPECT_EQ(tag["title"], "Année");
    EXPECT_EQ(tag["artist"], "Artist");
    EXPECT_EQ(tag["year"], "1999");
    EXPECT_EQ(tag["genre"], 17);
    EXPECT_EQ(tag["genre_name"], "Rock");
    EXPECT_EQ(tag["track"], 7);
    EXPECT_FALSE(j.contains("wave"));
}

TEST(JsonForm, ErrorObjectsCarryOnlyWhatIsKnown) {
    struct Case {
        CatalogueError error;
        PackedKind packer;
        std::string reason;
        std::string path;
        // Lists of pairs that start with a string become JSON objects. The whole object is
        // compared, so a member that should have been left out fails the case.
        json expected;
    };
    // An empty path, an empty reason or a packer of none must leave its member out altogether, not
    // write it empty or null. The first case, a pattern without a match, therefore has no path.
    const Case cases[] = {
        {CatalogueError::not_found,
         PackedKind::none,
         "",
         "",
         {{"schema", 1}, {"given", "g*"}, {"error", "not_found"}}},
        {CatalogueError::permission_denied,
         PackedKind::none,
         "",
         "g/a",
         {{"schema", 1}, {"given", "g*"}, {"path", "g/a"}, {"error", "permission_denied"}}},
        {CatalogueError::not_supported,
         PackedKind::none,
         "",
         "g/a",
         {{"schema", 1}, {"given", "g*"}, {"path", "g/a"}, {"error", "not_supported"}}},
        {CatalogueError::packed,
         PackedKind::powerpacker,
         "",
         "g/a",
         {{"schema", 1},
          {"given", "g*"},
          {"path", "g/a"},
          {"error", "packed"},
          {"packer", "powerpacker"}}},
        {CatalogueError::packed,
         PackedKind::music_module_compressor,
         "",
         "g/a",
         {{"schema", 1},
          {"given", "g*"},
          {"path", "g/a"},
          {"error", "packed"},
          {"packer", "music_module_compressor"}}},
        {CatalogueError::io,
         PackedKind::none,
         "Input/output error",
         "g/a",
         {{"schema", 1},
          {"given", "g*"},
          {"path", "g/a"},
          {"error", "io"},
          {"reason", "Input/output error"}}},
    };
    for (const Case& c : cases) {
        CatalogueEntry e = error_entry(c.error);
        e.packer = c.packer;
        e.error_text = c.reason;
        e.given = "g*";
        e.path = c.path;
        EXPECT_EQ(parsed(e), c.expected);
    }
}

TEST(ListTable, TabsWhenPipedAlignedColumnsOnATerminal) {
    // The tab inside the song name must come out as "?", or it would add a column to the
    // tab-separated row.
    CatalogueEntry song = entry_of(protracker("Tab\there"), "a.mod");
    CatalogueEntry missing = error_entry(CatalogueError::not_found);
    missing.given = "longer/name*.xm";

    ListTable piped(ListChoice{});
    EXPECT_EQ(piped.add(song), "a.mod\tProtracker/Noisetracker\t4\t2 Patterns\t2172\tTab?here\n");
    // An error's text stands in the kind column, and the four columns behind it stay empty but
    // keep their tabs, so every row here has six fields. The name comes from given, as no path is
    // set.
    EXPECT_EQ(piped.add(missing), "longer/name*.xm\tnot found\t\t\t\t\n");
    EXPECT_EQ(piped.finish(), "");

    ListChoice aligned_with_hash;
    aligned_with_hash.aligned = true;
    aligned_with_hash.with_hash = true;
    ListTable terminal(aligned_with_hash);
    song.md5 = std::string(32, 'f');
    // Column widths depend on all rows of a block, so an aligned table cannot return a row as it
    // is added.
    EXPECT_EQ(terminal.add(song), "") << "held until the block is full or the run ends";
    terminal.add(missing);
    std::string text = terminal.finish();
    std::vector<std::string> lines;
    // The walk relies on each row ending in a newline: end + 1 is then the next row's start or
    // text.size(), which ends the loop.
    for (size_t at = 0; at < text.size();) {
        size_t end = text.find('\n', at);
        lines.push_back(text.substr(at, end - at));
        at = end + 1;
    }
    // A heading and the two rows added.
    ASSERT_EQ(lines.size(), 3u) << text;
    // Byte offsets can stand for columns here because the text before them is plain ASCII; the
    // next test measures in cells.
    EXPECT_EQ(lines[0].find("KIND"), lines[1].find("Protracker"));
    EXPECT_EQ(lines[0].find("KIND"), lines[2].find("not found"));
    EXPECT_EQ(lines[0].find("SONG NAME"), lines[1].find("Tab?here"));
    EXPECT_NE(lines[1].find(std::string(32, 'f')), std::string::npos);
    EXPECT_EQ(terminal.finish(), "");
}

TEST(ListTable, TerminalColumnsAreMeasuredInCells) {
    const std::pair<std::string, size_t> widths[] = {
        {"abc", 3},
        {"\xE6\x97\xA5\xE6\x9C\xAC", 4}, // two CJK ideographs
        {"e\xCC\x81", 1},                // e and a combining acute
        {"\xF0\x9F\x8E\xB5", 2},         // an emoji
        {"\xEF\xBC\xA1", 2},             // a fullwidth letter
        {"caf\xC3\xA9", 4},
    };
    for (const auto& [text, cells] : widths) EXPECT_EQ(display_cells(text), cells) << text;

    ListTable terminal(ListChoice{.aligned = true, .with_hash = true});
    // These take 5, 6 and 12 cells but 5, 9 and 14 bytes, so padding by bytes would shift the
    // columns behind them.
    std::vector<std::string> names = {"plain", "\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E",
                                      "cafe\xCC\x81 au lait"};
    for (const std::string& name : names) {
        // Paths keep their UTF-8; song names come in the format's set.
        CatalogueEntry e = entry_of(protracker("song"), name);
        e.md5 = std::string(32, 'f');
        terminal.add(e);
    }
    std::string text = terminal.finish();
    std::vector<size_t> md5_columns;
    for (size_t at = 0; at < text.size();) {
        size_t end = text.find('\n', at);
        std::string line = text.substr(at, end - at);
        size_t md5 = line.find(std::string(32, 'f'));
        // The offset found is in bytes and is turned into cells by measuring the text before it.
        // The heading has no such run of f's and is passed over, which leaves three positions.
        if (md5 != std::string::npos) md5_columns.push_back(display_cells(line.substr(0, md5)));
        at = end + 1;
    }
    ASSERT_EQ(md5_columns.size(), 3u) << text;
    EXPECT_EQ(md5_columns[0], md5_columns[1]) << text;
    EXPECT_EQ(md5_columns[0], md5_columns[2]) << text;
}

// --fields picks columns by the JSON's names; with -r a member is named by
// its archive's folder.
TEST(ListTable, FieldsPickColumnsAndFoldersNameMembers) {
    CatalogueEntry member = entry_of(protracker("song"));
    member.path = "one/songs.zip";
    member.member = "songs.zip/a.mod";
    member.facts.tracker = "Generic ProTracker or compatible";
    member.stream.playing_seconds = 1.5; // read as a stream's
    member.stream.wave = WaveDetails{};
    CatalogueEntry missing = error_entry(CatalogueError::not_found);
    missing.given = "b.xm";
    ListChoice choice;
    // The columns come out in the order given here and replace the default set.
    choice.columns = {list_column("tracker"), list_column("duration"), list_column("path")};
    EXPECT_EQ(ListTable(choice).add(member),
              "Generic ProTracker or compatible\t1.500\tsongs.zip/a.mod\n");
    choice.folders = true;
    ListTable table(choice);
    // With folders on, the archive's folder "one/" is put before the member's name; without it the
    // row above starts at the archive, "songs.zip/a.mod".
    EXPECT_EQ(table.add(member), "Generic ProTracker or compatible\t1.500\tone/songs.zip/a.mod\n");
    // No kind column is picked, so the error's text moves to the tracker column, the first one
    // here.
    EXPECT_EQ(table.add(missing), "not found\t\tb.xm\n");
    EXPECT_EQ(list_column("duration"), list_column("duration_seconds"));
    // An unknown name gives a null pointer, which must be caught before it is put among the
    // columns.
    EXPECT_EQ(list_column("nonsense"), nullptr);
}

TEST(ListTable, PrintableTextKeepsUtf8AndDropsControls) {
    EXPECT_EQ(printable_text("caf\xC3\xA9 \xE2\x98\xBA"), "café ☺");
    EXPECT_EQ(printable_text("\x1B[2J\tline\n\x7F"), "?[2J?line??");
    // U+009B is two bytes in UTF-8 but one character, so it yields a single "?". The literal is
    // split to keep the digit 1 out of the hex escape.
    EXPECT_EQ(printable_text("C1 \xC2\x9B"
                             "1m"),
              "C1 ?1m");
    // Malformed bytes become U+FFFD, one for each, which sets them apart from the "?" of controls.
    EXPECT_EQ(printable_text("bad \xFF\xC3"), "bad \xEF\xBF\xBD\xEF\xBF\xBD");
}

} // namespace
} // namespace sondrix::test
