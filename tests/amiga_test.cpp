// The Amiga group: the tags of the Protracker family beyond the first ones
// and the formats of their own, on files built here.
#include <gtest/gtest.h>

#include <cmath>

#include "tests/handler_fixtures.h"
#include "tests/song_fixtures.h"

namespace sondrix::test {
namespace {

constexpr double row_seconds = 6 * 2.5 / 125; // a row at the default speed and tempo

// A 31-sample module of one order under `tag`; `pattern_data` at the
// offset it is given, so a test can place cells where a tag says the
// patterns are.
std::vector<uint8_t> tagged_module(const std::string& tag, uint8_t order = 0) {
    Bytes b(1084);
    b.text(0, "tagged song").text(20, "lead").u8(950, 1).u8(951, 127).u8(952, order);
    b.text(1080, tag);
    return b.data;
}

void expect_every_prefix_examines(const std::vector<uint8_t>& bytes) {
    for (size_t n : prefix_lengths(bytes.size())) {
        std::vector<uint8_t> prefix(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(n));
        SCOPED_TRACE(n);
        expect_record_within_bounds(*examine_bytes(prefix));
        time_of(prefix);
    }
}

struct TagCase {
    const char* tag;
    const char* type_name; // nullptr: no kind
    int channels;
};

TEST(AmigaTags, NameTheTrackerAndItsChannels) {
    const TagCase cases[] = {
        // Read as they always were.
        {"M.K.", "Protracker/Noisetracker", 4},
        {"M&K!", "Protracker/Noisetracker", 4},
        {"6CHN", "Fasttracker/Taketracker", 6},
        {"FLT8", "Startrekker", 4},
        {"CD81", "Octalyser (Atari)", 8},
        // His Master's Noise, Noisetracker, ProTracker 3.6, single releases.
        {"FEST", "Protracker/Noisetracker", 4},
        {"N.T.", "Protracker/Noisetracker", 4},
        {"PATT", "Protracker/Noisetracker", 4},
        {"NSMS", "Protracker/Noisetracker", 4},
        {"LARD", "Protracker/Noisetracker", 4},
        {"CD61", "Octalyser (Atari)", 6},
        {"OCTA", "Octalyser (Atari)", 8},
        {"EXO4", "Startrekker", 4},
        {"EXO8", "Startrekker", 4},
        {"TDZ1", "Fasttracker/Taketracker", 1},
        {"TDZ3", "Fasttracker/Taketracker", 3},
        {"10CN", "Fasttracker/Taketracker", 10},
        {"WARD", "Fasttracker/Taketracker", 8},
        {"FA04", "Digital Tracker MOD", 4},
        {"FA08", "Digital Tracker MOD", 8},
        // Near misses.
        {"FA09", nullptr, 0},
        {"FA03", nullptr, 0},
        {"TDZ0", nullptr, 0},
        {"EXO6", nullptr, 0},
        {"01CN", nullptr, 0},
    };
    for (const TagCase& c : cases) {
        SCOPED_TRACE(c.tag);
        auto e = examine_bytes(tagged_module(c.tag));
        if (c.type_name == nullptr) {
            EXPECT_FALSE(e->kind.has_value());
            continue;
        }
        ASSERT_TRUE(e->kind.has_value());
        EXPECT_STREQ(e->info.current_descriptor.type_name, c.type_name);
        EXPECT_EQ(e->info.current_descriptor.channel_count, c.channels);
        EXPECT_STREQ(e->info.song_name, "tagged song");
        EXPECT_EQ(e->info.current_descriptor.song_length, 1);
        ASSERT_FALSE(e->info.names.samples.empty());
        EXPECT_EQ(e->info.names.samples[0].text, "lead");
    }
}

TEST(AmigaTags, LaterTagsAfterTheSignaturesBeforeTheLooseTests) {
    // The later tags yield to every signature: a song name may spell one,
    // and another format's chunk may stand at offset 1080.
    for (const char* tag : {"FA08", "FEST", "TDZ2", "CD61"}) {
        Bytes b(tagged_module(tag));
        b.text(0, "Extended Module: ");
        EXPECT_EQ(examine_bytes(b.data)->kind, Kind::fasttracker_2) << tag;
    }
    // The first ones do not: their files always won.
    Bytes m_k(tagged_module("M.K."));
    m_k.text(0, "Extended Module: ");
    EXPECT_EQ(examine_bytes(m_k.data)->kind, Kind::protracker);

    // Every tag is tried before the loose 15-sample rule, which took such
    // files for a Soundtracker's.
    for (const char* tag : {"CD61", "FEST", "FA08"}) {
        Bytes large(tagged_module(tag));
        large.reserve(1084 + 6 * 1024);
        EXPECT_NE(examine_bytes(large.data)->kind, Kind::soundtracker) << tag;
    }
}

TEST(AmigaTags, PatternsLieWhereTheTagSays) {
    // Digital Tracker keeps four bytes between its tag and the patterns:
    // a break in the last channel of its first row ends the pattern there;
    // read from offset 1084 it would fall a row later.
    Bytes dt(tagged_module("FA04"));
    dt.reserve(1088 + 1024).u8(1088 + 12 + 2, 0x0D);
    PlayingTime t = time_of(dt.data);
    ASSERT_TRUE(t.available());
    EXPECT_NEAR(t.seconds, row_seconds, 1e-6);

    // EXO8, as FLT8: each pattern two 4-channel halves, orders counted in
    // steps of two. Order 2 is the second pattern, whose second half holds
    // the break.
    Bytes exo(tagged_module("EXO8", 2));
    exo.reserve(1084 + 4096).u8(1084 + 3072 + 2, 0x0D);
    t = time_of(exo.data);
    ASSERT_TRUE(t.available());
    EXPECT_NEAR(t.seconds, row_seconds, 1e-6);
}

TEST(AmigaTags, EveryPrefixExamines) {
    for (const char* tag : {"FEST", "CD61", "TDZ2", "EXO8", "FA06"}) {
        SCOPED_TRACE(tag);
        Bytes b(tagged_module(tag));
        b.reserve(1084 + 2048).u8(1090, 0x0F).u8(1091, 3);
        expect_every_prefix_examines(b.data);
    }
}

} // namespace
} // namespace sondrix::test

