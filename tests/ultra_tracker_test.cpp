/*
 * Builds small Ultra Tracker modules in memory and checks what the examination tells of them. An
 * Ult says what a module holds, layout_of turns that into offsets and ultra_tracker writes the
 * bytes, which go through examine_bytes to be compared with the record it returns. The corpus
 * tests do the same with real files and are skipped where there is no corpus.
 */
#include "tests/handler_fixtures.h"

namespace sondrix::test {
namespace {

// A module of the given version digit with text lines and named samples;
// the orders and the channel byte follow the sample records.
struct Ult {
    char version;
    std::vector<std::string> text_lines; // 32 characters each
    uint8_t samples;
    std::vector<uint8_t> orders; // the rest of the 256 bytes is 255
    // Counted from 0: 7 stands for 8 channels, 0 for one.
    uint8_t last_channel;
};

struct Layout {
    size_t first_name;
    size_t stride;
    size_t channel_byte;
};

// The header of 48 bytes, 32 bytes for each text line and the sample count lie before the first
// name. Two lines and ten samples of 64 bytes give 49 + 64 = 113 and 113 + 640 + 256 = 1009.
Layout layout_of(const Ult& u) {
    size_t stride = u.version == '4' ? 66 : 64;
    size_t first_name = 49 + 32 * u.text_lines.size();
    return {first_name, stride, first_name + stride * u.samples + 256};
}

Bytes ultra_tracker(const Ult& u) {
    Layout l = layout_of(u);
    // The file ends with the channel byte, so the examination has to manage without patterns or
    // sample data.
    Bytes b(l.channel_byte + 1);
    b.text(0, std::string("MAS_UTrack_V00") + u.version).text(15, "Ultra song");
    b.u8(47, static_cast<uint8_t>(u.text_lines.size()));
    for (size_t i = 0; i < u.text_lines.size(); ++i) b.text(48 + 32 * i, u.text_lines[i]);
    b.u8(l.first_name - 1, u.samples);
    for (size_t i = 0; i < u.samples; ++i)
        b.text(l.first_name + l.stride * i, "ult sample " + std::to_string(i + 1));
    size_t orders = l.channel_byte - 256;
    // The fill comes before the orders, which it would otherwise wipe out. An Ult must hold no
    // more than 256 of them, or they run into the channel byte.
    b.fill(orders, 256, 255);
    for (size_t i = 0; i < u.orders.size(); ++i) b.u8(orders + i, u.orders[i]);
    b.u8(l.channel_byte, u.last_channel);
    return b;
}

// Exactly 32 characters: the mark in the last column would be lost or moved to the next line if
// the width were off by one.
const std::string line_a = "First line of the song text.   !";
const std::string line_b = "  Second line, blanks kept      ";

TEST(UltraTracker, Version3TextMovesTheNames) {
    Ult u{'3', {line_a, line_b}, 10, {0, 1, 2}, 7};
    ASSERT_EQ(layout_of(u).first_name, 113u);
    ASSERT_EQ(layout_of(u).channel_byte, 1009u);
    auto e = examine_bytes(ultra_tracker(u).data);
    expect_sane_record(*e, Kind::ultra_tracker);
    const FormatDescriptor& d = e->info.current_descriptor;
    EXPECT_EQ(e->info.names.name_count(), 10);
    EXPECT_EQ(e->info.names.samples[1].text, "ult sample 2");
    EXPECT_EQ(d.channel_count, 8);
    EXPECT_STREQ(e->info.song_length_text, "3 Patterns");
    EXPECT_EQ(std::string(e->info.song_name).substr(0, 10), "Ultra song");
    EXPECT_EQ(left_cell(*e, 0), "  1  ult sample 1");
    EXPECT_EQ(right_cell(*e, 4), " 10  ult sample 10");
    EXPECT_EQ(e->locator.offset, 48u);
    EXPECT_EQ(e->locator.length, 64u);
    EXPECT_EQ(e->locator.line_width, 32);
    EXPECT_EQ(e->locator.line_end, -1);
    EXPECT_EQ(e->message, (std::vector<std::string>{line_a, line_b}));
}

TEST(UltraTracker, Version4RecordsAreTwoBytesLonger) {
    Ult u{'4', {}, 10, {5}, 0};
    // 49 + 10 * 66 + 256. With records taken as 64 bytes long, the second name would be read two
    // bytes early.
    ASSERT_EQ(layout_of(u).channel_byte, 965u);
    auto e = examine_bytes(ultra_tracker(u).data);
    expect_sane_record(*e, Kind::ultra_tracker);
    const FormatDescriptor& d = e->info.current_descriptor;
    EXPECT_EQ(e->info.names.samples[1].text, "ult sample 2");
    EXPECT_EQ(d.channel_count, 1);
    EXPECT_STREQ(e->info.song_length_text, "1 Patterns");
    EXPECT_EQ(right_cell(*e, 4), " 10  ult sample 10");
    // Without text lines there is no message, and offset 0 says so.
    EXPECT_EQ(e->locator.offset, 0u);
}

TEST(UltraTracker, OrderCounting) {
    struct Case {
        std::vector<uint8_t> orders;
        const char* song_length;
    } cases[] = {
        {{}, "0 Patterns"},
        {{0, 254, 3, 255, 4, 5}, "3 Patterns"}, // only 255 ends, 254 counts
        {std::vector<uint8_t>(256, 1), "256 Patterns"},
    };
    // The table of 256 ones has no end mark, and the channel byte behind it is 3, so a count that
    // ran past the table would not stop at 256.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.song_length);
        auto e = examine_bytes(ultra_tracker({'1', {}, 2, c.orders, 3}).data);
        expect_sane_record(*e, Kind::ultra_tracker);
        EXPECT_STREQ(e->info.song_length_text, c.song_length);
    }
}

TEST(UltraTrackerCorpus, EveryMessageIsTheSongTextOfWholeLines) {
    SONDRIX_REQUIRE_CORPUS(dir);
    for (const std::string& path : corpus_files_of_kind(dir, Kind::ultra_tracker)) {
        SCOPED_TRACE(path);
        auto e = examine_bytes(read_file(path));
        if (e->locator.offset != 0) {
            EXPECT_EQ(e->locator.offset, 48u);
            EXPECT_EQ(e->locator.length % 32, 0u);
        }
    }
}

TEST(UltraTrackerCorpus, RealFiles) {
    SONDRIX_REQUIRE_CORPUS(dir);
    auto cybo = examine_corpus_file(dir, "libxmp-test-data/m_cybocult.ult");
    expect_sane_record(*cybo, Kind::ultra_tracker);
    // These files pad their names with blanks and the record keeps them, so the expected strings
    // carry them too.
    EXPECT_STREQ(cybo->info.song_name, "CybOccultation                  ");
    EXPECT_EQ(cybo->info.names.name_count(), 26);
    EXPECT_EQ(cybo->info.current_descriptor.channel_count, 18);
    EXPECT_STREQ(cybo->info.song_length_text, "45 Patterns");
    EXPECT_EQ(left_cell(*cybo, 0), "  1  RTYPE.SMP                       ");
    EXPECT_EQ(left_cell(*cybo, 3), "  4  Horror.SMP                      ");
    ASSERT_EQ(cybo->message.size(), 31u);
    EXPECT_EQ(cybo->message[0], "------->Cybo-Occultation<-------");
    EXPECT_EQ(cybo->message[30], "THE END                         ");

    auto porta = examine_corpus_file(dir, "libxmp-test-data/ult_double_toneporta.ult");
    expect_sane_record(*porta, Kind::ultra_tracker);
    EXPECT_EQ(porta->info.current_descriptor.channel_count, 2);
    EXPECT_EQ(left_cell(*porta, 0), "  1  SQ32CLIC.WAV                    ");
    ASSERT_EQ(porta->message.size(), 3u);
    EXPECT_EQ(porta->message[2], "Left = Right                    ");
}

} // namespace
} // namespace sondrix::test
