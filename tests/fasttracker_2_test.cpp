// FastTracker 2: the header counts, the version check and the walk over
// patterns, instruments and samples that feeds the grouped list.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "tests/handler_fixtures.h"
#include "tests/test_support.h"

namespace sondrix::test {
namespace {

struct XmSample {
    std::string name;
    uint32_t length = 0; // bytes of sample data after the headers
};

struct XmInstrument {
    std::string name;
    std::vector<XmSample> samples;
    // -1 stands for the real count. Writing another one adds no sample headers, so the file then
    // claims headers that are not there.
    int claimed = -1; // sample count written, when not samples.size()
};

// Describes a module for xm_module. The defaults give a supported version with no patterns and no
// instruments, so a test sets just the fields it is about.
struct Xm {
    uint16_t version = 0x0104;
    uint16_t song_length = 5;
    uint16_t channels = 8;
    // 0xFFFF stands for the real count and so cannot itself be written to the file.
    uint16_t instrument_count = 0xFFFF; // when not instruments.size()
    std::vector<uint16_t> pattern_data; // packed data size of each pattern
    std::vector<XmInstrument> instruments;
};

constexpr uint32_t header_size = 276; // from offset 60: the header ends at 336
constexpr uint32_t pattern_header_size = 9;
constexpr uint32_t instrument_header_size = 263;
// Long enough for the size, the name and the sample count at 27, and no more: 27 + 2 = 29.
constexpr uint32_t empty_instrument_size = 29;
constexpr uint32_t sample_header_size = 40;

// Lays the module out as FastTracker 2 writes it; patterns and sample data
// only in version 0x0104. Pattern and sample data bytes are 0xEE, so a
// walk that lands in them reads no sensible header.
Bytes xm_module(const Xm& m) {
    Bytes b(60 + header_size);
    b.text(0, "Extended Module: ").text(17, "xm song").u8(37, 0x1A).text(38, "FastTracker v2.00");
    uint16_t instruments = m.instrument_count != 0xFFFF
                               ? m.instrument_count
                               : static_cast<uint16_t>(m.instruments.size());
    b.u16le(58, m.version).u32le(60, header_size).u16le(64, m.song_length).u16le(68, m.channels);
    // The pattern count is written in every version, though the patterns themselves are laid down
    // for 0x0104 alone; a walk that stepped over them in the older versions would miss the
    // instruments.
    b.u16le(70, static_cast<uint16_t>(m.pattern_data.size())).u16le(72, instruments);
    // Where the next header starts. Each block is filled to its stated size before this moves on,
    // since the walk finds the next block by those sizes.
    size_t at = b.size();
    if (m.version == 0x0104) {
        for (uint16_t data : m.pattern_data) {
            b.u32le(at, pattern_header_size).u8(at + 4, 0).u16le(at + 5, 64).u16le(at + 7, data);
            b.fill(at + pattern_header_size, data, 0xEE);
            at += pattern_header_size + data;
        }
    }
    for (const XmInstrument& ins : m.instruments) {
        bool has_samples = !ins.samples.empty();
        uint32_t size = has_samples ? instrument_header_size : empty_instrument_size;
        int claimed = ins.claimed >= 0 ? ins.claimed : static_cast<int>(ins.samples.size());
        b.u32le(at, size).text(at + 4, ins.name).u16le(at + 27, static_cast<uint16_t>(claimed));
        // An empty instrument ends at byte 29, so a sample header size written there would lie in
        // whatever follows.
        if (has_samples) b.u32le(at + 29, sample_header_size);
        b.reserve(at + size);
        at += size;
        uint32_t data = 0;
        // The headers of an instrument's samples stand together and their data comes after the
        // last of them, so the lengths are summed first. For "lead" that is 100 + 0 + 7 = 107
        // bytes after three headers of 40.
        for (const XmSample& s : ins.samples) {
            b.u32le(at, s.length).text(at + 18, s.name);
            b.reserve(at + sample_header_size);
            at += sample_header_size;
            data += s.length;
        }
        if (m.version == 0x0104) {
            b.fill(at, data, 0xEE);
            at += data;
        }
    }
    return b;
}

// Three instruments with 3, 0 and 1 samples, behind patterns of 300, 0 and 17 data bytes. The
// zeros test that the walk steps correctly over an item with nothing in it.
Xm two_instruments(uint16_t version) {
    Xm m;
    m.version = version;
    m.pattern_data = {300, 0, 17};
    m.instruments = {{"lead", {{"lead a", 100}, {"lead b", 0}, {"lead c", 7}}},
                     {"empty", {}},
                     {"bass", {{"bass a", 50}}}};
    return m;
}

// The header claims three patterns in every version; before 0x0104 they
// follow the instruments, and no sample data lies between instruments.
TEST(FastTracker2, GroupsEachInstrumentWithItsSamples) {
    for (uint16_t version : {uint16_t(0x0104), uint16_t(0x0103), uint16_t(0x0102)}) {
        SCOPED_TRACE(version);
        auto e = examine_bytes(xm_module(two_instruments(version)).data);
        ASSERT_EQ(e->kind, Kind::fasttracker_2);
        const FormatDescriptor& d = e->info.current_descriptor;
        EXPECT_EQ(d.song_length, 5);
        EXPECT_EQ(d.channel_count, 8);
        EXPECT_EQ(e->info.names.name_count(), 3);
        EXPECT_EQ(e->info.names.sample_count(), 4);
        EXPECT_EQ(std::string(e->info.song_name), "xm song");
        // An instrument takes a row for each sample, or one row if it has none: 3 + 1 + 1 = 5. Its
        // name stands in the first of them, and sample numbers start again at 1.
        ASSERT_EQ(e->info.name_row_count, 5);
        EXPECT_EQ(left_cell(*e, 0), "  1  lead");
        EXPECT_EQ(right_cell(*e, 0), "  1  lead a");
        EXPECT_EQ(left_cell(*e, 1), "");
        EXPECT_EQ(right_cell(*e, 1), "  2  lead b");
        EXPECT_EQ(right_cell(*e, 2), "  3  lead c");
        EXPECT_EQ(left_cell(*e, 3), "  2  empty");
        EXPECT_EQ(right_cell(*e, 3), "");
        EXPECT_EQ(left_cell(*e, 4), "  3  bass");
        EXPECT_EQ(right_cell(*e, 4), "  1  bass a");
        EXPECT_EQ(e->info.song_length_text, std::string("5 Patterns"));
    }
}

TEST(FastTracker2, VersionsOutsideTheRangeAreUnsupported) {
    for (uint16_t version : {uint16_t(0x0101), uint16_t(0x0105), uint16_t(0)}) {
        Bytes b = xm_module(two_instruments(0x0104));
        // The body keeps the 0x0104 layout and could be walked, so the version number alone must
        // stop the listing. The song length and channel count are still expected, since they come
        // from the header.
        b.u16le(58, version);
        auto e = examine_bytes(b.data);
        ASSERT_EQ(e->kind, Kind::fasttracker_2);
        EXPECT_EQ(left_cell(*e, 0), "Unsupported module version");
        EXPECT_EQ(e->info.name_row_count, 0);
        EXPECT_EQ(e->info.names.name_count(), 0);
        EXPECT_EQ(e->info.current_descriptor.song_length, 5);
        EXPECT_EQ(e->info.current_descriptor.channel_count, 8);
    }
}

TEST(FastTracker2, WideCountsTakeTheirLow8Bits) {
    Xm m;
    m.channels = 32;
    EXPECT_EQ(examine_bytes(xm_module(m).data)->info.current_descriptor.channel_count, 32);
    // The low byte of 0x0110 is 0x10, so 272 channels read as 16.
    m.channels = 0x0110;
    EXPECT_EQ(examine_bytes(xm_module(m).data)->info.current_descriptor.channel_count, 0x10);

    m.instruments = {{"one", {{"s", 0}}}, {"two", {}}};
    // The low byte of 0x0101 is 1, so the second instrument in the file is not listed.
    m.instrument_count = 0x0101;
    auto e = examine_bytes(xm_module(m).data);
    EXPECT_EQ(e->info.names.name_count(), 1);
    EXPECT_EQ(e->info.name_row_count, 1);
    EXPECT_EQ(left_cell(*e, 0), "  1  one");
}

TEST(FastTracker2, NoInstrumentsGiveNoNames) {
    Xm m;
    auto e = examine_bytes(xm_module(m).data);
    ASSERT_EQ(e->kind, Kind::fasttracker_2);
    EXPECT_EQ(e->info.name_row_count, 0);
    EXPECT_EQ(std::string(e->info.song_name), "xm song");
}

TEST(FastTracker2, InstrumentClaimingMoreThan16SamplesShowsNone) {
    Xm m;
    // "odd" has a 29-byte header that claims 17 samples, with no sample headers behind it. The
    // walk must go on right after those 29 bytes to find "next".
    m.instruments = {{"odd", {}, 17}, {"next", {{"next a", 4}}}};
    auto e = examine_bytes(xm_module(m).data);
    EXPECT_EQ(e->info.names.sample_count(), 1);
    ASSERT_EQ(e->info.name_row_count, 2);
    EXPECT_EQ(left_cell(*e, 0), "  1  odd");
    EXPECT_EQ(right_cell(*e, 0), "");
    EXPECT_EQ(left_cell(*e, 1), "  2  next");
    EXPECT_EQ(right_cell(*e, 1), "  1  next a");

    // 257 is not 1: the whole count is above 16.
    m.instruments[0].claimed = 257;
    EXPECT_EQ(right_cell(*examine_bytes(xm_module(m).data), 0), "");
}

TEST(FastTracker2, MoreThan255SamplesStopAtTheTable) {
    // 17 instruments of 16 samples: 272 samples, of which 255 can be
    // numbered. The 16th instrument keeps 15, the 17th none; nothing reads
    // "Corrupted file".
    Xm m;
    for (int i = 0; i < 17; ++i) {
        XmInstrument ins{"ins " + std::to_string(i + 1), {}};
        for (int s = 0; s < 16; ++s)
            ins.samples.push_back({std::to_string(i + 1) + "/" + std::to_string(s + 1), 2});
        m.instruments.push_back(ins);
    }
    auto e = examine_bytes(xm_module(m).data);
    EXPECT_EQ(e->info.names.sample_count(), 255);
    // 15 full instruments take rows 0 to 239, the 16th takes rows 240 to 254 with its 15 samples,
    // and the 17th takes row 255 without any: 256 rows.
    EXPECT_EQ(e->info.name_row_count, 256);
    EXPECT_EQ(left_cell(*e, 240), " 16  ins 16");
    EXPECT_EQ(right_cell(*e, 254), " 15  16/15");
    EXPECT_EQ(left_cell(*e, 255), " 17  ins 17");
    EXPECT_EQ(right_cell(*e, 255), "");
    EXPECT_FALSE(any_cell_is(*e, "Corrupted file"));
}

TEST(FastTracker2, WalkCutByTheEndOfTheFile) {
    Bytes whole = xm_module(two_instruments(0x0104));
    // Cut inside the second sample header of the first instrument.
    size_t first_instrument = 336 + 3 * pattern_header_size + 300 + 0 + 17;
    // 680 + 263 + 40 + 10 = 993. Ten bytes of the second header remain, and its name would start
    // at byte 18, so the row gets a number without a name.
    size_t cut = first_instrument + instrument_header_size + sample_header_size + 10;
    Bytes b = whole;
    b.data.resize(cut);
    auto e = examine_bytes(b.data);
    ASSERT_EQ(e->kind, Kind::fasttracker_2);
    EXPECT_EQ(left_cell(*e, 0), "  1  lead");
    EXPECT_EQ(right_cell(*e, 0), "  1  lead a");
    EXPECT_EQ(right_cell(*e, 1), "  2  ");
    // How many rows follow the cut is left open; what counts is that none of them reads the
    // earlier names again.
    EXPECT_LE(e->info.name_row_count, 5);
    for (int row = 1; row < e->info.name_row_count; ++row)
        EXPECT_EQ(left_cell(*e, row).find("lead"), std::string::npos) << row;
}

TEST(FastTracker2, HugeSizesNeverWrapBackIntoTheFile) {
    Bytes b = xm_module(two_instruments(0x0104));
    size_t first_instrument = 336 + 3 * pattern_header_size + 300 + 0 + 17;
    // The instrument starts at 680, and 680 + 0xFFFFFFF0 in 32 bits is 664, inside the last
    // pattern's data. The walk must instead end up past the file.
    b.u32le(first_instrument, 0xFFFFFFF0u); // instrument header size
    auto e = examine_bytes(b.data);
    EXPECT_EQ(left_cell(*e, 0), "  1  lead");
    // The sample count at 27 is still read, so the first instrument keeps its 3 rows and the
    // others start at row 3, without names.
    EXPECT_EQ(left_cell(*e, 3), "  2  ");
    EXPECT_EQ(left_cell(*e, 4), "  3  ");
}

// --- Corpus --------------------------------------------------------------

TEST(FastTracker2Corpus, EveryFileStaysWithinTheFormatsCounts) {
    SONDRIX_REQUIRE_CORPUS(dir);
    std::vector<std::string> files = corpus_files_of_kind(dir, Kind::fasttracker_2);
    EXPECT_FALSE(files.empty());
    for (const std::string& path : files) {
        SCOPED_TRACE(path);
        auto e = examine_bytes(read_file(path));
        EXPECT_LE(e->info.current_descriptor.song_length, 256);
        EXPECT_LE(e->info.current_descriptor.channel_count, 32);
        // An instrument without samples still takes a row, so there are never fewer rows than
        // instruments.
        EXPECT_GE(e->info.name_row_count, e->info.names.name_count());
    }
}

TEST(FastTracker2Corpus, SpotCheck) {
    SONDRIX_REQUIRE_CORPUS(dir);
    // Version 0x0104, 1 pattern, 128 instruments; the first three hold 2, 1
    // and 2 samples, the rest none.
    auto e = examine_bytes(read_file(dir + "/src-taglib/test.xm"));
    const FormatDescriptor& d = e->info.current_descriptor;
    EXPECT_EQ(std::string(e->info.song_name), "title of song");
    EXPECT_EQ(d.song_length, 1);
    EXPECT_EQ(d.channel_count, 8);
    EXPECT_EQ(e->info.names.name_count(), 128);
    EXPECT_EQ(e->info.names.sample_count(), 5);
    // 128 instruments take 128 rows, and the two with a second sample add one each: 130.
    EXPECT_EQ(e->info.name_row_count, 130);
    EXPECT_EQ(left_cell(*e, 0), "  1  Instrument names");
    EXPECT_EQ(right_cell(*e, 0), "  1  Sample");
    EXPECT_EQ(right_cell(*e, 1), "  2  names");
    EXPECT_EQ(left_cell(*e, 2), "  2  are abused as");
    EXPECT_EQ(right_cell(*e, 2), "  1  are sometimes");
    EXPECT_EQ(right_cell(*e, 4), "  2  comments.");
    EXPECT_EQ(left_cell(*e, 5), "  4  module file formats.");
    EXPECT_EQ(left_cell(*e, 6), "  5  -+-+-+-+-+-+-+-+-+-+-+");
}

TEST(FastTracker2Corpus, SpotCheckWithSampleData) {
    SONDRIX_REQUIRE_CORPUS(dir);
    // Version 0x0104, 11 patterns, 8 instruments: six of one sample each
    // (400, 400, 400, 100, 100, 100 bytes of data behind the headers), then
    // an unnamed one and "B.A.L.L.Z." at 0x34A5, both without samples.
    auto e = examine_bytes(read_file(dir + "/ballz-data/finalman-quickie.xm"));
    const FormatDescriptor& d = e->info.current_descriptor;
    EXPECT_EQ(std::string(e->info.song_name), "");
    EXPECT_EQ(d.song_length, 25);
    EXPECT_EQ(d.channel_count, 8);
    EXPECT_EQ(e->info.names.name_count(), 8);
    EXPECT_EQ(e->info.names.sample_count(), 6);
    ASSERT_EQ(e->info.name_row_count, 8);
    const char* names[] = {"Kick", "Snare", "Hat", "Pulse1", "Pulse2", "Pulse3", "", "B.A.L.L.Z."};
    // Six instruments have one sample and two have none, so row i belongs to instrument i + 1. The
    // samples have no names, which leaves the bare number on the right.
    for (int i = 0; i < 8; ++i) {
        char cell[41];
        std::snprintf(cell, sizeof cell, "%3i  %s", i + 1, names[i]);
        EXPECT_EQ(left_cell(*e, i), cell);
        EXPECT_EQ(right_cell(*e, i), i < 6 ? "  1  " : "");
    }
}

} // namespace
} // namespace sondrix::test
