// The members of an archive, each examined by the per-file sequence as a
// file of its own, with the notices about what could not be read. An
// archive inside an archive is opened too, one inside that is not.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "driver/archive.h"
#include "driver/examine.h"

namespace sondrix {

// A file on disk is at depth 0, the members of its archive at 1; the
// members of an archive found there are at 2, and archives among them are
// not opened.
inline constexpr int max_archive_depth = 2;

// Who hears of each member: the run, for its notices.
class MemberListener {
  public:
    virtual ~MemberListener() = default;
    // After each member's examination: the archive it lies in, by its own
    // whole name, and the member's whole name, "archive/member path".
    virtual void examined(const FileOutcome& outcome, const std::string& archive,
                          const std::string& name) = 0;
    // A member that cannot be read (encrypted, say) and is skipped.
    virtual void unreadable(const std::string& archive, const std::string& name,
                            const std::string& reason) = 0;
    // An archive that cannot be read on (cut short, nested too deep, its
    // budget spent): the archive it lies in and its whole name, both empty
    // for the file on disk, why, and the report's notice line.
    virtual void not_read(const std::string& archive, const std::string& name,
                          const std::string& reason, const std::string& line) = 0;
    // A notice line about an archive or a member.
    virtual void notice(const std::string& line) = 0;
};

// The notice about a member that cannot be read.
std::string unreadable_notice(const std::string& name, const std::string& reason);

class ArchiveContents final : public ContentsWalk {
  public:
    // Members are examined with the file's options.
    ArchiveContents(FileShow& show, ModuleInfo& info, MemberListener& listener,
                    const ExamineOptions& options)
        : show_(show), info_(info), listener_(listener), options_(options) {
        options_.contents = this;
    }
    std::optional<ViewerResult> walk(ByteSource& source, const IncomingFile& file) override;

  private:
    // An ArcFS archive of RISC OS, read here (driver/arcfs.h); none for a
    // file that is not one.
    std::optional<ViewerResult> walk_arcfs(ByteSource& source, const IncomingFile& file);
    // At the depth where archives are no longer opened: says so.
    bool nested_too_deep(const IncomingFile& file, const std::string& shown);
    // Examines a member of the archive named name at depth.
    FileOutcome examine_member(std::unique_ptr<ByteSource> source, const std::string& archive,
                               const std::string& member, int depth,
                               std::function<ContentHash()> hash = {});
    // The notices after a member: cut by the limit, or its data's fault.
    void member_notices(const std::string& member, bool cut, const std::string& error);

    FileShow& show_;
    ModuleInfo& info_;
    MemberListener& listener_;
    ExamineOptions options_;
    UnpackPool pool_; // shared by the archives inside
};

// The last part of a member path, as a file on disk shows its name.
std::string last_part(const std::string& path);

} // namespace sondrix
