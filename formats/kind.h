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
    // AdLib trackers.
    reality_adlib_tracker = 33,
    amusic = 34,
    digital_fm = 35,
    surprise_adlib_tracker = 36,
    edlib_d00 = 230,
    xad = 231,
    adlib_tracker_2 = 232,
    adlib_tracker_2_tiny = 233,
    defy_adlib_tracker = 234,
    cud_fm = 235,
    master_tracker = 236,
    bobs_adlib_music = 237,
    hsc_tracker = 238,
    hsc_packed = 239,
    // PC trackers both module libraries read.
    general_digital_music = 42,
    dsmi_amf = 43,
    imago_orpheus = 44,
    epic_psm = 45,
    asylum_amf = 46,
    epic_psm16 = 47,
    dsik_dsm = 48,
};

// A module packed as a whole, which has to be unpacked before it can be read.
enum class PackedKind : uint8_t { none, powerpacker, music_module_compressor };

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
