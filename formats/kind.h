// The kinds of file Sondrix identifies, and the packers it recognises but
// cannot read. Each kind has one record (formats/format.h) in the list of
// formats/format_list.cpp; the values are the kinds' stable numbers.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace sondrix {

enum class Kind : uint8_t {
    protracker = 1,
    fasttracker_taketracker,
    scream_tracker_2,
    soundtracker,
    composer_669,
    scream_tracker_3,
    startrekker,
    fasttracker_2,
    multitracker,
    octalyser,
    sbstudio_2,
    digitrakker,
    med,
    stmik,
    extreme_tracker,
    velvet_studio,
    impulse_tracker,
    extended_669,
    farandole,
    ultra_tracker,
    disorder_tracker_2,
    oktalyzer,
    poly_tracker,
    x_tracker,
    mikmod,
    mpeg_audio,
    riff_wave,
    // Chip trackers.
    ahx = 28,
    hively_tracker = 29,
    // PC and Amiga trackers only libxmp reads.
    liquid_tracker = 30,
    liquid_tracker_no = 31,
    funktracker = 32,
    real_tracker = 37,
    megatracker = 38,
    quadra_composer = 39,
    archimedes_tracker = 40,
    coconizer = 41,
    // Ripped and packed Protracker forms.
    the_player_4 = 49,
    the_player_50 = 50,
    the_player_60 = 51,
    the_player_61 = 52,
    pha_packer = 53,
    digital_illusions = 54,
    promizer_10c = 55,
    startrekker_packer = 56,
    propacker_10 = 57,
    promizer_18a = 58,
    tracker_packer_1 = 59,
    tracker_packer_2 = 60,
    tracker_packer_3 = 61,
    hornet_packer = 62,
    wanton_packer = 63,
    prorunner_1 = 64,
    ac1d_packer = 65,
    kefrens_sound_machine = 66,
    fc_m_packer = 67,
    novotrade_packer = 68,
    fuzzac_packer = 69,
    skyt_packer = 70,
    propacker_21 = 71,
    propacker_30 = 72,
    noisepacker_1 = 73,
    noisepacker_2 = 74,
    noisepacker_3 = 75,
    heatseeker = 76,
    the_dark_demon = 77,
    xann_packer = 78,
    zen_packer = 79,
    titanics_player = 80,
    game_music_creator = 81,
    eureka_packer = 82,
    unic_tracker = 83,
    chiptracker = 84,
    slamtilt = 85,
    prorunner_2 = 86,
    module_protector = 87,
    module_protector_unmarked = 88,
    unic_tracker_2 = 89,
    amos_music_bank = 92,
    images_music_system = 93,
    fuchs_tracker = 94,
    magnetic_fields_packer = 95,
    // AdLib trackers.
    reality_adlib_tracker = 33,
    amusic = 34,
    digital_fm = 35,
    surprise_adlib_tracker = 36,
    edlib_d00 = 111,
    xad = 112,
    adlib_tracker_2 = 113,
    adlib_tracker_2_tiny = 114,
    defy_adlib_tracker = 115,
    cud_fm = 116,
    master_tracker = 117,
    bobs_adlib_music = 118,
    hsc_tracker = 119,
    hsc_packed = 120,
    twin_trackplayer = 122,
    ken_silverman_music = 123,
    implay_song = 124,
    // PC trackers both module libraries read.
    general_digital_music = 42,
    dsmi_amf = 43,
    imago_orpheus = 44,
    epic_psm = 45,
    asylum_amf = 46,
    epic_psm16 = 47,
    dsik_dsm = 48,
    // Formats whose headers are coded.
    j2b = 90,
    mo3 = 91,
    // Amiga trackers and the Protracker kin.
    digital_tracker_mod = 96,
    digibooster_pro = 97,
    digi_booster = 98,
    soundfx = 99,
    old_med = 100,
    protracker_36 = 101,
    soundtracker_26 = 102,
    // Atari, Archimedes, PC and Amiga trackers of the module libraries.
    digital_tracker = 103,
    digital_symphony = 104,
    madtracker_2 = 105,
    cdfm = 106,
    soundtracker_pro_2 = 107,
    graoumf_tracker = 108,
    fm_tracker = 109,
    symphonie = 110,
    scream_tracker_1 = 121,
    promizer_01 = 125,
    promizer_20 = 126,
    promizer_40 = 127,
    power_music = 128,
    polka_packer = 129,
    laxity_tracker = 130,
    channel_player_1 = 131,
    channel_player_2 = 132,
    channel_player_3 = 133,
    noiserunner = 134,
};

// A module packed as a whole, which has to be unpacked before it can be read.
// The classic report names the first two; XPK's SQSH and StoneCracker 4.04
// are found only where packed modules are unpacked.
enum class PackedKind : uint8_t {
    none,
    powerpacker,
    music_module_compressor,
    xpk_sqsh,
    stonecracker,
};

// The kind's number in listings; numbers are stable and never reused.
constexpr int kind_number(Kind kind) {
    return static_cast<int>(kind);
}
// The kind numbered n, or none when no format has that number.
std::optional<Kind> kind_from_number(int n);

// A stable lower-case name for machine-readable output: "protracker",
// "riff_wave".
std::string_view kind_id(Kind kind);
// The kind of that name, or none.
std::optional<Kind> kind_from_id(std::string_view id);

} // namespace sondrix
