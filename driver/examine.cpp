/*
 * Takes one file from its source to the user's answer. examine_file opens it, has identify_file
 * name its kind and fill the record, then shows it, or offers a file of no kind to the contents
 * walk unless it is a packed module. The record is shared by all the steps, so each relies on what
 * the earlier ones left in it.
 */
#include "driver/examine.h"

#include "formats/detect.h"
#include "formats/module_facts.h"
#include "formats/module_info.h"
#include "formats/playing_time.h"

namespace sondrix {

Identification identify_file(OpenFile& file, ModuleInfo& info, MessageLocator& locator) {
    locator = MessageLocator{};
    // examine_file sets the file name, facts_wanted and shown_path before this call, so reset must
    // leave them alone.
    info.reset();
    info.file_size = file.handle.size();

    Identification found = identify(file.handle);
    if (!found.kind) return found;
    read_module(*found.kind, file.stream, file.handle, info, locator);
    if (info.facts_wanted) read_module_facts(*found.kind, file.stream, info, info.facts);
    return found;
}

ContentHash content_hash_of(OpenFile& file) {
    // Hashes the source, not the readers, which may be reading decoded bytes.
    return file.streamed_hash ? file.streamed_hash() : hash_whole(file.source);
}

FileOutcome examine_file(IncomingFile file, FileShow& show, ModuleInfo& info,
                         const ExamineOptions& options) {
    FileOutcome outcome;
    set_cell(info.file_name, sizeof info.file_name, file.name.c_str());
    info.facts_wanted = options.facts;
    info.shown_path = options.folder.empty() ? std::string() : options.folder + file.notice_name();
    {
        OpenFile open(std::move(file.source));
        open.streamed_hash = std::move(file.streamed_hash);
        MessageLocator locator;
        outcome.found = identify_file(open, info, locator);
        Deletable deletable = file.depth > 0 ? Deletable::inside_archive : Deletable::yes;
        if (outcome.found.kind) {
            Kind kind = *outcome.found.kind;
            if (options.playing_time) {
                info.playing_time = find_playing_time(kind, open.stream, info,
                                                      info.facts_wanted ? &info.facts : nullptr);
                show_playing_time(*info.playing_time, info);
            }
            outcome.answer = show.show(open, kind, locator, info, deletable);
        } else if (!outcome.found.packed_module() && options.contents != nullptr) {
            // The walk gets open.source because file.source was moved from above; no result means
            // the file held nothing to examine.
            if (std::optional<ViewerResult> left = options.contents->walk(open.source, file)) {
                outcome.held_files = true;
                outcome.answer.result = *left;
            }
        }
        free_song_message(info.message);
    } // closed here, before it is removed
    // An empty reason from remove means success; a member without a remover is left alone even
    // when marked.
    if (outcome.answer.marked_deleted && file.removal) {
        std::string reason = file.removal->remove();
        if (!reason.empty()) outcome.removal_failure = std::move(reason);
    }
    return outcome;
}

} // namespace sondrix
