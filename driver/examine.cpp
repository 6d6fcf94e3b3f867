#include "driver/examine.h"

#include "formats/detect.h"
#include "formats/module_info.h"
#include "formats/names.h"

namespace sondrix {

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

FileOutcome examine_file(IncomingFile file, FileShow& show, ModuleInfo& info) {
    FileOutcome outcome;
    set_cell(info.file_name, sizeof info.file_name, file.name.c_str());
    {
        OpenFile open(std::move(file.source));
        MessageLocator locator;
        outcome.found = identify_file(open, info, locator);
        if (outcome.found.kind)
            outcome.answer = show.show(open, *outcome.found.kind, locator, info);
        free_song_message(info.message);
    } // closed here, before it is removed
    if (outcome.answer.marked_deleted && file.removal) {
        std::string reason = file.removal->remove();
        if (!reason.empty()) outcome.removal_failure = std::move(reason);
    }
    return outcome;
}

} // namespace sondrix
