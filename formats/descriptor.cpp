#include "formats/descriptor.h"

#include "formats/handlers.h"
#include "formats/module_info.h"

namespace sondrix {

namespace {

constexpr uint32_t all_ones = separate_lists;

struct KindRow {
    FormatDescriptor descriptor;
    FormatHandler handler;
};

// Row k is format kind k (row 0 unused). Columns: type name, name width,
// name count, channels, first name offset, name stride, song name offset,
// song name length, reader, sample count, song length.
const KindRow kinds[kind_count + 1] = {
    {{"", 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, nullptr},
    {{"Protracker/Noisetracker", 22, 31, 4, 20, 30, 0, 20, 0, 0, 0}, read_protracker},
    {{"Fasttracker/Taketracker", 22, 31, 0, 20, 30, 0, 20, 0, 0, 0}, read_fasttracker_taketracker},
    {{"Screamtracker 2", 12, 31, 4, 48, 32, 0, 21, 0, 0, 0}, read_scream_tracker_2},
    {{"Soundtracker", 22, 15, 4, 20, 30, 0, 20, 0, 0, 0}, read_soundtracker},
    {{"Composer 669", 13, 0, 8, 497, 25, 2, 40, 0, 0, 0}, read_composer_669},
    {{"Screamtracker 3", 28, 0, 0, 0, 0, 0, 28, 0, 0, 0}, read_scream_tracker_3},
    {{"Startrekker", 22, 31, 4, 20, 30, 0, 20, 0, 0, 0}, read_protracker},
    {{"Fasttracker 2", 22, 0, 0, 0, 0, 17, 20, 1, 0, 0}, read_fasttracker_2},
    {{"Multitracker", 22, 0, 0, 66, 37, 4, 20, 0, 0, 0}, read_multitracker},
    {{"Octalyser (Atari)", 22, 31, 8, 20, 30, 0, 20, 0, 0, 0}, read_protracker},
    {{"SBStudio 2", 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, read_sbstudio},
    {{"Digitrakker", 32, 0, 0, 0, 0, 0, 32, 1, 0, 0}, read_digitrakker},
    {{"MED/OctaMED", 36, 0, 0, 0, 0, 0, 36, 0, 0, 0}, read_med},
    {{"STMIK 0.2", 28, 0, 4, 0, 80, 0, 21, 0, 0, 0}, read_stmik},
    {{"Extreme Tracker", 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, read_extreme_tracker},
    {{"Velvet Studio", 0, 0, 0, 0, 0, 8, 0, 1, 0, 0}, read_velvet_studio},
    {{"Impulse Tracker", 26, 0, 0, all_ones, 0, 4, 26, 1, 0, 0}, read_impulse_tracker},
    {{"Composd1, Extended 669", 13, 0, 8, 497, 25, 2, 40, 0, 0, 0}, read_composer_669},
    {{"Farandole Composer", 32, 0, 0, 0, 0, 4, 40, 0, 0, 0}, read_farandole},
    {{"Ultra Tracker", 32, 0, 0, 49, 64, 15, 32, 0, 0, 0}, read_ultra_tracker},
    {{"Disorder Tracker 2", 32, 0, 0, 0, 0, 6, 40, 0, 0, 0}, read_disorder_tracker},
    {{"Oktalyzer (Amiga)", 20, 0, 0, 0, 32, 0, 0, 0, 0, 0}, read_oktalyzer},
    {{"Poly Tracker", 28, 0, 0, 656, 80, 0, 28, 0, 0, 0}, read_poly_tracker},
    {{"X-Tracker", 0, 0, 0, 0, 0, 13, 30, 0, 0, 0}, read_xtracker},
    {{"MikMod", 0, 0, 0, 0, 0, 305, 0, 0, 0, 0}, read_mikmod},
    {{"MPEG Audio stream", 0, 0, 0, 0, 0, 0, 0, 2, 0, 0}, read_mpeg_audio},
    {{"RIFF", 0, 0, 0, 0, 0, 0, 0, 2, 0, 0}, read_riff_wave},
};

} // namespace

const FormatDescriptor& descriptor_of(int kind) {
    return kinds[kind >= 1 && kind <= kind_count ? kind : 0].descriptor;
}

void select_format(int kind, ModuleInfo& info) {
    int row = kind >= 1 && kind <= kind_count ? kind : 0;
    info.current_descriptor = kinds[row].descriptor;
    info.format_handler = kinds[row].handler;
}

} // namespace sondrix
