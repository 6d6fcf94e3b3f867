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

namespace {

constexpr std::array detection_order = {
    // The tag at offset 1080 of the 31-sample Amiga modules comes first: a
    // song name at offset 0 may spell any signature below.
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
    &scream_tracker_2_format,
    &stmik_format,
    &soundtracker_format,
    &poly_tracker_format,
    // Tests without a mark beyond the classic kinds, each checking the
    // tables that must hold together.
    &coconizer_format,
    // A four-byte mark and nothing to check behind it: after every classic
    // test, so that no song name spelling it is taken.
    &bobs_adlib_music_format,
    // No mark at all: the file's size and order list must agree.
    &hsc_tracker_format,
    &hsc_packed_format,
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
