/*
 * Maps a format kind to its fixed data and its reading function through one compile-time table,
 * and runs the read of a module from there. The rows stay constant: select_format copies a row
 * into info.current_descriptor, and the handler then corrects that copy with what the file itself
 * says. read_module joins the steps in a fixed order: copy the row, run the handler, lay out the
 * names from the plan it returns. Rows are found by position, so their order is checked when the
 * code is built.
 */
#include "formats/descriptor.h"

#include <array>

#include "formats/handlers.h"
#include "formats/module_info.h"
#include "formats/names.h"
#include "formats/offset32.h"

namespace sondrix {

namespace {

// Adding a kind means adding its row at the matching position.
struct KindRow {
    // Read only by the order check below; lookups go by index and never search for it.
    Kind kind;
    // Starting values, copied whole. The text of type_name sits inside the record, so a name may
    // have at most 24 characters before its terminating zero.
    FormatDescriptor descriptor;
    // Kinds may share a handler, which is not told the kind: read_protracker serves three rows,
    // and Octalyser differs there only by its row's 8 channels, Atari character set and type name.
    FormatHandler handler;
};

// One row per kind, in the order of the kinds; fields left out are 0.
constexpr std::array<KindRow, kind_count> kinds = {{
    {Kind::protracker,
     {.type_name = "Protracker/Noisetracker",
      .channel_count = 4,
      .song_name_length = 20,
      .names = {.first = 20, .stride = 30, .count = 31, .width = 22},
      .charset = TextCharset::iso_8859_1},
     read_protracker},
    {Kind::fasttracker_taketracker,
     {.type_name = "Fasttracker/Taketracker",
      .song_name_length = 20,
      .names = {.first = 20, .stride = 30, .count = 31, .width = 22}},
     read_fasttracker_taketracker},
    {Kind::scream_tracker_2,
     {.type_name = "Screamtracker 2",
      .channel_count = 4,
      .song_name_length = 21,
      .names = {.first = 48, .stride = 32, .count = 31, .width = 12}},
     read_scream_tracker_2},
    {Kind::soundtracker,
     {.type_name = "Soundtracker",
      .channel_count = 4,
      .song_name_length = 20,
      .names = {.first = 20, .stride = 30, .count = 15, .width = 22},
      .charset = TextCharset::iso_8859_1},
     read_soundtracker},
    {Kind::composer_669,
     {.type_name = "Composer 669",
      .channel_count = 8,
      .song_name_offset = 2,
      .song_name_length = 40,
      .names = {.first = 497, .stride = 25, .width = 13}},
     read_composer_669},
    {Kind::scream_tracker_3,
     {.type_name = "Screamtracker 3", .song_name_length = 28, .names = {.width = 28}},
     read_scream_tracker_3},
    {Kind::startrekker,
     {.type_name = "Startrekker",
      .channel_count = 4,
      .song_name_length = 20,
      .names = {.first = 20, .stride = 30, .count = 31, .width = 22},
      .charset = TextCharset::iso_8859_1},
     read_protracker},
    {Kind::fasttracker_2,
     {.type_name = "Fasttracker 2",
      .song_name_offset = 17,
      .song_name_length = 20,
      .names = {.width = 22}},
     read_fasttracker_2},
    {Kind::multitracker,
     {.type_name = "Multitracker",
      .song_name_offset = 4,
      .song_name_length = 20,
      .names = {.first = 66, .stride = 37, .width = 22}},
     read_multitracker},
    {Kind::octalyser,
     {.type_name = "Octalyser (Atari)",
      .channel_count = 8,
      .song_name_length = 20,
      .names = {.first = 20, .stride = 30, .count = 31, .width = 22},
      .charset = TextCharset::atari_st},
     read_protracker},
    {Kind::sbstudio_2, {.type_name = "SBStudio 2"}, read_sbstudio},
    {Kind::digitrakker,
     {.type_name = "Digitrakker", .song_name_length = 32, .names = {.width = 32}},
     read_digitrakker},
    {Kind::med,
     {.type_name = "MED/OctaMED",
      .song_name_length = 36,
      .names = {.width = 36},
      .charset = TextCharset::iso_8859_1},
     read_med},
    {Kind::stmik,
     {.type_name = "STMIK 0.2",
      .channel_count = 4,
      .song_name_length = 21,
      .names = {.stride = 80, .width = 28}},
     read_stmik},
    {Kind::extreme_tracker, {.type_name = "Extreme Tracker"}, read_extreme_tracker},
    {Kind::velvet_studio,
     {.type_name = "Velvet Studio", .song_name_offset = 8},
     read_velvet_studio},
    {Kind::impulse_tracker,
     {.type_name = "Impulse Tracker",
      .song_name_offset = 4,
      .song_name_length = 26,
      .names = {.width = 26}},
     read_impulse_tracker},
    {Kind::extended_669,
     {.type_name = "Composd1, Extended 669",
      .channel_count = 8,
      .song_name_offset = 2,
      .song_name_length = 40,
      .names = {.first = 497, .stride = 25, .width = 13}},
     read_composer_669},
    {Kind::farandole,
     {.type_name = "Farandole Composer",
      .song_name_offset = 4,
      .song_name_length = 40,
      .names = {.width = 32}},
     read_farandole},
    {Kind::ultra_tracker,
     {.type_name = "Ultra Tracker",
      .song_name_offset = 15,
      .song_name_length = 32,
      .names = {.first = 49, .stride = 64, .width = 32}},
     read_ultra_tracker},
    {Kind::disorder_tracker_2,
     {.type_name = "Disorder Tracker 2",
      .song_name_offset = 6,
      .song_name_length = 40,
      .names = {.width = 32}},
     read_disorder_tracker},
    {Kind::oktalyzer,
     {.type_name = "Oktalyzer (Amiga)",
      .names = {.stride = 32, .width = 20},
      .charset = TextCharset::iso_8859_1},
     read_oktalyzer},
    {Kind::poly_tracker,
     {.type_name = "Poly Tracker",
      .song_name_length = 28,
      .names = {.first = 656, .stride = 80, .width = 28}},
     read_poly_tracker},
    {Kind::x_tracker,
     {.type_name = "X-Tracker", .song_name_offset = 13, .song_name_length = 30},
     read_xtracker},
    {Kind::mikmod, {.type_name = "MikMod", .song_name_offset = 305}, read_mikmod},
    {Kind::mpeg_audio,
     {.type_name = "MPEG Audio stream", .charset = TextCharset::iso_8859_1},
     read_mpeg_audio},
    {Kind::riff_wave, {.type_name = "RIFF", .charset = TextCharset::iso_8859_1}, read_riff_wave},
}};

// Evaluated by the static_assert, so two swapped rows stop the build instead of sending files to
// the wrong handler. Index 0 must hold kind number 1, and index 26 number 27.
constexpr bool rows_in_kind_order() {
    for (size_t i = 0; i < kinds.size(); ++i)
        if (kind_number(kinds[i].kind) != static_cast<int>(i) + 1) return false;
    return true;
}
static_assert(rows_in_kind_order(), "row i of the table describes kind i + 1");

// Kind numbers start at 1, so Multitracker, number 9, is at index 8. The index is not checked: the
// kind must be one of the table's.
const KindRow& row_of(Kind kind) {
    return kinds[static_cast<size_t>(kind_number(kind) - 1)];
}

} // namespace

// Offset and length change together. Offset 0 is a real place, where Protracker keeps its song
// name, so it is length 0 that says there is no name. An offset of 4294967296 does not fit 32 bits
// and gives 0 and 0. The length comes by value, so a caller may pass d.song_name_length itself to
// keep the row's width, as the Digitrakker handler does.
void place_song_name(FormatDescriptor& d, uint64_t offset, uint32_t length) {
    std::optional<uint32_t> at = offset32(offset);
    d.song_name_offset = at.value_or(0);
    d.song_name_length = at ? length : 0;
}

// The reference points into the constant table and stays valid for the whole run, which lets
// identify keep its address. Fields that a handler fills in per file still have the row's value
// here, such as 0 channels for Digitrakker.
const FormatDescriptor& descriptor_of(Kind kind) {
    return row_of(kind).descriptor;
}

// Overwrites the whole descriptor, so nothing an earlier handler stored in it carries over to the
// next file.
void select_format(Kind kind, ModuleInfo& info) {
    info.current_descriptor = row_of(kind).descriptor;
}

void read_module(Kind kind, Reader& stream, Reader& names, ModuleInfo& info,
                 MessageLocator& locator) {
    // Must come before the handler, which reads widths from the copied row: the Digitrakker one
    // takes its name width of 32 from there. Selecting afterwards would also wipe out the channel
    // count and song length it had stored.
    select_format(kind, info);
    // The handler is an argument here, so it has finished before lay_out_names starts, and the
    // names are laid out with info as the handler left it.
    lay_out_names(names, row_of(kind).handler(stream, info, locator), info);
}

} // namespace sondrix
