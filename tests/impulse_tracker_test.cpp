// Impulse Tracker: counts, channels, song message, the pointer tables and
// the switch to one plain list for modules without instruments.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/handler_fixtures.h"
#include "tests/test_support.h"

namespace sondrix::test {
namespace {

// Describes a module for it_module to write. The two 0xFFFF fields let a test store a count or
// length that disagrees with the data, which the vectors alone could not express.
struct It {
    std::vector<uint8_t> orders = {0};
    bool uses_instruments = true;
    uint16_t instrument_count = 0xFFFF; // when not instruments.size()
    std::vector<std::string> instruments;
    std::vector<std::string> samples;
    // Bit 0 says that a song message is attached; the message tests set the other bits too, to
    // show that they do not count.
    uint16_t special = 0;
    std::string message;
    uint16_t message_length = 0xFFFF; // when not message.size()
    std::vector<uint8_t> panning = std::vector<uint8_t>(64, 32);
};

// The builder steps by these sizes from one header to the next, so every stored pointer depends on
// them.
constexpr size_t instrument_header_size = 554;
constexpr size_t sample_header_size = 80;

// Header, order list, pointer tables, then the instrument and sample
// headers ("IMPI", name at 32; "IMPS", name at 20) and the message.
Bytes it_module(const It& m) {
    // The order list starts at 192, behind the fixed header and two 64-byte channel tables,
    // panning at 64 and volume at 128.
    Bytes b(192);
    // The stored count also sets how many pointers and headers are written. Entries beyond the
    // named ones get a header without a name.
    uint16_t instruments = m.instrument_count != 0xFFFF
                               ? m.instrument_count
                               : static_cast<uint16_t>(m.instruments.size());
    b.text(0, "IMPM").text(4, "it song");
    b.u16le(32, static_cast<uint16_t>(m.orders.size())).u16le(34, instruments);
    b.u16le(36, static_cast<uint16_t>(m.samples.size()));
    // The flags 0x0D and 0x09 differ only in the bit of value 4, which says that the module uses
    // instruments.
    b.u16le(40, 0x0214).u16le(42, 0x0200).u16le(44, m.uses_instruments ? 0x0D : 0x09);
    b.u16le(46, m.special);
    for (size_t i = 0; i < m.panning.size(); ++i) b.u8(64 + i, m.panning[i]);
    for (size_t i = 0; i < m.orders.size(); ++i) b.u8(192 + i, m.orders[i]);
    // Three instruments, five samples and one order put the tables at 193 and the first header at
    // 193 + 4 * 8 = 225. The samples then start at 225 + 3 * 554 = 1887 and the message at 2287.
    size_t table = 192 + m.orders.size();
    size_t at = table + 4 * (instruments + m.samples.size());
    for (size_t i = 0; i < instruments; ++i) {
        b.u32le(table + 4 * i, static_cast<uint32_t>(at));
        b.text(at, "IMPI");
        if (i < m.instruments.size()) b.text(at + 32, m.instruments[i]);
        b.reserve(at + instrument_header_size);
        at += instrument_header_size;
    }
    for (size_t j = 0; j < m.samples.size(); ++j) {
        // Sample pointers come after all instrument pointers, even when the flags turn instruments
        // off. A reader that left the instrument pointers out in that mode would take instrument
        // headers for samples.
        b.u32le(table + 4 * (instruments + j), static_cast<uint32_t>(at));
        b.text(at, "IMPS").text(at + 20, m.samples[j]);
        b.reserve(at + sample_header_size);
        at += sample_header_size;
    }
    // Offset and text are written whatever the special bits and length say, so only those two
    // fields can decide whether the message shows.
    uint16_t length =
        m.message_length != 0xFFFF ? m.message_length : static_cast<uint16_t>(m.message.size());
    b.u16le(54, length).u32le(56, static_cast<uint32_t>(at)).text(at, m.message);
    return b;
}

// The unequal counts matter: they make one column longer than the other and tell the two tables
// apart.
It three_instruments_five_samples() {
    It m;
    m.instruments = {"piano", "bass", "drums"};
    m.samples = {"piano c4", "bass e1", "kick", "snare", "hat"};
    return m;
}

// The row count is that of the longer list, max(3, 5) = 5, and the instrument column is blank in
// its last two rows. Names are padded to 24 characters here, for instance 5 + 19 for "drums".
TEST(ImpulseTracker, InstrumentsAndSamplesAsTwoSeparateColumns) {
    auto e = examine_bytes(it_module(three_instruments_five_samples()).data);
    ASSERT_EQ(e->kind, Kind::impulse_tracker);
    EXPECT_EQ(e->info.names.form, ListForm::two_lists);
    EXPECT_EQ(e->info.names.name_count(), 3);
    EXPECT_EQ(e->info.names.sample_count(), 5);
    EXPECT_EQ(std::string(e->info.song_name), "it song");
    ASSERT_EQ(e->info.name_row_count, 5);
    // Every character of the first 24 of the 26-byte field shows.
    EXPECT_EQ(left_cell(*e, 0), "  1  piano" + std::string(19, ' '));
    EXPECT_EQ(left_cell(*e, 2), "  3  drums" + std::string(19, ' '));
    EXPECT_EQ(right_cell(*e, 0), "  1  piano c4" + std::string(16, ' '));
    EXPECT_EQ(right_cell(*e, 4), "  5  hat" + std::string(21, ' '));
    EXPECT_EQ(left_cell(*e, 3), "");
    EXPECT_EQ(left_cell(*e, 4), "");
}

// The same file with only the instrument flag cleared. The five samples flow over two columns,
// filled downwards, so (5 + 1) / 2 = 3 rows hold 1 to 3 on the left and 4 and 5 on the right. The
// instrument headers are still in the file, but their names must not appear.
TEST(ImpulseTracker, WithoutInstrumentsTheSamplesAreOnePlainList) {
    It m = three_instruments_five_samples();
    m.uses_instruments = false;
    auto e = examine_bytes(it_module(m).data);
    ASSERT_EQ(e->kind, Kind::impulse_tracker);
    EXPECT_EQ(e->info.names.form, ListForm::one_list);
    EXPECT_TRUE(e->info.names.instruments.empty());
    EXPECT_EQ(e->info.names.name_count(), 5);
    ASSERT_EQ(e->info.name_row_count, 3);
    EXPECT_EQ(left_cell(*e, 0), "  1  piano c4");
    EXPECT_EQ(left_cell(*e, 1), "  2  bass e1");
    EXPECT_EQ(left_cell(*e, 2), "  3  kick");
    EXPECT_EQ(right_cell(*e, 0), "  4  snare");
    EXPECT_EQ(right_cell(*e, 1), "  5  hat");
    EXPECT_FALSE(any_cell_is(*e, "drums"));
}

// Both conditions are needed: bit 0 of special and a length above zero. Special 6 has other bits
// set but not bit 0, so its 11 bytes stay hidden.
TEST(ImpulseTracker, SongMessageOnlyWhenFlaggedAndNotEmpty) {
    struct Case {
        uint16_t special;
        uint16_t length;
        bool shown;
    } cases[] = {{1, 0, false}, {0, 100, false}, {6, 11, false}, {1, 11, true}, {7, 11, true}};
    for (const Case& c : cases) {
        It m;
        m.special = c.special;
        // The text has 12 characters and the shown cases claim 11, so the stored length must win:
        // 5 for "first", 1 for the carriage return and 5 for "secon". The return splits the lines
        // and is not shown.
        m.message = "first\rsecond";
        m.message_length = c.length;
        auto e = examine_bytes(it_module(m).data);
        SCOPED_TRACE(c.special);
        ASSERT_EQ(e->kind, Kind::impulse_tracker);
        // An offset of zero stands for no message.
        EXPECT_EQ(e->locator.offset != 0, c.shown);
        if (!c.shown) continue;
        EXPECT_EQ(e->locator.length, 11u);
        ASSERT_EQ(e->message.size(), 2u);
        EXPECT_EQ(e->message[0], "first");
        EXPECT_EQ(e->message[1], "secon");
    }
}

// Counts the channels in use instead of taking the highest one: adding only channel 63 to the
// first four gives 5, not 64. The values 127 and 128 pin both sides of the limit.
TEST(ImpulseTracker, ChannelsArePanningBytesBelow128) {
    It m;
    m.panning.assign(64, 160);
    for (int i = 0; i < 4; ++i) m.panning[i] = 32;
    EXPECT_EQ(examine_bytes(it_module(m).data)->info.current_descriptor.channel_count, 4);
    m.panning[63] = 127;
    m.panning[62] = 128;
    EXPECT_EQ(examine_bytes(it_module(m).data)->info.current_descriptor.channel_count, 5);
}

// Only entries before the first 255 count, less each 254: {0, 1, 254, 2, 255, 3} leaves 0, 1 and
// 2. Order 7 counts although the builder writes no patterns, so the length comes from the list
// alone.
TEST(ImpulseTracker, OrderListSkips254AndEndsAt255) {
    struct Case {
        std::vector<uint8_t> orders;
        int length;
    } cases[] = {{{0, 1, 254, 2, 255, 3}, 3}, {{}, 0}, {{255, 0, 1}, 0}, {{7, 254, 254}, 1}};
    for (const Case& c : cases) {
        It m = three_instruments_five_samples();
        m.orders = c.orders;
        auto e = examine_bytes(it_module(m).data);
        EXPECT_EQ(e->info.current_descriptor.song_length, c.length);
        // The pointer tables are found after the list whatever it holds.
        EXPECT_EQ(right_cell(*e, 2), "  3  kick" + std::string(20, ' '));
    }
}

// The number listed is the low byte of the count, 260 - 256 = 4, while the table position uses all
// 16 bits: the sample pointers start 4 * 260 = 1040 bytes into the tables.
TEST(ImpulseTracker, WideInstrumentCountKeepsTheSampleTableInPlace) {
    // 260 instruments: four are listed, and the sample pointers still come
    // after all 260 instrument pointers.
    It m = three_instruments_five_samples();
    m.instrument_count = 260;
    auto e = examine_bytes(it_module(m).data);
    EXPECT_EQ(e->info.names.name_count(), 4);
    EXPECT_EQ(e->info.names.sample_count(), 5);
    // The fourth instrument has a header but no name, so its cell is two blanks and 24 blank
    // characters.
    EXPECT_EQ(left_cell(*e, 3), "  4" + std::string(26, ' '));
    EXPECT_EQ(right_cell(*e, 0), "  1  piano c4" + std::string(16, ' '));
    EXPECT_EQ(right_cell(*e, 4), "  5  hat" + std::string(21, ' '));
}

// Runs with and without the instrument flag, since each mode fills different cells from the same
// tables.
TEST(ImpulseTracker, PointersOfZeroOrPastTheEndGiveEmptyNames) {
    for (bool instruments : {true, false}) {
        It m = three_instruments_five_samples();
        m.uses_instruments = instruments;
        Bytes b = it_module(m);
        size_t table = 192 + m.orders.size();
        // Entries 0 and 1 are the first two instruments; 12 and 16 bytes in are the first two
        // samples. The large values would wrap if the name offset were added in 32 bits:
        // 0xFFFFFFF0 + 32 is 16, back inside the header.
        b.u32le(table, 0).u32le(table + 4, 0xFFFFFFF0u);
        b.u32le(table + 12, 0).u32le(table + 16, 0xFFFFFFFFu);
        auto e = examine_bytes(b.data);
        ASSERT_EQ(e->kind, Kind::impulse_tracker);
        EXPECT_FALSE(any_cell_is(*e, "IMP"));
        EXPECT_FALSE(any_cell_is(*e, "it song"));
        if (instruments) {
            // A name that could not be read leaves just the number and the gap, without the 24
            // blanks that a readable but empty field gives.
            EXPECT_EQ(left_cell(*e, 0), "  1  ");
            EXPECT_EQ(left_cell(*e, 1), "  2  ");
            EXPECT_EQ(right_cell(*e, 0), "  1  ");
            EXPECT_EQ(right_cell(*e, 2), "  3  kick" + std::string(20, ' '));
        } else {
            EXPECT_EQ(left_cell(*e, 0), "  1  ");
            EXPECT_EQ(left_cell(*e, 2), "  3  kick");
        }
    }
}

// The cut at 193 + 18 = 211 leaves the three instrument pointers and the first sample's, all
// aiming past the new end, as the headers began at 225.
TEST(ImpulseTracker, PointerTablesCutByTheEndOfTheFile) {
    It m = three_instruments_five_samples();
    Bytes b = it_module(m);
    b.data.resize(192 + m.orders.size() + 4 * 4 + 2); // four pointers and a half
    auto e = examine_bytes(b.data);
    ASSERT_EQ(e->kind, Kind::impulse_tracker);
    // The row count comes from the counts in the header, so it survives the loss of the tables.
    EXPECT_EQ(e->info.name_row_count, 5);
    EXPECT_FALSE(any_cell_is(*e, "IMP"));
    EXPECT_FALSE(any_cell_is(*e, "it song"));
}

// --- Corpus --------------------------------------------------------------

TEST(ImpulseTrackerCorpus, EveryFileStaysWithinTheFormatsCountsAndRows) {
    SONDRIX_REQUIRE_CORPUS(dir);
    std::vector<std::string> files = corpus_files_of_kind(dir, Kind::impulse_tracker);
    // Without this, a folder with no matching files would pass with nothing checked.
    EXPECT_FALSE(files.empty());
    for (const std::string& path : files) {
        SCOPED_TRACE(path);
        auto e = examine_bytes(read_file(path));
        EXPECT_LE(e->info.current_descriptor.song_length, 256);
        const FormatDescriptor& d = e->info.current_descriptor;
        EXPECT_LE(d.channel_count, 64);
        // Two lists stand side by side, so the longer one sets the rows; one list is folded into
        // two columns, so an odd count rounds up.
        if (e->info.names.form == ListForm::two_lists)
            EXPECT_EQ(e->info.name_row_count,
                      std::max(e->info.names.name_count(), e->info.names.sample_count()));
        else
            EXPECT_EQ(e->info.name_row_count, (e->info.names.name_count() + 1) / 2);
    }
}

// These files do not come from it_module, so a layout mistake shared by the builder and the reader
// could show up here.
TEST(ImpulseTrackerCorpus, SpotChecks) {
    SONDRIX_REQUIRE_CORPUS(dir);
    {
        // No instruments (flags 0x0009); five sample pointers after two
        // orders FF FF; all 64 panning bytes 0x20.
        auto e = examine_bytes(read_file(dir + "/src-taglib/test.it"));
        const FormatDescriptor& d = e->info.current_descriptor;
        EXPECT_EQ(std::string(e->info.song_name), "test song name");
        EXPECT_EQ(e->info.names.form, ListForm::one_list);
        // The first order is already 255, so no pattern counts.
        EXPECT_EQ(d.song_length, 0);
        EXPECT_EQ(d.channel_count, 64);
        EXPECT_EQ(e->info.names.name_count(), 5);
        EXPECT_EQ(left_cell(*e, 0), "  1  This is a sample name.");
        EXPECT_EQ(left_cell(*e, 2), "  3  sample names are abused");
        EXPECT_EQ(right_cell(*e, 1), "  5   ");
        EXPECT_EQ(e->locator.offset, 0u);
    }
    {
        // 35 orders with three FE and an FF after 26 patterns; 66
        // instruments, 26 samples, 16 panning bytes below 0x80; special 7
        // with a 790-byte message at 0x475.
        auto e = examine_bytes(read_file(dir + "/libxmp-test-data/m_4th_Symmetriad.it"));
        const FormatDescriptor& d = e->info.current_descriptor;
        EXPECT_EQ(std::string(e->info.song_name), "Fourth Symmetriad");
        EXPECT_EQ(d.song_length, 26);
        EXPECT_EQ(d.channel_count, 16);
        EXPECT_EQ(e->info.names.name_count(), 66);
        EXPECT_EQ(e->info.names.sample_count(), 26);
        EXPECT_EQ(e->info.name_row_count, 66);
        EXPECT_EQ(left_cell(*e, 0).substr(0, 17), "  1  ChipBass.raw");
        // Rows count from 0 and the printed numbers from 1, so row 18 shows sample 19.
        EXPECT_EQ(right_cell(*e, 18).substr(0, 21), " 19   (C) Skaven 1998");
        EXPECT_EQ(e->locator.offset, 0x475u);
        EXPECT_EQ(e->locator.length, 790u);
        ASSERT_GE(e->message.size(), 3u);
        // Empty lines and leading blanks of the message are kept.
        EXPECT_EQ(e->message[0], "");
        EXPECT_EQ(e->message[2], "        (C) Skaven 1998");
    }
}

} // namespace
} // namespace sondrix::test
