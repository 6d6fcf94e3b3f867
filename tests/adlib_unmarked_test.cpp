// The AdLib songs that carry no mark of their own or are coded whole:
// Twin TrackPlayer's DMO (a check word, then a mark once decoded), Ken
// Silverman's KSM and IMPlay's IMS (sizes and ranges that must agree).
#include "formats/twin_team_coding.h"
#include "tests/handler_fixtures.h"
#include "tests/song_fixtures.h"
#include "tools/adlib_images.h"

namespace sondrix::test {
namespace {

using namespace adlib_images;

const std::vector<std::string> dmo_instruments = {"Reset OPL2", "TomDrum", "Synthe 6"};

Bytes dmo(uint16_t rounds = 177) {
    return twin_team_coded(twin_team_module("La boite", dmo_instruments, {0, 0, 0}), rounds);
}

const std::vector<KsmNote> ksm_notes = {{960, 0, 29}, {961, 0, 24}, {1000, 1, 62}};

Bytes ims_song() {
    const std::vector<uint8_t> events = {0, 0x90, 60, 100, 240, 0x80, 60, 0, 0, 0xFC};
    return ims("Arirang -DeuX", events, 240, {"arirang", "m-guit1", "bdrum-ok"});
}

TEST(AdlibUnmarked, NamesAndCounts) {
    const AdlibShown cases[] = {
        {"DMO", dmo(), Kind::twin_trackplayer, "La boite", "3 Patterns", "  1  Reset OPL2",
         "  2  TomDrum"},
        // The most rounds looked for, and a module whose first block
        // reaches past the 2 KiB every test sees.
        {"DMO of 4,096 rounds", dmo(4095), Kind::twin_trackplayer, "La boite", "3 Patterns",
         "  1  Reset OPL2", "  2  TomDrum"},
        {"DMO of 40 instruments",
         twin_team_coded(twin_team_module("Many", std::vector<std::string>(40, "Organ"), {0})),
         Kind::twin_trackplayer, "Many", "1 Patterns", "  1  Organ", "  2  Organ"},
        {"KSM", ksm(ksm_notes), Kind::ken_silverman_music, "", "0 Patterns", "", ""},
        {"IMS", ims_song(), Kind::implay_song, "Arirang -DeuX", "0 Patterns", "  1  arirang",
         "  2  m-guit1"},
    };
    for (const AdlibShown& c : cases)
        EXPECT_TRUE(expect_adlib_shown(c, c.kind == Kind::twin_trackplayer)->message.empty())
            << c.what;
}

// The coder's own round trip: what the example coder codes decodes to the
// module, and the two end bytes are cleared as the player clears them.
TEST(AdlibUnmarked, TwinTeamCodingRoundTrip) {
    Bytes module = twin_team_module("Round trip", dmo_instruments, {0});
    module.add_zeros(0x2000); // two blocks
    Bytes coded = twin_team_coded(module);
    ASSERT_TRUE(twin_team::decrypt(coded.data, true));
    EXPECT_EQ(twin_team::unpack(coded.data, 1 << 20), module.data);
    EXPECT_EQ(twin_team::unpack(coded.data, 100),
              std::vector<uint8_t>(module.data.begin(), module.data.begin() + 100));
    Bytes wrong = twin_team_coded(module);
    wrong.data[10] ^= 1;
    EXPECT_FALSE(twin_team::decrypt(wrong.data, true));
}

// The key's sum in lanes and without a 64-bit product is the player's own,
// one generator step at a time, at the states where the shortcut turns.
TEST(AdlibUnmarked, TwinTeamKeySumIsThePlayers) {
    for (uint32_t state : {0u, 1u, 0xFFFFu, 0x10000u, 0x10001u, 0x12341234u, 0x12341233u,
                           0x12341235u, 0xFFFF0000u, 0xFFFFFFFFu})
        EXPECT_EQ(twin_team::scaled_to_word(state),
                  twin_team::Generator::scaled(state, twin_team::word_range))
            << state;
    for (uint32_t seed : {0u, 0x27491223u, 0xFFFFFFFFu})
        for (uint32_t count : {0u, 1u, 7u, 8u, 9u, 178u, 4096u}) {
            twin_team::Generator one_by_one(seed);
            uint32_t sum = 0;
            for (uint32_t i = 0; i < count; ++i) sum += one_by_one.next(twin_team::word_range);
            EXPECT_EQ(twin_team::sum_of_words(seed, count), sum) << seed << " " << count;
        }
}

Bytes recoded(const Bytes& file, size_t at, uint8_t flip) {
    Bytes b = file;
    b.data[at] ^= flip;
    return b;
}

// A coded file whose decoded byte at `at` is value.
Bytes with_plain_byte(const Bytes& coded, size_t at, uint8_t value) {
    Bytes plain = coded;
    EXPECT_TRUE(twin_team::decrypt(plain.data, true));
    return recoded(coded, at, static_cast<uint8_t>(plain.data[at] ^ value));
}

// In a file of one block: its unpacked length, then its first code.
constexpr size_t claimed_length_at = twin_team::block_lengths_at + 2;
constexpr size_t first_code_at = claimed_length_at + 2;

TEST(AdlibUnmarked, FilesThatDoNotHoldTogetherAreNotTaken) {
    Bytes module = twin_team_module("La boite", dmo_instruments, {0});
    Bytes other_mark = module;
    other_mark.text(0, "TwinTeam Module Fil3");
    Bytes too_many = module;
    too_many.u16le(54, 100);
    // The first code of the block: a copy from before the block's start.
    Bytes far_copy = with_plain_byte(twin_team_coded(module), first_code_at, 0x40);
    Bytes dmo_cut = dmo();
    dmo_cut.data.resize(40);
    Bytes ksm_short = ksm(ksm_notes);
    ksm_short.data.pop_back();
    Bytes ksm_late = ksm({{961, 0, 29}, {960, 0, 24}});
    Bytes ksm_pitch = ksm({{960, 0, 63}});
    Bytes ksm_volume = ksm(ksm_notes);
    ksm_volume.u8(64 + 3, 64);
    Bytes ims_version = ims_song();
    ims_version.u8(1, 1);
    Bytes ims_tail = ims_song();
    ims_tail.add_u8(0);
    Bytes ims_mark = ims_song();
    ims_mark.u8(70 + 10, 0x76);
    Bytes ims_bend = ims_song();
    ims_bend.u8(59, 13);
    struct Case {
        const char* what;
        Bytes file;
    } cases[] = {
        {"DMO with a wrong check word", recoded(dmo(), 10, 0x01)},
        {"DMO asking for more rounds than are looked for", dmo(4096)},
        {"DMO with a wrong seed", recoded(dmo(), 0, 0x80)},
        {"DMO with another mark", twin_team_coded(other_mark)},
        {"DMO of 100 instruments", twin_team_coded(too_many)},
        {"DMO whose first code copies from before the block", far_copy},
        {"DMO cut in its first block", dmo_cut},
        {"KSM a byte short", ksm_short},
        {"KSM of notes out of order", ksm_late},
        {"KSM of a pitch past the table", ksm_pitch},
        {"KSM of quantization 0", ksm(ksm_notes, 0)},
        {"KSM of quantization 241", ksm(ksm_notes, 241)},
        {"KSM of a volume past 63", ksm_volume},
        {"IMS of version 1.1", ims_version},
        {"IMS with a byte after the timbres", ims_tail},
        {"IMS without the timbre mark", ims_mark},
        {"IMS of a pitch bend range of 13", ims_bend},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto e = examine_bytes(c.file.data);
        EXPECT_FALSE(e->kind == Kind::twin_trackplayer || e->kind == Kind::ken_silverman_music ||
                     e->kind == Kind::implay_song);
    }
}

// A DMO whose block says it unpacks to more than it does: the names are
// read as far as the blocks unpack.
TEST(AdlibUnmarked, DmoBlocksThatLieAreReadAsFarAsTheyUnpack) {
    Bytes module = twin_team_module("Liar", dmo_instruments, {0});
    // The block claims an unpacked length of one byte more than its codes give.
    Bytes liar = with_plain_byte(twin_team_coded(module), claimed_length_at,
                                 static_cast<uint8_t>(module.size() + 1));
    auto e = examine_bytes(liar.data);
    EXPECT_EQ(e->kind, Kind::twin_trackplayer);
    examine_prefixes(liar.data, "lying DMO");
}

std::vector<uint8_t> ims_events(const std::vector<uint8_t>& events) {
    return ims("Timed", events, 240, {"piano1"}).data;
}

// DMO: Scream Tracker 3's timing. IMS at 120 beats a minute of 240 ticks:
// a timer of 480 Hz.
TEST(AdlibUnmarked, PlayingTime) {
    std::vector<uint8_t> overflows(30, 0xF8); // 7,200 ticks, past the 10 seconds
    std::vector<uint8_t> held = {0, 0x90, 60, 100};
    held.insert(held.end(), overflows.begin(), overflows.end());
    held.insert(held.end(), {0, 0x80, 60, 0, 0, 0xFC});
    // Channel 0's command A03 (speed 3) on row 0, then 64 row ends.
    std::vector<uint8_t> speed_3(64);
    speed_3.insert(speed_3.begin(), {0x80, 1, 3});
    Bytes ksm_rounded = ksm({{960, 0, 29}, {1021, 0, 24}, {1030, 1, 30}});
    ksm_rounded.u8(16 + 1, 240); // track 1 unrounded
    const std::vector<TimedCase> cases = {
        {"IMS, a note of 240 ticks", ims_events({0, 0x90, 60, 100, 240, 0x80, 60, 0, 0, 0xFC}),
         0.5},
        {"IMS, running status and the data's end",
         ims_events({0, 0x90, 60, 100, 120, 60, 0, 120, 62, 100}), 0.5},
        {"IMS, tempo twice the basic one",
         ims_events({0, 0xF0, 0x7F, 0x00, 2, 0, 0xF7, 240, 0x90, 60, 100, 0, 0xFC}), 0.25},
        {"IMS, a tempo of 1.5 times in 128ths",
         ims_events({0, 0xF0, 0x7F, 0x00, 1, 64, 0xF7, 180, 0x90, 60, 100, 0, 0xFC}), 0.25},
        {"IMS, another system message skipped",
         ims_events({0, 0xF0, 0x43, 0x12, 0xF7, 240, 0x90, 60, 100, 0, 0xFC}), 0.5},
        {"IMS, a delay held to 10 seconds", ims_events(held), 10},
        {"DMO, two orders at speed 6 and 125 BPM", dmo().data, 3 * 64 * 6 / 50.0},
        {"DMO, A03",
         twin_team_coded(twin_team_module("Fast", dmo_instruments, {0, 0}, speed_3)).data,
         2 * 64 * 3 / 50.0},
        {"KSM, notes rounded to 40 ticks", ksm(ksm_notes).data, 40 / 240.0},
        {"KSM, an earlier note rounded past the last", ksm_rounded.data, 80 / 240.0},
        {"KSM, one note", ksm({{960, 0, 29}}).data, 0},
    };
    expect_times(cases);
    for (const TimedCase& c : cases) examine_prefixes(c.file, c.rule);
}

} // namespace
} // namespace sondrix::test
