// The ripped and packed Protracker forms: the smallest file of each is
// taken as its own kind, with four channels, its position count and its
// samples; a table that no longer holds is not taken; no prefix faults.
#include "tests/handler_fixtures.h"
#include "tools/packer_images.h"

namespace sondrix::test {
namespace {

namespace pi = packer_images;

// Paired by index with the list that pi::all_forms() returns: entry i here is the kind expected of
// form i there. A new form must go in at the same place in both lists. The test checks only that
// the lengths agree, so two swapped entries show up as wrong kinds, not as a wrong order.
const std::vector<Kind> form_kinds = {
    Kind::the_player_4,       Kind::the_player_50,
    Kind::the_player_60,      Kind::the_player_61,
    Kind::pha_packer,         Kind::digital_illusions,
    Kind::promizer_10c,       Kind::promizer_18a,
    Kind::startrekker_packer, Kind::propacker_10,
    Kind::propacker_21,       Kind::propacker_30,
    Kind::tracker_packer_1,   Kind::tracker_packer_2,
    Kind::tracker_packer_3,   Kind::hornet_packer,
    Kind::wanton_packer,      Kind::prorunner_1,
    Kind::unic_tracker,       Kind::unic_tracker_2,
    Kind::chiptracker,        Kind::eureka_packer,
    Kind::ac1d_packer,        Kind::kefrens_sound_machine,
    Kind::fc_m_packer,        Kind::novotrade_packer,
    Kind::fuzzac_packer,      Kind::skyt_packer,
    Kind::slamtilt,           Kind::prorunner_2,
    Kind::module_protector,   Kind::module_protector_unmarked,
    Kind::heatseeker,         Kind::the_dark_demon,
    Kind::xann_packer,        Kind::zen_packer,
    Kind::titanics_player,    Kind::game_music_creator,
    Kind::noisepacker_1,      Kind::noisepacker_2,
    Kind::noisepacker_3,      Kind::promizer_01,
    Kind::promizer_20,        Kind::promizer_40,
    Kind::power_music,        Kind::polka_packer,
    Kind::laxity_tracker,     Kind::channel_player_1,
    Kind::channel_player_2,   Kind::channel_player_3,
    Kind::noiserunner,
};

// The baseline for the broken tables further down: a rule broken on purpose proves something only
// while the whole form is still taken as its kind.
TEST(Packers, EachSmallestFileIsItsOwnKind) {
    auto forms = pi::all_forms();
    // ASSERT, not EXPECT: with lists of different length the loop would index form_kinds past its
    // end.
    ASSERT_EQ(forms.size(), form_kinds.size());
    for (size_t i = 0; i < forms.size(); ++i) {
        // Names the form in each failure message, since the loop index alone says little.
        SCOPED_TRACE(forms[i].first);
        auto e = examine_bytes(forms[i].second.data, forms[i].first.c_str());
        expect_sane_record(*e, form_kinds[i]);
        EXPECT_EQ(e->info.current_descriptor.channel_count, 4);
        EXPECT_EQ(e->info.current_descriptor.song_length, 1);
        // Holds for packers that drop the names too, because their samples are still listed by
        // number.
        EXPECT_GE(e->info.name_row_count, 1);
        // Runs the same form again cut short, so that a length check missing from a reader shows
        // up here and not only on damaged files.
        examine_prefixes(forms[i].second.data, forms[i].first);
    }
}

// Where the packer keeps the song name and the sample names, they show;
// where it drops the names, the samples are listed by number alone.
TEST(Packers, NamesWhereThePackerKeepsThem) {
    auto tp3 = examine_bytes(pi::tracker_packer(3, "complex three").data);
    EXPECT_STREQ(tp3->info.song_name, "complex three");
    EXPECT_EQ(tp3->info.names.samples.size(), 1u);
    auto hornet = examine_bytes(pi::tagged_protracker("HRT!", "hornet tune", "bass").data);
    EXPECT_STREQ(hornet->info.song_name, "hornet tune");
    // A cell is the sample's number prefix followed by its name, so these checks cover the
    // numbering as well as the text.
    EXPECT_EQ(left_cell(*hornet, 0), number_prefix(1) + "bass");
    auto chip = examine_bytes(pi::chiptracker("chip tune", "chip").data);
    EXPECT_EQ(left_cell(*chip, 0), number_prefix(1) + "chip");
    auto unic2 = examine_bytes(pi::unic_tracker_2("strings").data);
    EXPECT_EQ(left_cell(*unic2, 0), number_prefix(1) + "strings");
    auto fuzzac = examine_bytes(pi::fuzzac_packer("steel drum").data);
    EXPECT_EQ(left_cell(*fuzzac, 0), number_prefix(1) + "steel drum");
    // No names are kept here: the song name must come out empty, yet the one sample still has its
    // entry in the list.
    auto p61 = examine_bytes(pi::the_player(pi::Player::p61).data);
    EXPECT_STREQ(p61->info.song_name, "");
    EXPECT_EQ(p61->info.names.samples.size(), 1u);
    // Here the whole table of 31 samples is listed, used or not. Its records take 8 bytes each,
    // which puts the position count at 31 * 8 = 248, the offset the broken table "no position"
    // writes to.
    auto pp10 = examine_bytes(pi::propacker(pi::ProPacker::pp10).data);
    EXPECT_EQ(pp10->info.names.samples.size(), 31u);
    auto power = examine_bytes(pi::power_music("power tune", "hihat").data);
    EXPECT_STREQ(power->info.song_name, "power tune");
    EXPECT_EQ(left_cell(*power, 0), number_prefix(1) + "hihat");
    // Polka's names end where the sample's address begins.
    auto polka = examine_bytes(pi::polka_packer("an organ of eighteen").data);
    EXPECT_STREQ(polka->info.song_name, "");
    // The name given has 20 characters, but the address starts 18 bytes into the sample record, so
    // the last two letters are lost: "eighteen" shows as "eighte".
    EXPECT_EQ(left_cell(*polka, 0), number_prefix(1) + "an organ of eighte");
    auto laxity = examine_bytes(pi::laxity_tracker("choir").data);
    EXPECT_EQ(left_cell(*laxity, 0), number_prefix(1) + "choir");
    auto channel = examine_bytes(pi::channel_player(2).data);
    EXPECT_EQ(channel->info.names.samples.size(), 1u);
}

// Takes its bytes by value, so the caller's module stays whole and can be used again in the same
// list of cases. A size above the present one would lengthen the data with zeros instead.
Bytes cut_short(Bytes b, size_t size) {
    b.data.resize(size);
    return b;
}

// A packer that keeps Protracker's "M.K." is taken only where the
// Protracker sample table plainly does not hold and the packer's does.
TEST(Packers, ProtrackerTagIsLeftToPackersOnlyWherePlainlyNotProtracker) {
    // Here kind is the exact result wanted, unlike in Broken below, where it is the kind that must
    // not come out.
    struct Case {
        const char* what;
        Bytes bytes;
        Kind kind;
    };
    // Shared by the first two cases. The header ends at 1084, and one pattern takes 64 rows * 4
    // channels * 4 bytes = 1024, so cutting at 1084 + 1024 leaves the pattern whole and drops just
    // the sample data. Such a module must still count as Protracker.
    Bytes protracker = pi::tagged_protracker("M.K.", "real tune", "bass");
    // The cases come in groups: a packer's file that goes to the packer, then the same file with
    // one change that gives it back to Protracker. A Unic pattern of three-byte notes takes 64 * 4
    // * 3 = 768 bytes, so its file is too short for a Protracker pattern until it is padded. The
    // NoiseRunner changes write into the fifth 16-byte sample record, at offsets 8 and 2 within
    // it.
    const std::vector<Case> cases = {
        {"Protracker module", protracker, Kind::protracker},
        {"Protracker module without its samples", cut_short(protracker, 1084 + 1024),
         Kind::protracker},
        {"Unic Tracker, patterns of three bytes", pi::unic_tracker("unic tune", "pad", "M.K."),
         Kind::unic_tracker},
        {"Unic Tracker padded to Protracker's size",
         Bytes(pi::unic_tracker("unic tune", "pad", "M.K.")).reserve(1084 + 1024 + 16),
         Kind::protracker},
        {"NoiseRunner", pi::noiserunner(), Kind::noiserunner},
        {"NoiseRunner whose table reads as Protracker's",
         Bytes(pi::noiserunner()).u32be(4 * 16 + 8, 0), Kind::protracker},
        {"NoiseRunner with a loop before its sample",
         Bytes(pi::noiserunner()).u32be(4 * 16 + 2, 0x1000), Kind::protracker},
    };
    // Compares for equality, so a file that falls through to no kind, or to a third one, fails as
    // well.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(examine_bytes(c.bytes.data)->kind, c.kind);
    }
}

// One damaged form: kind is the one the undamaged form has and this one must lose.
struct Broken {
    const char* what;
    Bytes bytes;
    Kind kind;
};

// Changes one byte of a copy, so a freshly built form can be damaged within the table of cases.
// The offset comes first, then the new value.
Bytes with(Bytes b, size_t at, uint8_t value) {
    return b.u8(at, value);
}

// Each rule of a table, broken once: the file is no longer that kind.
TEST(Packers, TablesThatDoNotHoldAreNotTaken) {
    // Each entry starts from a form fresh from its builder and names the rule it breaks. Values
    // sit just past a limit where there is one: volume 0x41 is 65 against 64, finetune 0x10 is 16
    // against 15. Offsets follow the layout: in the ProPacker 1.0 records finetune is byte 2,
    // volume byte 3 and the loop starts at byte 4. In the Protracker-like headers 20 bytes of
    // title and 31 records of 30 bytes end at 950, so 951 is the restart byte, 952 the first
    // position, and 1084 the first note.
    const std::vector<Broken> cases = {
        {"volume above 64", with(pi::propacker(pi::ProPacker::pp10), 3, 0x41), Kind::propacker_10},
        {"finetune above 15", with(pi::propacker(pi::ProPacker::pp10), 2, 0x10),
         Kind::propacker_10},
        {"loop past the sample", Bytes(pi::propacker(pi::ProPacker::pp10)).u16be(4, 9),
         Kind::propacker_10},
        {"no position", with(pi::propacker(pi::ProPacker::pp10), 248, 0), Kind::propacker_10},
        {"note table of the wrong size",
         Bytes(pi::propacker(pi::ProPacker::pp21)).u32be(762 + 128, 8), Kind::propacker_21},
        {"position list without end", Bytes(pi::the_player(pi::Player::p60)).fill(26, 128, 1),
         Kind::the_player_60},
        {"position past the patterns", with(pi::the_player(pi::Player::p60), 26, 2),
         Kind::the_player_60},
        {"sample data before the tables", Bytes(pi::the_player(pi::Player::p61)).u16be(0, 20),
         Kind::the_player_61},
        {"odd position of 5.0a", with(pi::the_player(pi::Player::p50), 18, 1), Kind::the_player_50},
        {"pattern offset inside the samples", Bytes(pi::pha_packer()).u32be(452, 900),
         Kind::pha_packer},
        {"position list without its 0xFF", with(pi::digital_illusions(), 23, 0x10),
         Kind::digital_illusions},
        {"pattern after the list", Bytes(pi::startrekker_packer()).u32be(276, 4),
         Kind::startrekker_packer},
        {"replayer of another version", with(pi::promizer(false), 21, 0xD2), Kind::promizer_10c},
        {"mark of another packer", Bytes(pi::tracker_packer(2, "x")).text(0, "MEXX_TP9"),
         Kind::tracker_packer_2},
        {"sample records not whole", Bytes(pi::tracker_packer(3, "x")).u16be(28, 9),
         Kind::tracker_packer_3},
        {"empty row in the patterns", Bytes(pi::heatseeker()).u8(378, 0x04), Kind::heatseeker},
        {"note too high", with(pi::noisepacker(1), 38, 0x4A), Kind::noisepacker_1},
        {"track list beyond the tracks", with(pi::kefrens_sound_machine("k"), 512, 9),
         Kind::kefrens_sound_machine},
        {"list without its end", Bytes(pi::zen_packer()).u32be(506, 0), Kind::zen_packer},
        {"pattern offset inside the header", Bytes(pi::titanics_player()).u16be(180, 100),
         Kind::titanics_player},
        {"only one pattern", Bytes(pi::game_music_creator()).u16be(244, 0),
         Kind::game_music_creator},
        {"odd note", with(pi::xann_packer(), 1085, 1), Kind::xann_packer},
        {"track before the patterns", Bytes(pi::eureka_packer("e", "s")).u16be(1084, 1000),
         Kind::eureka_packer},
        {"the tag of Protracker on a file of Protracker's size",
         Bytes(pi::unic_tracker("u", "s")).text(1080, "M.K.").reserve(1084 + 1024 + 16),
         Kind::unic_tracker},
        {"sample number past the samples", with(pi::unic_tracker_2("s"), 1062, 0x20),
         Kind::unic_tracker_2},
        {"no period", Bytes(pi::module_protector(false)).u16be(378, 0x0010),
         Kind::module_protector_unmarked},
        {"sample of another offset", Bytes(pi::the_dark_demon()).u32be(130, 500),
         Kind::the_dark_demon},
        {"pattern offset not whole", Bytes(pi::promizer_01()).u32be(254, 100), Kind::promizer_01},
        {"patterns of another size", Bytes(pi::promizer_01()).u32be(762, 2048), Kind::promizer_01},
        {"another replayer", Bytes(pi::promizer_20()).u16be(0x16, 0), Kind::promizer_20},
        {"odd position list size", Bytes(pi::promizer_20()).u16be(5200, 3), Kind::promizer_20},
        {"odd position", Bytes(pi::promizer_40()).u16be(8, 1), Kind::promizer_40},
        {"sample data inside the tables", Bytes(pi::promizer_40()).u32be(512, 520),
         Kind::promizer_40},
        {"restart byte not 0xFF", with(pi::power_music("p", "s"), 951, 0x7F), Kind::power_music},
        {"sample without an address", Bytes(pi::polka_packer("s")).u32be(20 + 30 + 18, 0),
         Kind::polka_packer},
        {"sample number past 31", with(pi::polka_packer("s"), 1085, 0x20), Kind::polka_packer},
        {"patterns past the file", with(pi::polka_packer("s"), 952, 3), Kind::polka_packer},
        {"notes of Protracker", Bytes(pi::laxity_tracker("s")).u32be(1060, 0x01AC0000),
         Kind::laxity_tracker},
        {"empty sample with a loop", Bytes(pi::laxity_tracker("s")).u16be(30 + 28, 2),
         Kind::laxity_tracker},
        {"samples of another size", Bytes(pi::channel_player(1)).u32be(6, 4),
         Kind::channel_player_1},
        {"finetune not in steps", Bytes(pi::channel_player(1)).u16be(24, 5),
         Kind::channel_player_1},
        {"note too high", with(pi::noiserunner(), 1086, 0x49), Kind::noiserunner},

    };
    for (const Broken& c : cases) {
        SCOPED_TRACE(c.what);
        // Asks only that the file is not taken as its former kind. It may be taken as another kind
        // or as none, so a new format that accepts such a file does not upset this test, and a
        // case that must end in a certain kind belongs in the test above.
        EXPECT_NE(examine_bytes(c.bytes.data)->kind, c.kind);
    }
}

} // namespace
} // namespace sondrix::test
