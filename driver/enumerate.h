// Turns one file pattern into a sequence of files found, in name order;
// each is opened where it is examined.
// With the recursive rule, folders given or matched are walked to any
// depth: a folder's files in byte order of their names, then its folders
// in the same order, each walked before the next.
#pragma once

#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "driver/ports.h"

namespace sondrix {

enum MatchResult { match_none = 0, match_found = 1, match_failed = -2 };

// A file the walk found, not yet opened.
struct FoundFile {
    std::string name; // the last part of its path
    std::string path;
    std::shared_ptr<const KeptFolder> folder; // the folder listed, or none for a name given
};

// Opens a file found; safe on any thread. No source, with the reason,
// when it cannot be opened (error.not_regular: it is no longer a match).
OpenedFile open_found(FileSystem& fs, const FoundFile& file, OpenError& error, Removal removal);

struct WalkRules {
    bool recursive = false;
    // Symbolic links to folders are walked too; a folder reached again
    // (a loop of links) is reported once and not walked again.
    bool follow_links = false;
    // Every pattern is a name: "*", "?" and "[" are characters of it.
    bool literal = false;
};

class FileSearch {
  public:
    explicit FileSearch(FileSystem& fs, WalkRules rules = {})
        : fs_(fs), rules_(rules), most_folders_held_(fs.folders_to_hold()) {}

    // On match_found and match_failed, name() and path() tell which file;
    // on match_failed (a folder that cannot be read), error() tells why.
    MatchResult find_first(const std::string& pattern);
    MatchResult find_next();
    void end_search();

    // What the walk met before the last match: folders that could not be
    // read and loops, one notice each, in the order met.
    std::vector<std::string> take_notices() { return std::move(notices_); }

    const FoundFile& found() const { return found_; }
    // The match handed on, which the search no longer needs.
    FoundFile take_found() { return std::move(found_); }
    const std::string& name() const { return found_.name; }
    const std::string& path() const { return found_.path; }
    const OpenError& error() const { return error_; }

    // Whether the folders of the files handed out that are still held (by
    // files not yet examined, each folder a descriptor) are many: then the
    // files are to be examined before the walk goes on.
    bool many_folders_held();

  private:
    // One folder on the way down: what is left of its files and folders.
    // Only the folder being listed from is held open by the walk (and by
    // its files until they are examined): one above is opened again from
    // below (its "..") when the walk comes back to it, so that any depth
    // takes a few descriptors.
    struct Level {
        size_t prefix_end = 0;                    // its path with its '/' in path_, or none
        std::shared_ptr<const KeptFolder> folder; // its files are opened from it
        std::optional<FolderIdentity> id;
        std::vector<std::string> files;
        std::vector<std::string> folders;
        size_t next_file = 0;
        size_t next_folder = 0;
        bool handed = false; // folder went out with a file
    };

    // Adds the level of a folder to walk, opened from the level at the top
    // (none: by its path); false when it is not walked.
    bool enter_folder(const std::string& name, bool from_top);
    void add_level(std::shared_ptr<const KeptFolder> folder, std::optional<FolderIdentity> id,
                   std::vector<DirectoryEntry> entries, const std::string& pattern);
    // Leaves the top level; the one below it is opened again when it must be.
    void leave_level();
    std::string level_path(const Level& level) const;

    FileSystem& fs_;
    WalkRules rules_;
    std::vector<Level> levels_;
    std::string path_; // the top level's path with its '/'
    std::set<FolderIdentity> walked_;
    std::vector<std::weak_ptr<const KeptFolder>> handed_;
    size_t most_folders_held_;
    std::vector<std::string> notices_;
    FoundFile found_;
    OpenError error_;
};

// The words for why an open failed, as the notices give them.
std::string open_error_reason(const OpenError& error);

// Everything up to and including the last '/'.
std::string directory_part(const std::string& path);
bool has_wildcard(const std::string& text);

} // namespace sondrix
