/*
 * Tests how Symphonie modules are identified, listed and timed, using songs built in memory. A
 * SymSong describes a song, and symmod() writes it as a 16-byte header followed by parts that each
 * begin with a negative 32-bit tag. Larger parts pass through block(), which stores them plain or
 * as runs, so the same song can exercise both forms. Names and times are compared with a reference
 * reading of the same bytes.
 */
#include "tests/handler_fixtures.h"
#include "tests/reference_reading.h"
#include "tests/song_fixtures.h"

namespace sondrix::test {
namespace {

// Repeats comes last and defaults to 1, so a position can be given by four values. In the file it
// is written ahead of the others.
struct SymPosition {
    uint16_t pattern;
    uint16_t start;
    uint16_t length;
    uint16_t speed;
    uint16_t repeats = 1;
};

struct SymSong {
    uint32_t channels = 4;
    uint32_t track_length = 64;
    uint32_t tempo = 100; // 124 BPM
    uint16_t patterns = 1;
    std::vector<SymPosition> positions = {{0, 0, 64, 6}};
    // Sequences: start and length in the positions.
    std::vector<std::pair<uint16_t, uint16_t>> sequences = {{0, 1}};
    // The empty middle name checks that a nameless instrument keeps its place in the list.
    std::vector<std::string> instruments = {"bass", "", "strings"};
    std::string text = "made with\nSymphonie";
    bool packed = false;
    std::vector<Cell> cells = {}; // command and value of an event
};

// A block: its length, then the data as it is or in runs of bytes.
Bytes block(const Bytes& data, bool packed) {
    Bytes b;
    if (!packed) return b.add_u32be(uint32_t(data.size())).add(data);
    Bytes runs;
    // The size here is that of the unpacked data, while the length in front of the block counts
    // the stored bytes.
    runs.add("PACK\xFF\xFF").add_u32be(uint32_t(data.size()));
    // A run's length is one byte, hence at most 255 bytes each. The runs are plain copies, so
    // nothing shrinks: three instruments of 256 bytes make runs of 255, 255, 255 and 3, and 10 +
    // 768 + 8 + 1 = 787 stored bytes.
    for (size_t at = 0; at < data.size(); at += 255) {
        size_t n = std::min<size_t>(255, data.size() - at);
        runs.add_u8(0).add_u8(uint8_t(n));
        runs.add(std::vector<uint8_t>(data.data.begin() + std::ptrdiff_t(at),
                                      data.data.begin() + std::ptrdiff_t(at + n)));
    }
    runs.add_u8(0xFF);
    return b.add_u32be(uint32_t(runs.size())).add(runs);
}

Bytes symmod(const SymSong& s) {
    Bytes b;
    b.text(0, "SymM").u32be(4, 1).u32be(8, 0xFFFFFFFF).u32be(12, s.channels);
    b.add_u32be(uint32_t(-2)).add_u32be(s.track_length).add_u32be(uint32_t(-6)).add_u32be(s.tempo);
    b.add_u32be(uint32_t(-5)).add_u32be(4);
    Bytes positions;
    for (const SymPosition& p : s.positions) {
        size_t at = positions.size();
        // Reserving first gives each record its full 32 bytes, although the last field written
        // ends at byte 16.
        positions.reserve(at + 32).u16be(at + 4, p.repeats).u16be(at + 8, p.pattern);
        positions.u16be(at + 10, p.start).u16be(at + 12, p.length).u16be(at + 14, p.speed);
    }
    b.add_u32be(uint32_t(-10)).add(block(positions, false));
    Bytes events;
    // Every event is laid down empty before the cells are set, since a cell changes only bytes 0
    // and 2 and leaves the 0xFF in byte 1.
    for (size_t i = 0; i < size_t{s.patterns} * s.track_length * s.channels; ++i)
        events.add({0, 0xFF, 0, 0});
    for (const Cell& c : s.cells) {
        // Patterns follow one another row by row. With 4 channels, row 10 of channel 1 in pattern
        // 0 is at (10 * 4 + 1) * 4 = 164, so its command goes to 164 and its value to 166.
        size_t at = ((c.pattern * s.track_length + c.row) * s.channels + c.channel) * 4;
        events.u8(at, c.command).u8(at + 2, c.param);
    }
    b.add_u32be(uint32_t(-13)).add(block(events, s.packed));
    Bytes instruments;
    for (const std::string& name : s.instruments) {
        size_t at = instruments.size();
        instruments.reserve(at + 256).text(at, name);
    }
    b.add_u32be(uint32_t(-14)).add(block(instruments, s.packed));
    Bytes sequences;
    for (auto [start, length] : s.sequences)
        sequences.add_u16be(start).add_u16be(length).add_zeros(12);
    b.add_u32be(uint32_t(-15)).add(block(sequences, false));
    // An empty text leaves out the tag as well as the block.
    if (!s.text.empty()) b.add_u32be(uint32_t(-16)).add(block(Bytes().add(s.text), s.packed));
    return b;
}

TEST(Symphonie, NamesOrdersAndTextAsTheReferenceReadsThem) {
    for (bool packed : {false, true}) {
        SCOPED_TRACE(packed);
        SymSong s;
        s.packed = packed;
        s.positions = {{0, 0, 64, 6, 2}, {0, 16, 32, 6}};
        s.sequences = {{0, 2}, {1, 1}};
        Bytes b = symmod(s);
        auto e = examine_bytes(b.data, "song.symmod");
        expect_sane_record(*e, Kind::symphonie);
        std::optional<ReferenceReading> r = reference_reading(b.data);
        ASSERT_TRUE(r);
        EXPECT_EQ(e->info.current_descriptor.channel_count, r->channels);
        std::vector<std::string> ours = listed_sample_names(*e);
        EXPECT_EQ(ours, r->instruments);
        // Two of the first position, the second, a gap, the second again.
        EXPECT_STREQ(e->info.song_length_text, "5 Patterns");
        EXPECT_EQ(e->message, (std::vector<std::string>{"made with", "Symphonie"}));
        // Allows 0.05 seconds or one percent of the reference time, whichever is larger; the
        // percentage takes over above 5 seconds.
        EXPECT_NEAR(time_of(b.data).seconds, r->seconds, std::max(0.05, r->seconds / 100));
    }
}

// Each pair spoils one header word of a fresh module. The channel count is tried at 0 and at 257,
// one value too low and one too high.
TEST(Symphonie, DetectionChecksTheHeader) {
    ASSERT_EQ(examine_bytes(symmod({}).data)->kind, Kind::symphonie);
    for (auto [at, value] : {std::pair<size_t, uint32_t>{4, 2}, {8, 0}, {12, 0}, {12, 257}}) {
        Bytes b = symmod({});
        b.u32be(at, value);
        EXPECT_NE(examine_bytes(b.data)->kind, Kind::symphonie) << at;
    }
}

// A case with two positions must also widen its sequence to {0, 2}, because the default {0, 1}
// covers only the first.
TEST(Symphonie, PlayingTimeAgreesWithTheReference) {
    struct Case {
        const char* what;
        SymSong song;
    } cases[] = {
        {"tempo and speed", {.tempo = 150}},
        {"positions of their own speeds and lengths",
         {.positions = {{0, 0, 64, 3}, {0, 8, 16, 9}}, .sequences = {{0, 2}}}},
        {"a speed event", {.cells = {{0, 10, 1, 9, 2}}}},
        {"speed up and down",
         {.cells = {{0, 4, 1, 0, 249}, {0, 20, 2, 0, 250}, {0, 21, 2, 0, 250}}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Bytes b = symmod(c.song);
        expect_time_as_reference(b.data);
    }
}

// With packed set, cuts can also fall inside a run or before its end mark, and the cell gives the
// timing an event to read.
TEST(Symphonie, EveryPrefixIsExamined) {
    Bytes b = symmod({.packed = true, .cells = {{0, 1, 1, 9, 3}}});
    examine_and_time_prefixes(b.data);
}

} // namespace
} // namespace sondrix::test
