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
    mikmod_format, mpeg_audio_format, riff_wave_format, digital_tracker_mod_format,
    digibooster_pro_format, digi_booster_format, soundfx_format, old_med_format,
    protracker_36_format, soundtracker_26_format;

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
    // Signatures further in, then the tests without one. Scream Tracker 3
    // files may also pass the Scream Tracker 2 test, Scream Tracker 2 and
    // STMIK files the 15-sample Soundtracker rule, and that rule takes
    // many Poly Tracker files: each is tried before the looser one.
    &scream_tracker_3_format,
    // The later formats' signatures, after every classic one and before
    // the loose tests, whose 15-sample rule would take many of their files.
    &digibooster_pro_format,
    &digi_booster_format,
    &soundfx_format,
    &old_med_format,
    &protracker_36_format,
    &soundtracker_26_format,
    // A tag at offset 1080 after the signatures: their chunks may spell it.
    &digital_tracker_mod_format,
    &scream_tracker_2_format,
    &stmik_format,
    &soundtracker_format,
    &poly_tracker_format,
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
