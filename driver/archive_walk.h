// The members of an archive, each handed on as a file of its own, with the
// notices about what could not be read. Archives inside archives are opened
// one level deep.
#pragma once

#include <memory>
#include <string>

#include "driver/archive.h"

namespace sondrix {

// A file on disk is at depth 0, a member of its archive at 1; the members
// of an archive found there are at 2 and are not opened further.
inline constexpr int max_archive_depth = 2;

class MemberExaminer {
  public:
    virtual ~MemberExaminer() = default;
    // Examines one member: name is "archive/member path", depth its own.
    // False ends the walk (the user quit).
    virtual bool examine_member(std::unique_ptr<ByteSource> source, const std::string& name,
                                int depth) = 0;
    // One notice line, for the run's message output.
    virtual void notice(const std::string& line) = 0;
};

enum class WalkResult {
    not_an_archive, // also an archive with no files at all in it
    walked,
    quit,
};

// Walks source when it is an archive or compressed stream; name is how the
// user knows it and depth its own depth.
WalkResult walk_archive(ByteSource& source, const std::string& name, int depth, UnpackPool& pool,
                        MemberExaminer& examiner);

// The last part of a member path, as a file on disk shows its name.
std::string last_part(const std::string& path);

} // namespace sondrix
