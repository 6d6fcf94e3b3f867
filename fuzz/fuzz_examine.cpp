// The whole examination of one file held in memory, with its playing time
// and its console report, the way a console run with -t treats each file
// it is given.
#include <cstddef>
#include <cstdint>
#include <memory>

#include "driver/examine.h"
#include "driver/report.h"
#include "formats/module_info.h"
#include "formats/playing_time.h"

using namespace sondrix;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // One record for the whole run, as in a real run, so that state left
    // behind by one file is seen by the next.
    static ModuleInfo* info = new ModuleInfo;
    info->facts_wanted = true; // the catalogue forms' facts and songs too
    OpenFile file(std::make_unique<MemorySource>(data, size));
    set_cell(info->file_name, sizeof info->file_name, "fuzz.mod");
    MessageLocator locator;
    Identification found = identify_file(file, *info, locator);
    if (!found.kind) return 0;
    show_playing_time(find_playing_time(*found.kind, file.stream, *info, &info->facts), *info);
    std::string report = console_report_main(*info);
    if (locator.offset != 0) report += console_report_message(file.stream, locator, *info);
    return 0;
}
