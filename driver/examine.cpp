#include "driver/examine.h"

#include "driver/report.h"
#include "driver/system.h"
#include "formats/detect.h"
#include "formats/module_info.h"
#include "formats/names.h"

namespace sondrix {

int unidentified_result(const Identification& found) {
    switch (found.packed) {
    case PackedKind::powerpacker:
        return examined_powerpacker;
    case PackedKind::music_module_compressor:
        return examined_mmc;
    case PackedKind::none:
        break;
    }
    return examined_unknown;
}

Identification identify_file(OpenFile& file, ModuleInfo& info, MessageLocator& locator) {
    locator = MessageLocator{};
    info.reset();
    info.file_size = file.handle.size();

    Identification found = identify(file.handle);
    if (!found.kind) return found;
    select_format(*found.kind, info);
    if (info.format_handler != nullptr) info.format_handler(file.stream, info, locator);
    switch (info.current_descriptor.reader_selector) {
    case no_reader:
        break;
    case two_list_reader:
        read_two_lists(file.handle, info);
        break;
    default:
        read_single_list(file.handle, info);
        break;
    }
    return found;
}

int examine_file(OpenFile& file, ModuleInfo& info, OutputStream& out, FileViewer* viewer,
                 bool* remove_file) {
    if (remove_file != nullptr) *remove_file = false;
    MessageLocator locator;
    Identification found = identify_file(file, info, locator);
    if (!found.kind) return unidentified_result(found);
    if (viewer != nullptr) {
        ViewerOutcome outcome = viewer->show(file.stream, *found.kind, locator, info);
        free_song_message(info.message);
        if (remove_file != nullptr) *remove_file = outcome.remove_file;
        return outcome.result;
    }
    write_console_report_main(info, out);
    if (locator.offset != 0) write_console_report_message(file.stream, locator, info, out);
    out.write("\n");
    return examined_next;
}

} // namespace sondrix
