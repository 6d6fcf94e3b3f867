// The members of an ArcFS archive, walked as libarchive's are: each file
// examined as "archive/folder/name", the folders giving only the path.
#include "driver/arcfs.h"
#include "driver/archive_walk.h"
#include "text/text.h"

namespace sondrix {

// Answers nullopt before any notice is given when the source is not ArcFS or lists no files.
// Otherwise the answer is next, or quit as soon as a member's examination asks for it.
std::optional<ViewerResult> ArchiveContents::walk_arcfs(ByteSource& source,
                                                        const IncomingFile& file) {
    Reader reader(source);
    std::optional<ArcfsDirectory> directory = ArcfsDirectory::open(reader);
    if (!directory) return std::nullopt;
    ArcfsMember entry;
    ArcfsStep step = directory->next(entry);
    // As an archive with no files in it: no kind.
    if (step == ArcfsStep::end) return std::nullopt;
    const std::string& name = file.notice_name();
    const std::string shown = options_.folder + name;
    if (nested_too_deep(file, shown)) return ViewerResult::next;
    pool_.start_budget(source.size());
    // Only reports the reason; the loop is left by the break after each call.
    auto stop = [&](const char* reason) {
        listener_.not_read(file.archive, file.member_name, reason,
                           format_text("Error reading %-12s : %s", shown.c_str(), reason));
    };
    for (; step != ArcfsStep::end; step = directory->next(entry)) {
        if (step == ArcfsStep::cut_short) {
            stop("the directory is cut short");
            break;
        }
        // Asked before each member, since the ones before it, or archives inside them, may have
        // used up the budget.
        if (pool_.spent()) {
            stop(too_much_to_unpack);
            break;
        }
        std::string member = name + "/" + shown_name(entry.path.c_str());
        // Whichever is smaller, the free memory or the budget left, bounds what this member may
        // unpack to.
        ArcfsData data =
            read_arcfs_member(reader, entry, std::min(pool_.room(), pool_.budget_left()));
        if (!data.source) {
            listener_.unreadable(name, member, data.error);
            continue;
        }
        // The unpacked total only grows here, while held is given back once the member is
        // examined. Stored members add 0 to both.
        pool_.unpacked += data.held;
        pool_.held += data.held;
        FileOutcome outcome = examine_member(std::move(data.source), name, member, file.depth + 1);
        pool_.held -= data.held;
        member_notices(member, data.cut, data.error);
        if (outcome.answer.result == ViewerResult::quit) return ViewerResult::quit;
    }
    return ViewerResult::next;
}

} // namespace sondrix
