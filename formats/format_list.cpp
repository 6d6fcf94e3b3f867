// The one list of formats. Detection tries them in this order and takes
// the first whose test matches, so the order decides between formats
// whose tests can both match the same bytes.
#include <array>

#include "formats/format.h"

namespace sondrix {

extern const Format protracker_format, fasttracker_taketracker_format, scream_tracker_2_format,
    soundtracker_format, composer_669_format, scream_tracker_3_format, startrekker_format,
    fasttracker_2_format, multitracker_format, octalyser_format, sbstudio_2_format,
    digitrakker_format, med_format, stmik_format, extreme_tracker_format, velvet_studio_format,
    impulse_tracker_format, extended_669_format, farandole_format, ultra_tracker_format,
    disorder_tracker_2_format, oktalyzer_format, poly_tracker_format, x_tracker_format,
    mikmod_format, mpeg_audio_format, riff_wave_format;
// Beyond the classic kinds: one declaration a line.
extern const Format ahx_format;
extern const Format hvl_format;
extern const Format reality_adlib_tracker_format;
extern const Format amusic_format;
extern const Format digital_fm_format;
extern const Format surprise_adlib_tracker_format;
extern const Format edlib_d00_format;
extern const Format xad_format;
extern const Format adlib_tracker_2_format;
extern const Format adlib_tracker_2_tiny_format;
extern const Format defy_adlib_tracker_format;
extern const Format cud_fm_format;
extern const Format master_tracker_format;
extern const Format bobs_adlib_music_format;
extern const Format hsc_tracker_format;
extern const Format hsc_packed_format;
extern const Format scream_tracker_1_format;
extern const Format twin_trackplayer_format;
extern const Format ken_silverman_music_format;
extern const Format implay_song_format;
extern const Format liquid_tracker_format;
extern const Format liquid_tracker_no_format;
extern const Format funktracker_format;
extern const Format real_tracker_format;
extern const Format megatracker_format;
extern const Format quadra_composer_format;
extern const Format archimedes_tracker_format;
extern const Format coconizer_format;
extern const Format general_digital_music_format;
extern const Format dsmi_amf_format;
extern const Format imago_orpheus_format;
extern const Format epic_psm_format;
extern const Format asylum_amf_format;
extern const Format epic_psm16_format;
extern const Format dsik_dsm_format;
extern const Format the_player_4_format;
extern const Format the_player_50_format;
extern const Format the_player_60_format;
extern const Format the_player_61_format;
extern const Format pha_packer_format;
extern const Format digital_illusions_format;
extern const Format promizer_10c_format;
extern const Format startrekker_packer_format;
extern const Format propacker_10_format;
extern const Format promizer_18a_format;
extern const Format tracker_packer_1_format;
extern const Format tracker_packer_2_format;
extern const Format tracker_packer_3_format;
extern const Format hornet_packer_format;
extern const Format wanton_packer_format;
extern const Format prorunner_1_format;
extern const Format ac1d_packer_format;
extern const Format kefrens_sound_machine_format;
extern const Format fc_m_packer_format;
extern const Format novotrade_packer_format;
extern const Format fuzzac_packer_format;
extern const Format skyt_packer_format;
extern const Format propacker_21_format;
extern const Format propacker_30_format;
extern const Format noisepacker_1_format;
extern const Format noisepacker_2_format;
extern const Format noisepacker_3_format;
extern const Format heatseeker_format;
extern const Format the_dark_demon_format;
extern const Format xann_packer_format;
extern const Format zen_packer_format;
extern const Format titanics_player_format;
extern const Format game_music_creator_format;
extern const Format eureka_packer_format;
extern const Format unic_tracker_format;
extern const Format chiptracker_format;
extern const Format slamtilt_format;
extern const Format prorunner_2_format;
extern const Format module_protector_format;
extern const Format module_protector_unmarked_format;
extern const Format unic_tracker_2_format;
extern const Format j2b_format;
extern const Format mo3_format;
extern const Format amos_music_bank_format;
extern const Format images_music_system_format;
extern const Format fuchs_tracker_format;
extern const Format magnetic_fields_packer_format;
extern const Format promizer_01_format;
extern const Format promizer_20_format;
extern const Format promizer_40_format;
extern const Format power_music_format;
extern const Format polka_packer_format;
extern const Format laxity_tracker_format;
extern const Format channel_player_1_format;
extern const Format channel_player_2_format;
extern const Format channel_player_3_format;
extern const Format noiserunner_format;
extern const Format digital_tracker_mod_format;
extern const Format digibooster_pro_format;
extern const Format digi_booster_format;
extern const Format soundfx_format;
extern const Format old_med_format;
extern const Format protracker_36_format;
extern const Format soundtracker_26_format;
extern const Format digital_tracker_format;
extern const Format digital_symphony_format;
extern const Format madtracker_2_format;
extern const Format cdfm_format;
extern const Format soundtracker_pro_2_format;
extern const Format graoumf_tracker_format;
extern const Format fm_tracker_format;
extern const Format symphonie_format;

namespace {

constexpr std::array detection_order = {
    // The tag at offset 1080 of the 31-sample Amiga modules comes first: a
    // song name at offset 0 may spell any signature below. The later tags
    // of these kinds (formats/amiga_tags.h) count only where no signature
    // up to the loose tests claims the file.
    &startrekker_format,
    &octalyser_format,
    &protracker_format,
    &fasttracker_taketracker_format,
    // Signatures at offset 0.
    &fasttracker_2_format,
    &extreme_tracker_format,
    &velvet_studio_format,
    &ultra_tracker_format,
    &oktalyzer_format,
    &multitracker_format,
    &med_format,
    &disorder_tracker_2_format,
    &sbstudio_2_format,
    &digitrakker_format,
    &impulse_tracker_format,
    &farandole_format,
    &x_tracker_format,
    &mikmod_format,
    &mpeg_audio_format,
    &riff_wave_format,
    // Two letters only: a 669 must also have room for its header (370
    // bytes), so that short text files are not taken for one.
    &composer_669_format,
    &extended_669_format,
    // Signatures of the formats beyond the classic ones, each checked
    // further than its mark, so that no classic file is taken.
    &ahx_format,
    &hvl_format,
    &reality_adlib_tracker_format,
    &digital_fm_format,
    &surprise_adlib_tracker_format,
    &amusic_format,
    &edlib_d00_format,
    &xad_format,
    &adlib_tracker_2_format,
    &adlib_tracker_2_tiny_format,
    &defy_adlib_tracker_format,
    &cud_fm_format,
    &master_tracker_format,
    &liquid_tracker_format,
    &liquid_tracker_no_format,
    &funktracker_format,
    &real_tracker_format,
    &megatracker_format,
    &quadra_composer_format,
    &archimedes_tracker_format,
    // "MUSE" and its 4-byte mark, or "RIFF" with "AMFF" or "AM  " at 8.
    &j2b_format,
    &amos_music_bank_format,
    // Signatures further in, then the tests without one. Scream Tracker 3
    // files may also pass the Scream Tracker 2 test, Scream Tracker 2 and
    // STMIK files the 15-sample Soundtracker rule, and that rule takes
    // many Poly Tracker files: each is tried before the looser one.
    &scream_tracker_3_format,
    // Formats beyond the classic kinds whose signatures no classic file
    // has at their place, before the loose tests.
    &general_digital_music_format,
    &dsmi_amf_format,
    &imago_orpheus_format,
    &epic_psm_format,
    &asylum_amf_format,
    &epic_psm16_format,
    &dsik_dsm_format,
    &digibooster_pro_format,
    &digi_booster_format,
    &soundfx_format,
    &old_med_format,
    &protracker_36_format,
    &soundtracker_26_format,
    // A tag at offset 1080 after the signatures: their chunks may spell it.
    &digital_tracker_mod_format,
    &digital_tracker_format,
    &digital_symphony_format,
    &madtracker_2_format,
    &soundtracker_pro_2_format,
    &graoumf_tracker_format,
    &fm_tracker_format,
    &symphonie_format,
    &scream_tracker_2_format,
    // Scream Tracker 2's layout up to the version, which differs.
    &scream_tracker_1_format,
    &stmik_format,
    &soundtracker_format,
    &poly_tracker_format,
    // "MO3", a version byte and a size: three letters that a Soundtracker's
    // song name could spell, so after every classic test.
    &mo3_format,
    // Tests without a mark beyond the classic kinds, each checking the
    // tables that must hold together.
    &coconizer_format,
    &cdfm_format,
    // Formats of other module libraries own loaders, with a mark.
    &chiptracker_format,
    &slamtilt_format,
    // The ripped and packed Protracker forms, after every other test: in
    // libxmp's order: the marked ones first, then those whose tables alone
    // decide.
    &ac1d_packer_format,
    &fc_m_packer_format,
    &fuzzac_packer_format,
    &hornet_packer_format,
    &kefrens_sound_machine_format,
    &module_protector_format,
    &novotrade_packer_format,
    &promizer_18a_format,
    &promizer_10c_format,
    &promizer_20_format,
    &promizer_40_format,
    &prorunner_1_format,
    &prorunner_2_format,
    &power_music_format,
    &polka_packer_format,
    &pha_packer_format,
    &wanton_packer_format,
    &tracker_packer_3_format,
    &tracker_packer_2_format,
    &tracker_packer_1_format,
    &skyt_packer_format,
    &xann_packer_format,
    &digital_illusions_format,
    &eureka_packer_format,
    &the_player_4_format,
    &propacker_21_format,
    &propacker_30_format,
    &propacker_10_format,
    &the_player_50_format,
    &the_player_60_format,
    &the_player_61_format,
    &module_protector_unmarked_format,
    &promizer_01_format,
    &noisepacker_2_format,
    &noisepacker_1_format,
    &noisepacker_3_format,
    &zen_packer_format,
    &unic_tracker_format,
    &unic_tracker_2_format,
    &laxity_tracker_format,
    &noiserunner_format,
    &heatseeker_format,
    &the_dark_demon_format,
    &startrekker_packer_format,
    &game_music_creator_format,
    &titanics_player_format,
    &fuchs_tracker_format,
    &images_music_system_format,
    &magnetic_fields_packer_format,
    &channel_player_1_format,
    &channel_player_2_format,
    &channel_player_3_format,
    // A four-byte mark and nothing to check behind it: after every classic
    // test, so that no song name spelling it is taken.
    &bobs_adlib_music_format,
    // No mark at all: the file's size and order list must agree.
    &hsc_tracker_format,
    &hsc_packed_format,
    // A version and tune id of six bytes that many files begin with: the
    // timbre list where the header's data size puts it must end the file.
    &implay_song_format,
    // No mark: the note count gives the file's size, and the tracks and
    // notes are in range.
    &ken_silverman_music_format,
    // Coded whole: the key header's check word, then the mark where the
    // first block unpacks.
    &twin_trackplayer_format,
};

// The records by kind number, for format_of; row 0 is unused.
constexpr size_t max_kind_number = 255;
struct ByNumber {
    std::array<const Format*, max_kind_number + 1> rows{};
    ByNumber() {
        for (const Format* f : detection_order) rows[static_cast<size_t>(kind_number(f->kind))] = f;
    }
};

} // namespace

std::span<const Format* const> formats_in_detection_order() {
    return detection_order;
}

const Format* format_numbered(int number) {
    static const ByNumber by_number;
    if (number < 0 || static_cast<size_t>(number) > max_kind_number) return nullptr;
    return by_number.rows[static_cast<size_t>(number)];
}

const Format& format_of(Kind kind) {
    return *format_numbered(kind_number(kind));
}

} // namespace sondrix
