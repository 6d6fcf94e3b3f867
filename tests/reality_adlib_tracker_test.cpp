/*
 * Writes small songs in two file layouts, 1.0 and 2.1, from one description, and checks the names,
 * facts and playing time read back. A test fills a RadSong, rad() lays out header, instruments,
 * orders and patterns in file order, and rad_pattern() packs the notes of each pattern. Most tests
 * run the same song through both layouts, so an expectation that differs between them marks
 * something that only one layout stores.
 */
#include "formats/playing_time.h"
#include "tests/handler_fixtures.h"
#include "tests/song_fixtures.h"

namespace sondrix::test {
namespace {

// One note of a line: its channel and effect; the note itself is left out.
struct RadNote {
    uint8_t line;
    uint8_t channel;
    uint8_t effect;
    uint8_t param;
};

// The defaults make a playable song of one order and one pattern without notes. In version 1 the
// bpm is dropped and only the number of instruments counts, as their names are not written.
struct RadSong {
    bool version_2 = true;
    uint8_t speed = 6;
    std::optional<uint16_t> bpm = std::nullopt;
    bool slow_timer = false;
    std::vector<std::string> instruments = {"Organ", "Bass"};
    std::vector<uint8_t> orders = {0};
    std::vector<std::vector<RadNote>> patterns = {{}};
};

// A pattern's lines in order, each with its notes; a line of no note still
// holds one empty note, as the tracker stores a line it keeps.
std::vector<uint8_t> rad_pattern(const std::vector<RadNote>& notes, bool version_2) {
    Bytes b;
    std::vector<uint8_t> lines;
    for (const RadNote& n : notes)
        if (std::find(lines.begin(), lines.end(), n.line) == lines.end()) lines.push_back(n.line);
    std::sort(lines.begin(), lines.end());
    if (lines.empty()) lines.push_back(0);
    for (size_t l = 0; l < lines.size(); ++l) {
        b.add_u8(static_cast<uint8_t>(lines[l] | (l + 1 == lines.size() ? 0x80 : 0)));
        std::vector<RadNote> on;
        for (const RadNote& n : notes)
            if (n.line == lines[l]) on.push_back(n);
        if (on.empty()) on.push_back({lines[l], 0, 0, 0});
        for (size_t i = 0; i < on.size(); ++i) {
            uint8_t last = i + 1 == on.size() ? 0x80 : 0;
            if (version_2) {
                // Bit 0x10 tells whether effect and parameter follow. Effect 0xF with 3 on channel
                // 2, as the last note of its line, gives 0x92 0x0F 0x03.
                b.add_u8(static_cast<uint8_t>(last | on[i].channel | (on[i].effect ? 0x10 : 0)));
                if (on[i].effect) b.add_u8(on[i].effect).add_u8(on[i].param);
            } else {
                // Version 1 has no such bit: the effect byte is there even when zero, and the
                // parameter follows only a non-zero effect. The same note gives 0x82 0x31 0x0F
                // 0x03.
                b.add_u8(static_cast<uint8_t>(last | on[i].channel))
                    .add_u8(0x31)
                    .add_u8(on[i].effect);
                if (on[i].effect) b.add_u8(on[i].param);
            }
        }
    }
    return b.data;
}

Bytes rad(const RadSong& s) {
    Bytes b;
    b.text(0, "RAD by REALiTY!!").add_u8(s.version_2 ? 0x21 : 0x10);
    // The speed shares this byte with the flags, so it must stay below 0x20. Speed 6 with a BPM in
    // version 2 gives 0x26, and the 16-bit BPM comes right after.
    uint8_t flags = static_cast<uint8_t>(s.speed | (s.slow_timer ? 0x40 : 0));
    if (s.version_2 && s.bpm) flags |= 0x20;
    if (!s.version_2) flags |= 0x80;
    b.add_u8(flags);
    if (s.version_2 && s.bpm) b.add_u16le(*s.bpm);
    b.add("a tune").add_u8(0);
    for (size_t i = 0; i < s.instruments.size(); ++i) {
        b.add_u8(static_cast<uint8_t>(i + 1));
        // Only version 2 has room for a name, which is why the first test expects a bare number
        // for version 1.
        if (s.version_2)
            b.add_u8(static_cast<uint8_t>(s.instruments[i].size()))
                .add(s.instruments[i])
                .add_u8(0)
                .add_zeros(23);
        else
            b.add_zeros(11);
    }
    // Instrument number 0 ends the list, hence the numbering from 1 above. The order count is a
    // single byte.
    b.add_u8(0).add_u8(static_cast<uint8_t>(s.orders.size())).add(s.orders);
    if (s.version_2) {
        for (size_t n = 0; n < s.patterns.size(); ++n) {
            std::vector<uint8_t> data = rad_pattern(s.patterns[n], true);
            b.add_u8(static_cast<uint8_t>(n))
                .add_u16le(static_cast<uint16_t>(data.size()))
                .add(data);
        }
        return b.add_u8(0xFF).add_u8(0xFF);
    }
    // Version 1 finds its patterns through 32 offsets of 16 bits, counted from the start of the
    // file. Each is filled in just before its pattern is appended, when the size of the buffer is
    // the offset; unused entries stay 0.
    size_t table = b.size();
    b.add_zeros(64);
    for (size_t n = 0; n < s.patterns.size(); ++n) {
        b.u16le(table + 2 * n, static_cast<uint16_t>(b.size()));
        b.add(rad_pattern(s.patterns[n], false));
    }
    return b;
}

TEST(RealityAdlibTracker, InstrumentsOrdersAndChannels) {
    for (bool version_2 : {false, true}) {
        SCOPED_TRACE(version_2 ? "2.1" : "1.0");
        RadSong s;
        s.version_2 = version_2;
        s.orders = {0, 1, 0};
        s.patterns = {{}, {}};
        Bytes b = rad(s);
        auto e = examine_bytes(b.data);
        expect_sane_record(*e, Kind::reality_adlib_tracker);
        EXPECT_EQ(e->info.current_descriptor.channel_count, 9);
        // The length counts order entries, not stored patterns: three orders play two patterns
        // here.
        EXPECT_STREQ(e->info.song_length_text, "3 Patterns");
        EXPECT_EQ(e->info.names.name_count(), 2);
        EXPECT_EQ(left_cell(*e, 0), version_2 ? "  1  Organ" : "  1  ");
        examine_prefixes(b.data, version_2 ? "2.1" : "1.0");
    }
}

// Lines of `speed` calls, 50 calls a second unless a BPM (calls = BPM *
// 2 / 5) or the slow timer (18.2) says otherwise; F sets the speed, D jumps
// to a line of the next order, an order entry of 0x80 + n plays entry n;
// the song ends when an entry comes again.
TEST(RealityAdlibTracker, PlayingTime) {
    struct Case {
        const char* what;
        RadSong song;
        double seconds;
    } cases[] = {
        {"one pattern of 64 lines", {}, 64 * 6 / 50.0},
        {"BPM 150", {.bpm = 150}, 64 * 6 / 60.0},
        {"the slow timer", {.slow_timer = true}, 64 * 6 / 18.2},
        {"speed 3 on line 0", {.patterns = {{{0, 2, 0xF, 3}}}}, 64 * 3 / 50.0},
        {"D32 on line 0, then line 32 of the next order",
         {.orders = {0, 1}, .patterns = {{{0, 0, 0xD, 32}}, {}}},
         (1 + 32) * 6 / 50.0},
        {"a jump entry back to entry 0",
         {.orders = {0, 1, 0x80}, .patterns = {{}, {}}},
         2 * 64 * 6 / 50.0},
        {"a jump entry to entry 2, which goes on to entry 3",
         {.orders = {0, 0x82, 1, 1}, .patterns = {{}, {}}},
         3 * 64 * 6 / 50.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (bool version_2 : {false, true}) {
            RadSong s = c.song;
            s.version_2 = version_2;
            // rad() writes no BPM for version 1, so the song would last 7.68 seconds instead of
            // 6.4.
            if (!version_2 && s.bpm) continue;
            PlayingTime t = time_of(rad(s).data);
            ASSERT_TRUE(t.available());
            EXPECT_NEAR(t.seconds, c.seconds, 1e-6);
            EXPECT_TRUE(t.loops);
        }
    }
}

TEST(RealityAdlibTracker, Facts) {
    for (bool version_2 : {false, true}) {
        RadSong s;
        s.version_2 = version_2;
        s.speed = 4;
        if (version_2) s.bpm = 150;
        ModuleFacts f = facts_of(rad(s).data);
        EXPECT_EQ(f.format_version, version_2 ? "2.1" : "1.0");
        EXPECT_EQ(f.tracker, version_2 ? "Reality AdLib Tracker 2.1" : "Reality AdLib Tracker 1.0");
        EXPECT_EQ(f.initial_speed, 4);
        // Without a BPM the tempo is reported as 125, which by the rule above is the usual 50
        // calls a second.
        EXPECT_EQ(f.initial_tempo, version_2 ? 150 : 125);
        EXPECT_EQ(f.instruments_used, 2);
        EXPECT_EQ(f.orders, 1);
    }
}

TEST(RealityAdlibTracker, OtherVersionsAreNotTaken) {
    Bytes b = rad({});
    // Byte 16 is the version, right behind the 16 characters of the signature; 0x20 is neither
    // 0x10 nor 0x21, so no kind may be found.
    b.u8(16, 0x20);
    EXPECT_EQ(examine_bytes(b.data)->kind, std::nullopt);
}

} // namespace
} // namespace sondrix::test
