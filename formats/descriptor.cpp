#include "formats/descriptor.h"

#include <array>

#include "formats/handlers.h"
#include "formats/module_info.h"

namespace sondrix {

namespace {

struct KindRow {
    Kind kind;
    FormatDescriptor descriptor;
    FormatHandler handler;
};

// One row per kind, in the order of the kinds; fields left out are 0.
constexpr std::array<KindRow, kind_count> kinds = {{
    {Kind::protracker,
     {.type_name = "Protracker/Noisetracker",
      .name_width = 22,
      .name_count = 31,
      .channel_count = 4,
      .first_name_offset = 20,
      .name_stride = 30,
      .song_name_length = 20,
      .charset = TextCharset::iso_8859_1},
     read_protracker},
    {Kind::fasttracker_taketracker,
     {.type_name = "Fasttracker/Taketracker",
      .name_width = 22,
      .name_count = 31,
      .first_name_offset = 20,
      .name_stride = 30,
      .song_name_length = 20},
     read_fasttracker_taketracker},
    {Kind::scream_tracker_2,
     {.type_name = "Screamtracker 2",
      .name_width = 12,
      .name_count = 31,
      .channel_count = 4,
      .first_name_offset = 48,
      .name_stride = 32,
      .song_name_length = 21},
     read_scream_tracker_2},
    {Kind::soundtracker,
     {.type_name = "Soundtracker",
      .name_width = 22,
      .name_count = 15,
      .channel_count = 4,
      .first_name_offset = 20,
      .name_stride = 30,
      .song_name_length = 20,
      .charset = TextCharset::iso_8859_1},
     read_soundtracker},
    {Kind::composer_669,
     {.type_name = "Composer 669",
      .name_width = 13,
      .channel_count = 8,
      .first_name_offset = 497,
      .name_stride = 25,
      .song_name_offset = 2,
      .song_name_length = 40},
     read_composer_669},
    {Kind::scream_tracker_3,
     {.type_name = "Screamtracker 3", .name_width = 28, .song_name_length = 28},
     read_scream_tracker_3},
    {Kind::startrekker,
     {.type_name = "Startrekker",
      .name_width = 22,
      .name_count = 31,
      .channel_count = 4,
      .first_name_offset = 20,
      .name_stride = 30,
      .song_name_length = 20,
      .charset = TextCharset::iso_8859_1},
     read_protracker},
    {Kind::fasttracker_2,
     {.type_name = "Fasttracker 2",
      .name_width = 22,
      .song_name_offset = 17,
      .song_name_length = 20,
      .reader_selector = two_list_reader},
     read_fasttracker_2},
    {Kind::multitracker,
     {.type_name = "Multitracker",
      .name_width = 22,
      .first_name_offset = 66,
      .name_stride = 37,
      .song_name_offset = 4,
      .song_name_length = 20},
     read_multitracker},
    {Kind::octalyser,
     {.type_name = "Octalyser (Atari)",
      .name_width = 22,
      .name_count = 31,
      .channel_count = 8,
      .first_name_offset = 20,
      .name_stride = 30,
      .song_name_length = 20,
      .charset = TextCharset::atari_st},
     read_protracker},
    {Kind::sbstudio_2, {.type_name = "SBStudio 2"}, read_sbstudio},
    {Kind::digitrakker,
     {.type_name = "Digitrakker",
      .name_width = 32,
      .song_name_length = 32,
      .reader_selector = two_list_reader},
     read_digitrakker},
    {Kind::med,
     {.type_name = "MED/OctaMED",
      .name_width = 36,
      .song_name_length = 36,
      .charset = TextCharset::iso_8859_1},
     read_med},
    {Kind::stmik,
     {.type_name = "STMIK 0.2",
      .name_width = 28,
      .channel_count = 4,
      .name_stride = 80,
      .song_name_length = 21},
     read_stmik},
    {Kind::extreme_tracker, {.type_name = "Extreme Tracker"}, read_extreme_tracker},
    {Kind::velvet_studio,
     {.type_name = "Velvet Studio", .song_name_offset = 8, .reader_selector = two_list_reader},
     read_velvet_studio},
    {Kind::impulse_tracker,
     {.type_name = "Impulse Tracker",
      .name_width = 26,
      .first_name_offset = separate_lists,
      .song_name_offset = 4,
      .song_name_length = 26,
      .reader_selector = two_list_reader},
     read_impulse_tracker},
    {Kind::extended_669,
     {.type_name = "Composd1, Extended 669",
      .name_width = 13,
      .channel_count = 8,
      .first_name_offset = 497,
      .name_stride = 25,
      .song_name_offset = 2,
      .song_name_length = 40},
     read_composer_669},
    {Kind::farandole,
     {.type_name = "Farandole Composer",
      .name_width = 32,
      .song_name_offset = 4,
      .song_name_length = 40},
     read_farandole},
    {Kind::ultra_tracker,
     {.type_name = "Ultra Tracker",
      .name_width = 32,
      .first_name_offset = 49,
      .name_stride = 64,
      .song_name_offset = 15,
      .song_name_length = 32},
     read_ultra_tracker},
    {Kind::disorder_tracker_2,
     {.type_name = "Disorder Tracker 2",
      .name_width = 32,
      .song_name_offset = 6,
      .song_name_length = 40},
     read_disorder_tracker},
    {Kind::oktalyzer,
     {.type_name = "Oktalyzer (Amiga)",
      .name_width = 20,
      .name_stride = 32,
      .charset = TextCharset::iso_8859_1},
     read_oktalyzer},
    {Kind::poly_tracker,
     {.type_name = "Poly Tracker",
      .name_width = 28,
      .first_name_offset = 656,
      .name_stride = 80,
      .song_name_length = 28},
     read_poly_tracker},
    {Kind::x_tracker,
     {.type_name = "X-Tracker", .song_name_offset = 13, .song_name_length = 30},
     read_xtracker},
    {Kind::mikmod, {.type_name = "MikMod", .song_name_offset = 305}, read_mikmod},
    {Kind::mpeg_audio,
     {.type_name = "MPEG Audio stream",
      .reader_selector = no_reader,
      .charset = TextCharset::iso_8859_1},
     read_mpeg_audio},
    {Kind::riff_wave,
     {.type_name = "RIFF", .reader_selector = no_reader, .charset = TextCharset::iso_8859_1},
     read_riff_wave},
}};

constexpr bool rows_in_kind_order() {
    for (size_t i = 0; i < kinds.size(); ++i)
        if (kind_number(kinds[i].kind) != static_cast<int>(i) + 1) return false;
    return true;
}
static_assert(rows_in_kind_order(), "row i of the table describes kind i + 1");

const KindRow& row_of(Kind kind) {
    return kinds[static_cast<size_t>(kind_number(kind) - 1)];
}

} // namespace

const FormatDescriptor& descriptor_of(Kind kind) {
    return row_of(kind).descriptor;
}

void select_format(Kind kind, ModuleInfo& info) {
    info.current_descriptor = row_of(kind).descriptor;
    info.format_handler = row_of(kind).handler;
}

} // namespace sondrix
