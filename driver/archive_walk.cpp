/*
 * Looks inside a file that holds other files and puts each readable member through the same
 * examination as a file of its own. The walk tries the package and ArcFS readers first, then a
 * cheap signature check, and only then sets up libarchive. An empty optional means the source was
 * not taken as an archive here; a result means it was dealt with, even if only by a notice.
 * Archives opened here draw on one shared unpack pool, and depth grows by one per level.
 */
#include "driver/archive_walk.h"

#include "driver/archive_signature.h"
#include "driver/package_walk.h"
#include "text/text.h"

namespace sondrix {

std::string last_part(const std::string& path) {
    size_t slash = path.find_last_of("/\\");
    // Both separators count, so "songs/old\a.mod" gives "a.mod"; a path ending in a separator
    // gives an empty string.
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string unreadable_notice(const std::string& name, const std::string& reason) {
    return format_text("Error opening %-12s : %s", name.c_str(), reason.c_str());
}

// True means the refusal has already been reported, so the caller must stop without a second
// notice.
bool ArchiveContents::nested_too_deep(const IncomingFile& file, const std::string& shown) {
    if (file.depth < max_archive_depth) return false;
    constexpr const char too_deep[] = "archive nested too deep, skipped";
    listener_.not_read(file.archive, file.member_name, too_deep,
                       format_text("Error loading %-12s : %s", shown.c_str(), too_deep));
    return true;
}

FileOutcome ArchiveContents::examine_member(std::unique_ptr<ByteSource> source,
                                            const std::string& archive, const std::string& member,
                                            int depth, std::function<ContentHash()> hash) {
    IncomingFile incoming(std::move(source), last_part(member), nullptr);
    incoming.member_name = member;
    incoming.archive = archive;
    incoming.depth = depth;
    incoming.streamed_hash = std::move(hash);
    FileOutcome outcome = examine_file(std::move(incoming), show_, info_, options_);
    listener_.examined(outcome, archive, member);
    return outcome;
}

void ArchiveContents::member_notices(const std::string& member, bool cut,
                                     const std::string& error) {
    const std::string shown_member = options_.folder + member;
    // At most one notice per member: a cut hides the error text.
    if (cut) {
        listener_.notice(
            format_text("Error reading %-12s : only partly unpacked (at most %d MiB at once)",
                        shown_member.c_str(), static_cast<int>(member_memory_cap >> 20)));
    } else if (!error.empty()) {
        listener_.notice(
            format_text("Error reading %-12s : %s", shown_member.c_str(), error.c_str()));
    }
}

std::optional<ViewerResult> ArchiveContents::walk(ByteSource& source, const IncomingFile& file) {
    // An Unreal package holds modules as an archive holds members.
    if (std::optional<ViewerResult> left =
            walk_package(source, file, show_, info_, listener_, options_))
        return left;
    if (std::optional<ViewerResult> left = walk_arcfs(source, file)) return left;
    // Most files of no kind are plainly no archive: libarchive is not set up.
    if (!might_be_archive(source)) return std::nullopt;
    const std::string& name = file.notice_name();
    // With -r the notices name the archive with its folder.
    const std::string shown = options_.folder + name;
    std::unique_ptr<Archive> archive = Archive::open(source, file.name, pool_);
    if (!archive) return std::nullopt;
    // Must come before the first member is read, since the hash is fed while bytes are unpacked.
    if (options_.hash) archive->hash_members();
    ArchiveStep step = archive->next();
    // No members at all: the file is left to the caller as if it were no archive.
    if (step == ArchiveStep::end) return std::nullopt;
    // Checked only once a first step exists, so a deep file that is no archive draws no such
    // notice.
    if (nested_too_deep(file, shown)) return ViewerResult::next;
    for (; step != ArchiveStep::end; step = archive->next()) {
        if (step == ArchiveStep::failed) {
            const std::string& reason = archive->error_text();
            listener_.not_read(
                file.archive, file.member_name, reason,
                format_text("Error reading %-12s : %s", shown.c_str(), reason.c_str()));
            // Members already examined still count, so the walk ends as handled.
            break;
        }
        std::string member = name + "/" + archive->member_path();
        if (step == ArchiveStep::unreadable) {
            listener_.unreadable(name, member, archive->member_error());
            continue;
        }
        std::function<ContentHash()> hash;
        // Borrows the local archive and hashes its current member, so it must run before next()
        // moves on.
        if (options_.hash) hash = [&archive] { return archive->member_hash(); };
        FileOutcome outcome =
            examine_member(archive->member_source(), name, member, file.depth + 1, hash);
        // The cut flag and error are complete only after the examination has read the member, and
        // belong to it only until next().
        member_notices(member, archive->member_cut(), archive->member_error());
        if (outcome.answer.result == ViewerResult::quit) return ViewerResult::quit;
    }
    return ViewerResult::next;
}

} // namespace sondrix