namespace sondrix::test {
namespace {

std::vector<uint8_t> be16(uint16_t v) {
    return {uint8_t(v >> 8), uint8_t(v)};
}

// A DigiBooster Pro file: NAME, INFO, SONG (one song), INST, PATT.
struct DbmFile {
    std::string name = "dbm song";
    std::string song_name = "first song";
    uint16_t channels = 6;
    std::vector<uint16_t> orders = {0};
    // Instrument names and the sample each names.
    std::vector<std::pair<std::string, uint16_t>> instruments = {{"bass", 1}, {"lost", 9}};
    uint16_t samples = 2;
    // Packed patterns: rows and data.
    std::vector<std::pair<uint16_t, std::vector<uint8_t>>> patterns = {{4, {0, 0, 0, 0}}};

    std::vector<uint8_t> bytes() const {
        ChunkFile f(std::string("DBM0\x02\x20\0\0", 8), 8, true);
        Bytes title(44);
        title.text(0, name);
        f.chunk("NAME", title.data);
        std::vector<uint8_t> info;
        for (uint16_t v : {uint16_t(instruments.size()), samples, uint16_t(1),
                           uint16_t(patterns.size()), channels})
            for (uint8_t b : be16(v)) info.push_back(b);
        f.chunk("INFO", info);
        Bytes song(44);
        song.text(0, song_name).add(be16(uint16_t(orders.size())));
        for (uint16_t o : orders) song.add(be16(o));
        f.chunk("SONG", song.data);
        Bytes inst;
        for (size_t i = 0; i < instruments.size(); ++i)
            inst.text(50 * i, instruments[i].first)
                .u16be(50 * i + 30, instruments[i].second)
                .reserve(50 * (i + 1));
        f.chunk("INST", inst.data);
        Bytes patt;
        for (const auto& [rows, data] : patterns) {
            patt.add(be16(rows)).add_u32be(uint32_t(data.size()));
            patt.add(data);
        }
        f.chunk("PATT", patt.data);
        return f.file();
    }
};

TEST(DigiboosterPro, HeaderNamesAndInstruments) {
    DbmFile dbm;
    auto e = examine_bytes(dbm.bytes(), "song.dbm");
    ASSERT_EQ(e->kind, Kind::digibooster_pro);
    EXPECT_STREQ(e->info.current_descriptor.type_name, "DigiBooster Pro");
    EXPECT_STREQ(e->info.song_name, "dbm song");
    EXPECT_EQ(e->info.current_descriptor.channel_count, 6);
    EXPECT_EQ(e->info.current_descriptor.song_length, 1);
    ASSERT_EQ(e->info.names.samples.size(), 2u);
    EXPECT_EQ(e->info.names.samples[0].text, "bass");
    // Its sample is past the file's two: no instrument.
    EXPECT_EQ(e->info.names.samples[1].text, "");

    dbm.name = "";
    EXPECT_STREQ(examine_bytes(dbm.bytes())->info.song_name, "first song");

    Bytes newer(dbm.bytes());
    newer.u8(4, 4); // a version past DigiBooster 3
    EXPECT_FALSE(examine_bytes(newer.data)->kind.has_value());
}

TEST(DigiboosterPro, TimingEffectsInEitherColumn) {
    // Packed cells: channel, flags, then effect 2 / param 2 / effect 1 /
    // param 1 as the flags say; a zero byte ends the row.
    const uint8_t both = 0x04 | 0x08 | 0x10 | 0x20;
    struct Case {
        const char* what;
        std::vector<uint8_t> row_0;
        double seconds;
    };
    const Case cases[] = {
        {"speed in the second column", {1, 0x0C, 0x0F, 3, 0}, 4 * 3 * 2.5 / 125},
        {"tempo in the first column", {2, 0x30, 0x0F, 250, 0}, 4 * 6 * 2.5 / 250},
        {"F00 does nothing", {1, both, 0x0F, 0, 0x0F, 0, 0}, 4 * row_seconds},
        {"break to the next order", {1, 0x30, 0x0D, 0, 0}, 1 * row_seconds},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        DbmFile dbm;
        std::vector<uint8_t> data = c.row_0;
        data.insert(data.end(), {0, 0, 0});
        dbm.patterns = {{4, data}};
        PlayingTime t = time_of(dbm.bytes());
        ASSERT_TRUE(t.available());
        EXPECT_NEAR(t.seconds, c.seconds, 1e-6);
    }

    // An order naming a pattern the file lacks plays nothing.
    DbmFile missing;
    missing.orders = {0, 7};
    EXPECT_NEAR(time_of(missing.bytes()).seconds, 4 * row_seconds, 1e-6);
}

TEST(DigiboosterPro, EveryPrefixExamines) {
    DbmFile dbm;
    dbm.patterns = {{4, {1, 0x3C, 0x0F, 3, 0x0D, 0, 0, 0, 0}}};
    expect_every_prefix_examines(dbm.bytes());
}

} // namespace
} // namespace sondrix::test

