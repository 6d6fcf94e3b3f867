// One handler per format, each in its own file. They read what the
// descriptor row cannot hold and say where the names are.
#pragma once

#include "formats/descriptor.h"

namespace sondrix {

#define SONDRIX_HANDLER(name)                                                                      \
    NamePlan name(Reader& stream, ModuleInfo& info, MessageLocator& locator)

SONDRIX_HANDLER(read_protracker); // protracker, startrekker, octalyser
SONDRIX_HANDLER(read_fasttracker_taketracker);
SONDRIX_HANDLER(read_soundtracker);
SONDRIX_HANDLER(read_scream_tracker_2);
SONDRIX_HANDLER(read_scream_tracker_3);
SONDRIX_HANDLER(read_stmik);
SONDRIX_HANDLER(read_fasttracker_2);
SONDRIX_HANDLER(read_impulse_tracker);
SONDRIX_HANDLER(read_composer_669); // composer_669, extended_669
SONDRIX_HANDLER(read_multitracker);
SONDRIX_HANDLER(read_disorder_tracker);
SONDRIX_HANDLER(read_poly_tracker);
SONDRIX_HANDLER(read_farandole);
SONDRIX_HANDLER(read_ultra_tracker);
SONDRIX_HANDLER(read_extreme_tracker);
SONDRIX_HANDLER(read_velvet_studio);
SONDRIX_HANDLER(read_mikmod);
SONDRIX_HANDLER(read_med);
SONDRIX_HANDLER(read_digitrakker);
SONDRIX_HANDLER(read_oktalyzer);
SONDRIX_HANDLER(read_sbstudio);
SONDRIX_HANDLER(read_xtracker);
SONDRIX_HANDLER(read_mpeg_audio);
SONDRIX_HANDLER(read_riff_wave);

} // namespace sondrix
