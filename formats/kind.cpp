/*
 * Translates between kinds and their text ids through one table, indexed by the kind's number less
 * one. Both directions rest on the table's order, so an id inserted in the wrong place shifts the
 * ones after it.
 */
#include "formats/kind.h"

namespace sondrix {

namespace {

// In the order of the kinds, first kind first.
constexpr std::array<std::string_view, kind_count> kind_ids = {
    "protracker",
    "fasttracker_taketracker",
    "scream_tracker_2",
    "soundtracker",
    "composer_669",
    "scream_tracker_3",
    "startrekker",
    "fasttracker_2",
    "multitracker",
    "octalyser",
    "sbstudio_2",
    "digitrakker",
    "med",
    "stmik",
    "extreme_tracker",
    "velvet_studio",
    "impulse_tracker",
    "extended_669",
    "farandole",
    "ultra_tracker",
    "disorder_tracker_2",
    "oktalyzer",
    "poly_tracker",
    "x_tracker",
    "mikmod",
    "mpeg_audio",
    "riff_wave",
};

} // namespace

std::string_view kind_id(Kind kind) {
    // riff_wave is number 27 and reads entry 26.
    return kind_ids[static_cast<size_t>(kind_number(kind) - 1)];
}

// The comparison is exact, case included.
std::optional<Kind> kind_from_id(std::string_view id) {
    for (size_t i = 0; i < kind_ids.size(); ++i)
        if (kind_ids[i] == id) return kind_from_number(static_cast<int>(i) + 1);
    return std::nullopt;
}

} // namespace sondrix