namespace sondrix::test {
namespace {

// A DIGI Booster module of one order and one pattern, plain or packed.
std::vector<uint8_t> digi_module(uint8_t channels, const std::vector<uint8_t>& pattern,
                                 bool packed) {
    Bytes b;
    b.add(std::string_view("DIGI Booster module\0V1.6", 24));
    b.u8(24, 0x16).u8(25, channels).u8(26, packed ? 1 : 0);
    b.u8(46, 0).u8(47, 0).u8(48, 0).reserve(610);
    b.text(610, "digi song").text(642, "first sample").reserve(1572);
    if (packed) b.add_u16be(uint16_t(pattern.size()));
    return b.add(pattern).data;
}

TEST(DigiBooster, HeaderAndNames) {
    auto e = examine_bytes(digi_module(6, std::vector<uint8_t>(6 * 256), false), "a.digi");
    ASSERT_EQ(e->kind, Kind::digi_booster);
    EXPECT_STREQ(e->info.current_descriptor.type_name, "DIGI Booster");
    EXPECT_STREQ(e->info.song_name, "digi song");
    EXPECT_EQ(e->info.current_descriptor.channel_count, 6);
    EXPECT_EQ(e->info.current_descriptor.song_length, 1);
    ASSERT_EQ(e->info.names.samples.size(), 31u);
    EXPECT_EQ(e->info.names.samples[0].text, "first sample");

    Bytes nine(digi_module(6, {}, false));
    nine.u8(25, 9); // more channels than the tracker has
    EXPECT_FALSE(examine_bytes(nine.data)->kind.has_value());
}

TEST(DigiBooster, PlainPatternsByChannelPackedOnesByRow) {
    const double speed_3 = 64 * 3 * 2.5 / 125;
    // Plain: each channel's 64 cells together; F03 in the second channel's
    // first row.
    Bytes plain(2 * 256);
    plain.u8(256 + 2, 0x0F).u8(256 + 3, 3);
    EXPECT_NEAR(time_of(digi_module(2, plain.data, false)).seconds, speed_3, 1e-6);

    // Packed: a mask byte per row, the highest bit the first channel.
    Bytes packed(64);
    packed.u8(0, 0x40).u8(1, 0x80).add(std::vector<uint8_t>{0, 0, 0x0F, 3, 0, 0, 0x0D, 0});
    EXPECT_NEAR(time_of(digi_module(2, packed.data, true)).seconds, 2 * 3 * 2.5 / 125, 1e-6);
}

TEST(DigiBooster, EveryPrefixExamines) {
    Bytes packed(64);
    packed.u8(0, 0xC0).add(std::vector<uint8_t>{0, 0, 0x0F, 3, 0, 0, 0x0D, 0});
    expect_every_prefix_examines(digi_module(2, packed.data, true));
}

} // namespace
} // namespace sondrix::test

