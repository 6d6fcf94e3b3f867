#include "driver/archive_walk.h"

#include "formats/text.h"

namespace sondrix {

std::string last_part(const std::string& path) {
    size_t slash = path.find_last_of("/\\");
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

WalkResult walk_archive(ByteSource& source, const std::string& name, int depth, UnpackPool& pool,
                        MemberExaminer& examiner) {
    std::unique_ptr<Archive> archive = Archive::open(source, last_part(name), pool);
    if (!archive) return WalkResult::not_an_archive;
    ArchiveStep step = archive->next();
    if (step == ArchiveStep::end) return WalkResult::not_an_archive;
    if (depth >= max_archive_depth) {
        examiner.notice(
            format_text("Error loading %-12s : archive nested too deep, skipped", name.c_str()));
        return WalkResult::walked;
    }
    for (; step != ArchiveStep::end; step = archive->next()) {
        if (step == ArchiveStep::failed) {
            examiner.notice(format_text("Error reading %-12s : %s", name.c_str(),
                                        archive->error_text().c_str()));
            break;
        }
        std::string member = name + "/" + archive->member_path();
        if (step == ArchiveStep::unreadable) {
            examiner.notice(format_text("Error opening %-12s : %s", member.c_str(),
                                        archive->member_error().c_str()));
            continue;
        }
        bool go_on = examiner.examine_member(archive->member_source(), member, depth + 1);
        if (archive->member_cut()) {
            examiner.notice(
                format_text("Error reading %-12s : only partly unpacked (at most %d MiB at once)",
                            member.c_str(), static_cast<int>(member_memory_cap >> 20)));
        } else if (!archive->member_error().empty()) {
            examiner.notice(format_text("Error reading %-12s : %s", member.c_str(),
                                        archive->member_error().c_str()));
        }
        if (!go_on) return WalkResult::quit;
    }
    return WalkResult::walked;
}

} // namespace sondrix
