// The files of examples/ (written by tools/make_examples) are what `make run`
// shows: one file per format kind, each read in full by its handler. This
// keeps them from rotting when a handler or the generator changes.
#include <dirent.h>

#include <map>
#include <set>
#include <string>
#include <vector>

#include "formats/descriptor.h"
#include "tests/test_support.h"

namespace sondrix::test {
namespace {

// Pairs a file's bare name with its record. The record is held by unique_ptr, so an Example can be
// moved but not copied, and the map built below owns every record in it.
struct Example {
    std::string file;
    std::unique_ptr<Examined> examined;
};

// Returns bare names without the directory, in whatever order readdir yields them, so nothing may
// depend on that order. A directory that cannot be opened gives an empty list, not an error; the
// first test then fails for each kind.
std::vector<std::string> example_files() {
    std::string dir = std::string(SONDRIX_SOURCE_DIR) + "/examples";
    std::vector<std::string> files;
    if (DIR* d = opendir(dir.c_str())) {
        while (dirent* entry = readdir(d))
            if (entry->d_name[0] != '.') files.push_back(entry->d_name);
        closedir(d);
    }
    return files;
}

// What identification found: a kind, or for none the packer.
using Found = std::pair<std::optional<Kind>, PackedKind>;

// Examines each example once and files it under what was found: a recognised module under {its
// kind, none}, a PowerPacker file under {nullopt, powerpacker}, an unrecognised one under
// {nullopt, none}.
std::map<Found, Example> examples_by_kind() {
    std::map<Found, Example> by_kind;
    for (const std::string& file : example_files()) {
        auto bytes = read_file(std::string(SONDRIX_SOURCE_DIR) + "/examples/" + file);
        auto examined = examine_bytes(bytes, file.c_str());
        // The key has to be built here, since examined is moved from two lines below.
        Found found{examined->kind, examined->packed};
        // Must precede the assignment, which inserts the key. The check does not stop the loop:
        // with two files of one kind the test fails, and the later file replaces the earlier in
        // the map.
        EXPECT_EQ(by_kind.count(found), 0u) << file << " repeats another example's kind";
        by_kind[found] = Example{file, std::move(examined)};
    }
    return by_kind;
}

// Formats whose files hold no song name.
const std::set<Kind> without_song_name = {
    Kind::oktalyzer, Kind::riff_wave, Kind::reality_adlib_tracker, Kind::surprise_adlib_tracker,
    Kind::funktracker, Kind::asylum_amf, Kind::magnetic_fields_packer,
    // The packers that drop the song name.
    Kind::the_player_4, Kind::the_player_50, Kind::the_player_60, Kind::the_player_61,
    Kind::pha_packer, Kind::digital_illusions, Kind::promizer_10c, Kind::promizer_18a,
    Kind::propacker_10, Kind::propacker_21, Kind::propacker_30, Kind::ac1d_packer,
    Kind::skyt_packer, Kind::slamtilt, Kind::prorunner_2, Kind::module_protector,
    Kind::module_protector_unmarked, Kind::heatseeker, Kind::the_dark_demon, Kind::xann_packer,
    Kind::zen_packer, Kind::titanics_player, Kind::game_music_creator, Kind::fuzzac_packer,
    Kind::noisepacker_1, Kind::noisepacker_2, Kind::noisepacker_3, Kind::unic_tracker_2,
    Kind::soundfx, Kind::old_med, Kind::cdfm, Kind::soundtracker_pro_2, Kind::symphonie,
    Kind::adlib_tracker_2, Kind::adlib_tracker_2_tiny, Kind::bobs_adlib_music, Kind::hsc_tracker,
    Kind::hsc_packed, Kind::promizer_01, Kind::promizer_20, Kind::promizer_40, Kind::polka_packer,
    Kind::laxity_tracker, Kind::channel_player_1, Kind::channel_player_2, Kind::channel_player_3,
    Kind::noiserunner, Kind::ken_silverman_music};
// Formats whose files name no sample or instrument.
const std::set<Kind> without_names = {Kind::fuchs_tracker,
                                      Kind::magnetic_fields_packer,
                                      Kind::edlib_d00,
                                      Kind::adlib_tracker_2,
                                      Kind::adlib_tracker_2_tiny,
                                      Kind::bobs_adlib_music,
                                      Kind::hsc_tracker,
                                      Kind::hsc_packed,
                                      Kind::ken_silverman_music};
// Formats that carry a song message; every example of them has one.
const std::set<Kind> with_message = {
    Kind::composer_669,
    Kind::multitracker,
    Kind::digitrakker,
    Kind::med,
    Kind::extreme_tracker,
    Kind::velvet_studio,
    Kind::impulse_tracker,
    Kind::extended_669,
    Kind::farandole,
    Kind::ultra_tracker,
    Kind::x_tracker,
    Kind::mikmod,
    Kind::general_digital_music,
    Kind::epic_psm16,
    Kind::protracker_36,
    Kind::digital_tracker,
    Kind::digital_symphony,
    Kind::madtracker_2,
    Kind::graoumf_tracker,
    Kind::symphonie,
    Kind::amusic,
    Kind::edlib_d00,
    Kind::xad,
    Kind::defy_adlib_tracker,
    Kind::cud_fm,
};

// A count here is 0 or 1, as the map holds a key once; repeats are reported while the map is
// built. Adding a kind to all_kinds() therefore requires adding an example too.
TEST(Examples, OneFileOfEveryKindPlusPackedAndUnknown) {
    auto by_kind = examples_by_kind();
    for (Kind kind : all_kinds()) {
        EXPECT_EQ(by_kind.count({kind, PackedKind::none}), 1u)
            << "no example of " << kind_id(kind) << " (" << descriptor_of(kind).type_name << ")";
    }
    EXPECT_EQ(by_kind.count({std::nullopt, PackedKind::powerpacker}), 1u)
        << "no PowerPacker example";
    EXPECT_EQ(by_kind.count({std::nullopt, PackedKind::none}), 1u) << "no unrecognised example";
}

// Kinds that lack an example are not noticed here, as the loop visits only what was found; the
// test above covers them.
TEST(Examples, EveryModuleShowsItsNamesAndMessage) {
    // The loop keeps the returned map alive until it ends, so the references taken into it stay
    // valid.
    for (const auto& [found, example] : examples_by_kind()) {
        // The packed and the unrecognised example have no kind to look up in the sets, and the
        // dereference below needs one.
        if (!found.first) continue;
        const Kind kind = *found.first;
        SCOPED_TRACE(example.file);
        const Examined& e = *example.examined;
        // A kind is expected to have a song name unless it is listed, so a new format without one
        // must be added to the set.
        if (without_song_name.count(kind) == 0) {
            EXPECT_STRNE(e.info.song_name, "");
        }
        if (without_names.count(kind) == 0) {
            EXPECT_GE(e.info.name_row_count, 1);
            EXPECT_STRNE(e.info.name_list[0].left, "");
        }
        // The length text and channel count have no exceptions: every kind must give both.
        EXPECT_STRNE(e.info.song_length_text, "");
        EXPECT_NE(e.info.current_descriptor.channel_count, 0);
        if (with_message.count(kind) != 0) {
            EXPECT_NE(e.locator.offset, 0u);
            // Stops the test here, because reading message[0] of an empty list would be undefined;
            // the examples after this one then go unchecked.
            ASSERT_FALSE(e.message.empty());
            // The message must open with text: a blank first line fails even if later lines are
            // filled.
            EXPECT_NE(e.message[0], "");
        }
    }
}

} // namespace
} // namespace sondrix::test