namespace sondrix::test {
namespace {

// A SoundFX song of one pattern: 15 samples and "SONG", or 31 and "SO31".
std::vector<uint8_t> soundfx_song(bool version_2, uint16_t timer, uint8_t length = 1,
                                  uint8_t restart = 0) {
    const size_t samples = version_2 ? 31 : 15;
    const size_t mark = samples * 4, records = mark + 20, orders = records + samples * 30;
    const size_t patterns = orders + 130 + (version_2 ? 4 : 0);
    Bytes b;
    b.u32be(0, 2048).text(mark, version_2 ? "SO31" : "SONG").u16be(mark + 4, timer);
    b.text(records, "bass drum").text(records + 30 * (samples - 1), "last one");
    b.u8(orders, length).u8(orders + 1, restart);
    return b.reserve(patterns + 1024).data;
}

TEST(SoundFx, BothVersionsAndTheirNames) {
    for (bool version_2 : {false, true}) {
        SCOPED_TRACE(version_2 ? "2.0" : "1.x");
        auto e = examine_bytes(soundfx_song(version_2, 14565), "song.sfx");
        ASSERT_EQ(e->kind, Kind::soundfx);
        EXPECT_EQ(e->info.current_descriptor.channel_count, 4);
        EXPECT_EQ(e->info.current_descriptor.song_length, 1);
        const auto& names = e->info.names.samples;
        ASSERT_EQ(names.size(), version_2 ? 31u : 15u);
        EXPECT_EQ(names.front().text, "bass drum");
        EXPECT_EQ(names.back().text, "last one");
    }
    // Timer values below 178 and sample lengths past 128 KiB are no SoundFX.
    EXPECT_FALSE(examine_bytes(soundfx_song(false, 177))->kind.has_value());
    Bytes long_sample(soundfx_song(false, 14565));
    long_sample.u32be(4, 131073);
    EXPECT_FALSE(examine_bytes(long_sample.data)->kind.has_value());
}

TEST(SoundFx, TheTimerSetsTheTempoAndFfFcBreaks) {
    // 14565 is 122 BPM; half that value plays twice as fast.
    EXPECT_NEAR(time_of(soundfx_song(false, 14565)).seconds, 64 * 6 * 2.5 / 122, 1e-6);
    EXPECT_NEAR(time_of(soundfx_song(true, 14565 / 2)).seconds, 64 * 6 * 2.5 / 244, 1e-3);

    Bytes broken(soundfx_song(false, 14565, 2));
    const size_t patterns = 60 + 20 + 15 * 30 + 130;
    broken.u8(patterns + 16 * 3, 0xFF).u8(patterns + 16 * 3 + 1, 0xFC);
    // Both orders play pattern 0, which now ends after its fourth row.
    EXPECT_NEAR(time_of(broken.data).seconds, (4 + 4) * 6 * 2.5 / 122, 1e-6);

    // A restart order inside the song loops back to it.
    PlayingTime looped = time_of(soundfx_song(false, 14565, 2, 1));
    EXPECT_TRUE(looped.loops);
}

TEST(SoundFx, EveryPrefixExamines) {
    Bytes b(soundfx_song(true, 14565, 2, 1));
    expect_every_prefix_examines(b.data);
}

} // namespace
} // namespace sondrix::test

