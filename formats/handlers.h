// One handler per format, each in its own file. They read what the
// descriptor row cannot hold and leave tables for the name reader.
#pragma once

#include "formats/descriptor.h"

namespace sondrix {

#define SONDRIX_HANDLER(name) void name(Reader& stream, ModuleInfo& info, MessageLocator& locator)

SONDRIX_HANDLER(read_protracker);              // kinds 1, 7, 10
SONDRIX_HANDLER(read_fasttracker_taketracker); // kind 2
SONDRIX_HANDLER(read_soundtracker);            // kind 4
SONDRIX_HANDLER(read_scream_tracker_2);        // kind 3
SONDRIX_HANDLER(read_scream_tracker_3);        // kind 6
SONDRIX_HANDLER(read_stmik);                   // kind 14
SONDRIX_HANDLER(read_fasttracker_2);           // kind 8
SONDRIX_HANDLER(read_impulse_tracker);         // kind 17
SONDRIX_HANDLER(read_composer_669);            // kinds 5, 18
SONDRIX_HANDLER(read_multitracker);            // kind 9
SONDRIX_HANDLER(read_disorder_tracker);        // kind 21
SONDRIX_HANDLER(read_poly_tracker);            // kind 23
SONDRIX_HANDLER(read_farandole);               // kind 19
SONDRIX_HANDLER(read_ultra_tracker);           // kind 20
SONDRIX_HANDLER(read_extreme_tracker);         // kind 15
SONDRIX_HANDLER(read_velvet_studio);           // kind 16
SONDRIX_HANDLER(read_mikmod);                  // kind 25
SONDRIX_HANDLER(read_med);                     // kind 13
SONDRIX_HANDLER(read_digitrakker);             // kind 12
SONDRIX_HANDLER(read_oktalyzer);               // kind 22
SONDRIX_HANDLER(read_sbstudio);                // kind 11
SONDRIX_HANDLER(read_xtracker);                // kind 24
SONDRIX_HANDLER(read_mpeg_audio);              // kind 26
SONDRIX_HANDLER(read_riff_wave);               // kind 27

} // namespace sondrix
