#include "tests/format_record_fixtures.h"

namespace sondrix::test {
namespace {

struct AmfEvent {
    uint8_t row;
    uint8_t command;
    uint8_t value;
};

struct AmfSong {
    uint8_t version = 14;
    uint8_t channels = 2;
    std::vector<std::string> samples = {"one", "two"};
    // Per order: its rows and the track number of each channel.
    std::vector<std::pair<uint16_t, std::vector<uint16_t>>> orders = {{64, {1, 0}}};
    std::vector<uint16_t> track_map = {1};
    std::vector<std::vector<AmfEvent>> tracks = {{}};
    uint8_t tempo = 125;
    uint8_t speed = 6;
};

Bytes amf(const AmfSong& s) {
    Bytes b(36);
    b.text(0, "AMF").u8(3, s.version).text(4, "amf song");
    b.add_u8(uint8_t(s.samples.size())).add_u8(uint8_t(s.orders.size()));
    b.add_u16le(uint16_t(s.track_map.size()));
    if (s.version >= 9) b.add_u8(s.channels).add_zeros(s.version >= 12 ? 32 : 16);
    if (s.version >= 13) b.add_u8(s.tempo).add_u8(s.speed);
    for (const auto& [rows, numbers] : s.orders) {
        if (s.version >= 14) b.add_u16le(rows);
        for (uint16_t n : numbers) b.add_u16le(n);
    }
    for (const std::string& name : s.samples) {
        size_t at = b.size();
        b.add_zeros(s.version >= 10 ? 65 : 59).text(at + 1, name);
    }
    for (uint16_t m : s.track_map) b.add_u16le(m);
    for (const std::vector<AmfEvent>& t : s.tracks) {
        b.add_u16le(uint16_t(t.size())).add_u8(0);
        for (const AmfEvent& e : t) b.add_u8(e.row).add_u8(e.command).add_u8(e.value);
    }
    return b;
}

TEST(DsmiAmf, VersionsPlaceChannelsAndNames) {
    struct Case {
        uint8_t version;
        uint8_t channels;
        uint8_t shown_channels;
    } cases[] = {{1, 4, 4}, {8, 4, 4}, {9, 6, 6}, {11, 8, 8}, {12, 20, 20}, {14, 32, 32}};
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.version));
        AmfSong s;
        s.version = c.version;
        s.channels = c.channels;
        s.orders = {{64, std::vector<uint16_t>(c.channels, 0)},
                    {64, std::vector<uint16_t>(c.channels, 0)}};
        Bytes b = amf(s);
        RecordExamined e = examine_with(all_formats(), b.data);
        expect_sane(e, b.data);
        EXPECT_EQ(e.format, &format_of(Kind::dsmi_amf));
        EXPECT_STREQ(e.info->song_name, "amf song");
        EXPECT_EQ(e.descriptor().channel_count, c.shown_channels);
        EXPECT_STREQ(e.info->song_length_text, "2 Patterns");
        EXPECT_EQ(e.left(0), "  1  one");
        EXPECT_EQ(e.right(0), "  2  two");
    }
}

TEST(DsmiAmf, Version10WithShortSampleHeaders) {
    AmfSong s;
    s.version = 10;
    Bytes b = amf(s);
    // Written at the short length: the second name moves 6 bytes back, and
    // the long header of the first reads its bytes as a loop end too large.
    size_t first = b.size() - 2 - 3 - 2 * 65;
    Bytes cut(first);
    std::copy(b.data.begin(), b.data.begin() + static_cast<ptrdiff_t>(first), cut.data.begin());
    cut.add_zeros(59).text(first + 1, "one").u16le(first + 50, 100);
    cut.add_zeros(59).text(first + 59 + 1, "two");
    cut.add_u16le(1).add_u16le(0).add_u8(0);
    RecordExamined e = examine_with(all_formats(), cut.data);
    EXPECT_EQ(e.left(0), "  1  one");
    EXPECT_EQ(e.right(0), "  2  two");
}

TEST(DsmiAmf, RefusesCountsOfZeroAndUnknownVersions) {
    for (uint8_t version : {uint8_t{0}, uint8_t{2}, uint8_t{7}, uint8_t{15}}) {
        AmfSong s;
        s.version = version;
        EXPECT_EQ(examine_with(all_formats(), amf(s).data).format, nullptr) << int(version);
    }
    AmfSong none;
    none.channels = 0;
    EXPECT_EQ(examine_with(all_formats(), amf(none).data).format, nullptr);
}

TEST(DsmiAmf, TimingThroughSharedTracks) {
    AmfSong s;
    s.speed = 3;
    // Order 0 (32 rows): channel 0 plays track 1, whose speed 2 (0x81) on
    // row 0 and break to row 16 (0x8C, hex) on row 31; channel 1 plays
    // track 2: tempo 250 (0x95). Order 1 (64 rows) plays track 1 again
    // from row 16: its break ends the song on row 31.
    s.orders = {{32, {1, 2}}, {64, {1, 0}}};
    s.track_map = {1, 2};
    s.tracks = {{{0, 0x30, 0xFF}, {0, 0x81, 2}, {31, 0x8C, 16}}, {{8, 0x95, 250}}};
    Bytes b = amf(s);
    RecordExamined e = examine_with(format_of(Kind::dsmi_amf), b.data);
    ASSERT_TRUE(e.time && e.time->available());
    // Order 0: 8 rows at 125 BPM, 24 at 250, speed 2; order 1: rows 16 to
    // 31 at 250 BPM.
    EXPECT_NEAR(e.time->seconds, 8 * 0.04 + 24 * 0.02 + 16 * 0.02, 1e-9);
    examine_every_prefix(b.data);
}

} // namespace
} // namespace sondrix::test