namespace sondrix::test {
namespace {

// MED2: 31 names of 40 bytes after an unused one, volumes, loops, then the
// block count, 100 orders, the length, the tempo and the plain blocks.
std::vector<uint8_t> med2_song(uint16_t tempo, uint8_t command = 0, uint8_t param = 0) {
    const size_t names = 44, blocks = names + 31 * 40 + 32 + 64 + 64;
    const size_t length = blocks + 2 + 100, first_block = length + 2 + 2 + 2 + 2 + 4 + 16;
    Bytes b;
    b.text(0, "MED\x02").text(names, "med2 lead").text(names + 30 * 40, "med2 last");
    b.u16be(blocks, 1).u16be(length, 1).u16be(length + 2, tempo);
    b.reserve(first_block + 4 + 1024);
    b.u8(first_block + 4 + 2, command).u8(first_block + 4 + 3, param);
    return b.data;
}

// MED3: 32 names each ending in a zero byte, three masked settings lists.
std::vector<uint8_t> med3_song() {
    Bytes b;
    b.text(0, "MED\x03").add(std::string_view("kick\0", 5));
    for (int i = 1; i < 31; ++i) b.add_u8(0);
    b.add(std::string_view("forty bytes of name with no end at all!!", 40));
    // Volumes for instruments 1 and 2, loop starts for 1, no loop lengths.
    b.add_u32be(0xC0000000).add_u8(64).add_u8(64).add_u32be(0x80000000).add_u16be(0);
    b.add_u32be(0).add_u16be(1).add_u16be(3);
    return b.reserve(b.size() + 64).data;
}

// MED4: the mask names instruments 2 and 4; two blocks of 3 and 6 channels.
std::vector<uint8_t> med4_song() {
    Bytes b;
    b.text(0, "MED\x04").add_u8(0x80).add_u8(0x50);
    b.add_u8(0x7F).add_pascal("snare"); // every setting left out
    b.add_u8(0x00)
        .add_pascal("bass")
        .add_u16be(0)
        .add_u16be(0)
        .add_u8(0)
        .add_u8(0)
        .add_u8(64)
        .add_u8(0);
    b.add_u16be(2).add_u16be(2).add_u8(0).add_u8(1);
    b.reserve(b.size() + 2 + 1 + 1 + 2 + 20 + 16 + 1);
    for (uint8_t channels : {uint8_t(3), uint8_t(6)})
        b.add_u8(4).add_u8(channels).add_u8(63).add_u16be(8).reserve(b.size() + 8);
    return b.data;
}

TEST(OldMed, NamesChannelsAndSongLength) {
    auto med2 = examine_bytes(med2_song(33), "old.med");
    ASSERT_EQ(med2->kind, Kind::old_med);
    EXPECT_EQ(med2->info.current_descriptor.channel_count, 4);
    EXPECT_EQ(med2->info.current_descriptor.song_length, 1);
    ASSERT_EQ(med2->info.names.samples.size(), 31u);
    EXPECT_EQ(med2->info.names.samples[0].text, "med2 lead");
    EXPECT_EQ(med2->info.names.samples[30].text, "med2 last");

    auto med3 = examine_bytes(med3_song());
    ASSERT_EQ(med3->kind, Kind::old_med);
    ASSERT_EQ(med3->info.names.samples.size(), 32u);
    EXPECT_EQ(med3->info.names.samples[0].text, "kick");
    EXPECT_EQ(med3->info.names.samples[31].text, "forty bytes of name with no end at all!!");
    EXPECT_EQ(med3->info.current_descriptor.song_length, 3);

    auto med4 = examine_bytes(med4_song());
    ASSERT_EQ(med4->kind, Kind::old_med);
    const auto& names = med4->info.names.samples;
    ASSERT_EQ(names.size(), 4u);
    EXPECT_EQ(names[0].text, "");
    EXPECT_EQ(names[1].text, "snare");
    EXPECT_EQ(names[3].text, "bass");
    EXPECT_EQ(med4->info.current_descriptor.song_length, 2);
    EXPECT_EQ(med4->info.current_descriptor.channel_count, 6);

    EXPECT_FALSE(examine_bytes(Bytes().text(0, "MED\x05").reserve(64).data)->kind.has_value());
}

TEST(OldMed, Med2TempoIsATimerRate) {
    // 33 is 125 BPM; F sets the rate, from the row it stands on.
    EXPECT_NEAR(time_of(med2_song(33)).seconds, 64 * 6 * 2.5 * 0.264 / 33, 1e-6);
    EXPECT_NEAR(time_of(med2_song(33, 0x0F, 66)).seconds, 64 * 6 * 2.5 * 0.264 / 66, 1e-6);
}

// One song of one 64-line block whose third line breaks (F00), at tempo
// 33: MED3's block with its flags and masks, or MED4's with its control
// bytes.
std::vector<uint8_t> packed_med_song(bool med4) {
    Bytes b;
    b.text(0, med4 ? "MED\x04" : "MED\x03");
    if (med4) {
        b.add_u8(0); // no instruments
    } else {
        b.reserve(4 + 32).add_u32be(0).add_u32be(0).add_u32be(0);
    }
    b.add_u16be(1).add_u16be(1).add_u8(0).add_u16be(33).add_u8(0).add_u8(0);
    if (med4)
        b.add_u16be(6).reserve(b.size() + 20 + 16 + 1);
    else
        b.reserve(b.size() + 2 + 4 + 16).add_u32be(0).add_u32be(0);
    const std::vector<uint8_t> lines = {0x8F, 0x00}; // channel 1: F00
    if (med4) {
        // Control: lines 0-31 without notes, their effects' mask stored;
        // lines 32-63 neither.
        b.add_u8(9).add_u8(4).add_u8(63).add_u16be(2).add_u8(0x45).add_u32be(0x20000000);
    } else {
        b.add_u8(4).add_u8(0x10 | 0x20 | 0x80).add_u16be(2).add_u32be(0x20000000);
    }
    return b.add(lines).data;
}

TEST(OldMed, PackedBlocksBreakAndKeepTheirTempo) {
    for (bool med4 : {false, true}) {
        SCOPED_TRACE(med4 ? "MED4" : "MED3");
        PlayingTime t = time_of(packed_med_song(med4));
        ASSERT_TRUE(t.available());
        EXPECT_NEAR(t.seconds, 3 * 6 * 2.5 * 0.264 / 33, 1e-6);
    }
}

TEST(OldMed, EveryPrefixExamines) {
    expect_every_prefix_examines(packed_med_song(false));
    expect_every_prefix_examines(packed_med_song(true));
    expect_every_prefix_examines(med2_song(33, 0x0F, 66));
    expect_every_prefix_examines(med3_song());
    expect_every_prefix_examines(med4_song());
}

} // namespace
} // namespace sondrix::test

