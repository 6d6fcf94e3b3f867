/*
 * Builds complete Digital Symphony files from a short description and checks the names, text,
 * detection and playing time read back from them. A DsymSong goes through dsym, which writes the
 * header, 63 sample heads, title, command mask, sequence, tracks, sample names with their data,
 * and the text, in that order. The file stores counts but no offsets, so a reader reaches a block
 * by measuring everything before it, packed blocks included. That is why a name or text line that
 * comes back right also vouches for the blocks ahead of it.
 */
#include "tests/handler_fixtures.h"
#include "tests/song_fixtures.h"

namespace sondrix::test {
namespace {

constexpr uint8_t stored = 0;
constexpr uint8_t lzw = 1;
// Literals take 0 to 255, so this code needs the ninth bit.
constexpr uint16_t end_of_stream = 257;

// 9-bit LZW codes, lowest bit first, padded to 4 bytes.
std::vector<uint8_t> lzw_bits(const std::vector<uint16_t>& codes) {
    std::vector<uint8_t> out;
    uint32_t buffer = 0;
    int held = 0;
    for (uint16_t code : codes) {
        buffer |= uint32_t(code) << held;
        // At most 7 bits wait from the code before, so the buffer holds no more than 16. Codes 1
        // and 257 give the bytes 01 02, leave two bits for a last byte 02, and are padded to 01 02
        // 02 00.
        for (held += 9; held >= 8; held -= 8, buffer >>= 8) out.push_back(uint8_t(buffer));
    }
    if (held > 0) out.push_back(uint8_t(buffer));
    while (out.size() % 4 != 0) out.push_back(0);
    return out;
}

// Each byte as its own code: short data never needs codes of 10 bits.
std::vector<uint8_t> lzw_literals(const std::vector<uint8_t>& data) {
    std::vector<uint16_t> codes(data.begin(), data.end());
    // The longest data packed by these tests is a sequence of 16 bytes (2 orders of 4 channels, 2
    // bytes per entry), far from the point where the code width grows.
    codes.push_back(end_of_stream);
    return lzw_bits(codes);
}

struct Sample {
    // Must stay below 128 bytes, as its length shares a byte with the 0x80 flag of a headless
    // sample.
    std::string name;
    // Has to be even, because the file stores half the count.
    uint32_t points = 0; // 0: a head but no data
    uint8_t packing = stored;
    // Written as it stands: the caller supplies bytes already in the form that packing names.
    std::vector<uint8_t> data;
    bool headless = false; // no head and no data at all
};

struct DsymSong {
    uint8_t channels = 4;
    uint16_t orders = 1;
    uint16_t tracks = 4;
    std::vector<Sample> samples;
    std::string text;
    bool packed_sequence = false;
    bool packed_text = false;
    std::vector<Cell> cells; // pattern is the order; command and parameter of 8 bits
    // Repeated over 8 bytes this makes 64 bits, one for each value of a 6-bit command. 0xFF allows
    // them all, 0x00 none.
    uint8_t allowed = 0xFF;
};

// Cell of a track: note and instrument, 6-bit command, 12-bit parameter.
void put_cell(std::vector<uint8_t>& tracks, size_t track, uint8_t row, uint8_t command,
              uint16_t param) {
    // A track is 64 rows of 4 bytes. Command 0x2F with parameter 500 (0x1F4) becomes C0 4B 1F in
    // bytes 1 to 3: the command's low two bits, its high four below the parameter's low four, then
    // the parameter's high eight.
    uint8_t* c = &tracks[track * 256 + row * 4u];
    c[1] = uint8_t((command & 3) << 6);
    c[2] = uint8_t(command >> 2 | (param & 0xF) << 4);
    c[3] = uint8_t(param >> 4);
}

// The tempo parameter replaces that of a 0x2F cell, since a Cell holds 8 bits and the tests need
// 500. The text length in the header is the unpacked one, even when the text is packed.
Bytes dsym(const DsymSong& s, uint16_t tempo_param = 0) {
    Bytes b;
    b.text(0, std::string("\x02\x01\x13\x13\x14\x12\x01\x0B", 8)).u8(8, 1).u8(9, s.channels);
    b.u16le(10, s.orders).u16le(12, s.tracks).u16le(14, uint16_t(s.text.size())).u8(16, 0);
    // The head table has a fixed 63 slots; an unused one is a lone 0x80, a headless sample with an
    // empty name.
    for (size_t i = 0; i < 63; ++i) {
        const Sample* sample = i < s.samples.size() ? &s.samples[i] : nullptr;
        if (!sample || sample->headless) {
            b.add_u8(uint8_t(0x80 | (sample ? sample->name.size() : 0)));
            continue;
        }
        uint32_t half = sample->points / 2;
        b.add_u8(uint8_t(sample->name.size()))
            .add({uint8_t(half), uint8_t(half >> 8), uint8_t(half >> 16)});
    }
    b.add_pascal("crafted song").add(std::vector<uint8_t>(8, s.allowed));
    std::vector<uint8_t> sequence;
    for (size_t i = 0; i < size_t{s.orders} * s.channels; ++i) {
        // Entries wrap around when there are fewer tracks than orders times channels, so orders
        // then share tracks. With orders present, tracks must not be 0, and numbers above 255 do
        // not fit the single byte written.
        sequence.push_back(uint8_t(i % s.tracks));
        sequence.push_back(0);
    }
    // A block without content is left out together with its packing byte; the tracks, sample data
    // and text follow the same rule.
    if (s.orders > 0) {
        b.add_u8(s.packed_sequence ? lzw : stored);
        b.add(s.packed_sequence ? lzw_literals(sequence) : sequence);
    }
    std::vector<uint8_t> tracks(size_t{s.tracks} * 256);
    for (const Cell& c : s.cells)
        put_cell(tracks, (c.pattern * s.channels + c.channel) % s.tracks, c.row, c.command,
                 c.command == 0x2F ? tempo_param : c.param);
    if (s.tracks > 0) b.add_u8(stored).add(tracks);
    for (const Sample& sample : s.samples) {
        b.add(sample.name);
        if (sample.headless) continue;
        b.add_zeros(8);
        if (sample.points > 0) b.add_u8(sample.packing).add(sample.data);
    }
    if (!s.text.empty()) {
        std::vector<uint8_t> text(s.text.begin(), s.text.end());
        b.add_u8(s.packed_text ? lzw : stored).add(s.packed_text ? lzw_literals(text) : text);
    }
    return b;
}

TEST(DigitalSymphony, NamesLieBehindTheBlocksAndEachSamplesData) {
    DsymSong s;
    s.channels = 6;
    s.orders = 3;
    s.text = "first line\nsecond line";
    // The samples cover different packings and missing parts, and a length misjudged in one shifts
    // the names after it. The last sample is there to check the data of the sixteenth-bit one
    // before it.
    s.samples = {
        {"plain", 4, stored, {1, 2, 3, 4}},
        {"headless", 0, stored, {}, true},
        {"no data", 0, stored, {}},
        // Two points of sigma-delta: the run byte, 8 bits, 8 bits, to 4.
        {"sigma", 2, 4, {1, 0x10, 0x02, 0, 0}},
        {"packed", 4, lzw, lzw_literals({9, 9, 9, 9})},
        {"sixteen", 2, 3, {0, 0, 0, 0}},
        {"last", 0, stored, {}},
    };
    Bytes b = dsym(s);
    auto e = examine_bytes(b.data, "song.dsym");
    expect_sane_record(*e, Kind::digital_symphony);
    EXPECT_STREQ(e->info.song_name, "crafted song");
    EXPECT_EQ(e->info.current_descriptor.channel_count, 6);
    EXPECT_STREQ(e->info.song_length_text, "3 Patterns");
    EXPECT_EQ(e->info.names.name_count(), 63u);
    const char* expected[] = {"plain", "headless", "no data", "sigma", "packed", "sixteen", "last"};
    for (int i = 0; i < 7; ++i) EXPECT_EQ(left_cell(*e, i), number_prefix(i + 1) + expected[i]);
    EXPECT_EQ(e->message, (std::vector<std::string>{"first line", "second line"}));
}

TEST(DigitalSymphony, PackedSequenceAndText) {
    DsymSong s;
    s.orders = 2;
    // Eight tracks give order 1 tracks of its own. With four, its speed cell would land in track 0
    // and act on order 0 too.
    s.tracks = 8;
    s.packed_sequence = true;
    s.packed_text = true;
    s.text = "packed\ntext";
    s.samples = {{"after the packed blocks", 0, stored, {}}};
    s.cells = {{1, 0, 0, 0x0F, 3}};
    auto e = examine_bytes(dsym(s).data);
    expect_sane_record(*e, Kind::digital_symphony);
    EXPECT_EQ(left_cell(*e, 0), "  1  after the packed blocks");
    EXPECT_EQ(e->message, (std::vector<std::string>{"packed", "text"}));
    // Order 0 runs 64 rows of 6 ticks at 0.02 seconds, 7.68; speed 3 halves order 1 to 3.84.
    EXPECT_NEAR(time_of(dsym(s).data).seconds, 7.68 + 3.84, 0.01);
}

TEST(DigitalSymphony, DetectionChecksTheHeaderCounts) {
    struct Case {
        size_t at;
        uint8_t value;
        bool taken;
    } cases[] = {{8, 0, true}, {8, 2, false}, {9, 0, false},
                 {9, 8, true}, {9, 9, false}, {11, 0x11, false}};
    for (const Case& c : cases) {
        // Offset and value in one number: 8002 is value 2 at byte 8.
        SCOPED_TRACE(c.at * 1000 + c.value);
        Bytes b = dsym(DsymSong{});
        b.u8(c.at, c.value);
        EXPECT_EQ(examine_bytes(b.data)->kind == Kind::digital_symphony, c.taken);
    }
}

TEST(DigitalSymphony, PlayingTime) {
    auto timed = [](std::vector<Cell> cells, uint16_t orders, uint8_t allowed = 0xFF,
                    uint16_t tempo = 0) {
        DsymSong s;
        s.orders = orders;
        // Four tracks per order, so a cell set for one order does not sound in another.
        s.tracks = uint16_t(orders * 4);
        s.cells = std::move(cells);
        s.allowed = allowed;
        return time_of(dsym(s, tempo).data).seconds;
    };
    EXPECT_NEAR(timed({}, 2), 15.36, 0.01);
    EXPECT_NEAR(timed({{0, 0, 1, 0x0F, 3}}, 1), 3.84, 0.01);
    // The break row is not in decimal digits: 0x10 is row 16.
    EXPECT_NEAR(timed({{0, 0, 0, 0x0D, 0x10}}, 2), 0.12 + 48 * 0.12, 0.01);
    // Rows 0 to 3 of order 0 play, then the jump skips order 1 and order 2 plays in full: 0.48 +
    // 7.68.
    EXPECT_NEAR(timed({{0, 3, 0, 0x0B, 2}}, 3), 4 * 0.12 + 7.68, 0.01);
    // 2F counts eighths of a beat: 500 is 62.5, written 63.
    EXPECT_NEAR(timed({{0, 0, 0, 0x2F, 0}}, 1, 0xFF, 500), 64 * 6 * 2.5 / 63, 0.01);
    // Commands the header does not allow are not played.
    EXPECT_NEAR(timed({{0, 0, 1, 0x0F, 3}}, 1, 0x00), 7.68, 0.01);
    // 2B goes on at a row of the same pattern: a loop.
    EXPECT_NEAR(timed({{0, 8, 2, 0x2B, 4}}, 1), 9 * 0.12, 0.01);
}

TEST(DigitalSymphony, EveryPrefixIsExamined) {
    DsymSong s;
    s.orders = 2;
    s.packed_sequence = true;
    s.packed_text = true;
    s.text = "packed";
    // With these samples and the packed sequence and text, the cuts also fall inside packed data
    // of each sort used here.
    s.samples = {{"sigma", 2, 4, {1, 0x10, 0x02, 0, 0}},
                 {"packed", 4, lzw, lzw_literals({1, 2, 3, 4})}};
    Bytes b = dsym(s);
    examine_and_time_prefixes(b.data);
}

} // namespace
} // namespace sondrix::test