namespace sondrix::test {
namespace {

// ProTracker 3.6: chunk lengths count their heads, the first one "MODL"
// too; PTDT holds a whole module.
std::vector<uint8_t> protracker_36_song(const std::string& name, uint16_t tempo, uint16_t flags,
                                        const std::vector<uint8_t>& module) {
    Bytes b;
    b.text(0, "FORM").text(8, "MODL");
    auto chunk = [&](const char* id, const std::vector<uint8_t>& data, uint32_t extra) {
        b.add(id).add_u32be(uint32_t(data.size() + 8 + extra)).add(data);
    };
    chunk("VERS", Bytes().text(4, "PT3.61").data, 4);
    Bytes info(64);
    info.text(0, name).u16be(40, tempo).u16be(42, flags);
    chunk("INFO", info.data, 0);
    Bytes comment(32 + 80);
    comment.text(0, "an author").text(32, "first line").text(72, "second line");
    chunk("CMNT", comment.data, 0);
    chunk("PTDT", module, 0);
    b.u32be(4, uint32_t(b.size() - 8));
    return b.data;
}

TEST(Protracker36, TheModuleInsideAndItsInfo) {
    Bytes module(tagged_module("PATT"));
    module.reserve(1084 + 1024);
    auto e = examine_bytes(protracker_36_song("iff song", 125, 0x100, module.data), "a.pt36");
    ASSERT_EQ(e->kind, Kind::protracker_36);
    EXPECT_STREQ(e->info.song_name, "iff song");
    EXPECT_EQ(e->info.current_descriptor.song_length, 1);
    ASSERT_FALSE(e->info.names.samples.empty());
    EXPECT_EQ(e->info.names.samples[0].text, "lead");
    ASSERT_EQ(e->message.size(), 2u);
    EXPECT_EQ(e->message[0].substr(0, 10), "first line");

    // Without a name in INFO the module's own shows.
    EXPECT_STREQ(examine_bytes(protracker_36_song("", 125, 0x100, module.data))->info.song_name,
                 "tagged song");

    // INFO's tempo counts where the CIA timer runs the song.
    EXPECT_NEAR(time_of(protracker_36_song("", 250, 0x100, module.data)).seconds,
                64 * 6 * 2.5 / 250, 1e-6);
    EXPECT_NEAR(time_of(protracker_36_song("", 250, 0, module.data)).seconds, 64 * row_seconds,
                1e-6);
}

TEST(Protracker36, EveryPrefixExamines) {
    Bytes module(tagged_module("PATT"));
    module.reserve(1084 + 1024).u8(1084 + 2, 0x0F).u8(1084 + 3, 3);
    expect_every_prefix_examines(protracker_36_song("iff song", 125, 0x100, module.data));
}

} // namespace
} // namespace sondrix::test

namespace sondrix::test {
namespace {

// SoundTracker 2.6: `length` patterns, pattern n made of tracks 4n to
// 4n+3, under the mark at 1464.
std::vector<uint8_t> st26_song(uint8_t length, const char* mark = "MTN") {
    Bytes b;
    b.text(0, "st26 song").text(20, "st sample").u8(950, length).u8(951, uint8_t(4 * length));
    for (uint8_t n = 0; n < length; ++n)
        for (uint8_t c = 0; c < 4; ++c) b.u8(952 + 4 * n + c, uint8_t(4 * n + c));
    b.text(1464, mark);
    return b.reserve(1468 + size_t(length) * 4 * 256).data;
}

void put_cell(Bytes& b, size_t track, uint16_t row, uint8_t effect, uint8_t param) {
    b.u8(1468 + track * 256 + row * 4 + 2, effect).u8(1468 + track * 256 + row * 4 + 3, param);
}

TEST(Soundtracker26, BothMarksAndTheTrackTable) {
    for (const char* mark : {"MTN", "IT10"}) {
        SCOPED_TRACE(mark);
        auto e = examine_bytes(st26_song(2, mark), "a.st26");
        ASSERT_EQ(e->kind, Kind::soundtracker_26);
        EXPECT_STREQ(e->info.song_name, "st26 song");
        EXPECT_EQ(e->info.current_descriptor.song_length, 2);
        EXPECT_EQ(e->info.names.samples[0].text, "st sample");
    }
    // A track number past the track count is no such file.
    Bytes bad(st26_song(2));
    bad.u8(952, 9);
    EXPECT_NE(examine_bytes(bad.data)->kind, Kind::soundtracker_26);
}

TEST(Soundtracker26, SpeedTheHighDigitSwingBothInTurn) {
    // Track 5 is pattern 1's second channel.
    Bytes high(st26_song(2));
    put_cell(high, 5, 0, 0x0F, 0x30);
    EXPECT_NEAR(time_of(high.data).seconds, 64 * row_seconds + 64 * 3 * 2.5 / 125, 1e-6);

    // F42 swings: 4, 2, 4, 2 ... ticks a row, on into the next pattern.
    Bytes swing(st26_song(2));
    put_cell(swing, 0, 0, 0x0F, 0x42);
    EXPECT_NEAR(time_of(swing.data).seconds, 64 * 3 * 2.5 / 125 * 2, 1e-6);

    // D breaks in the track's row, E does nothing to the time.
    Bytes broken(st26_song(1));
    put_cell(broken, 3, 1, 0x0D, 0);
    put_cell(broken, 2, 0, 0x0E, 0x62);
    EXPECT_NEAR(time_of(broken.data).seconds, 2 * row_seconds, 1e-6);
}

TEST(Soundtracker26, EveryPrefixExamines) {
    Bytes b(st26_song(1));
    put_cell(b, 0, 0, 0x0F, 0x42);
    expect_every_prefix_examines(b.data);
}

} // namespace
} // namespace sondrix::test
