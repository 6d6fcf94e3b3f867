#include "driver/enumerate.h"

#include <algorithm>

namespace sondrix {

std::string directory_part(const std::string& path) {
    size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

std::string open_error_reason(const OpenError& error) {
    switch (error.number) {
    case open_error_missing:
        return "No such file or directory";
    case open_error_too_many_files:
        return "Too many open files";
    case open_error_denied:
        return "Permission denied";
    default:
        return error.text;
    }
}

bool has_wildcard(const std::string& text) {
    return text.find_first_of("*?[") != std::string::npos;
}

MatchResult FileSearch::find_first(const std::string& pattern) {
    end_search();
    std::string dir = directory_part(pattern);
    std::string last = pattern.substr(dir.size());
    if (last.empty() || rules_.literal || !has_wildcard(last)) {
        // An exact name finds hidden files too; a folder only when walked.
        EntryType type = fs_.entry_type(pattern);
        if (type == EntryType::directory && rules_.recursive) {
            enter_folder(pattern);
        } else if ((type == EntryType::regular || type == EntryType::unreachable) &&
                   !last.empty()) {
            // One that cannot be reached is opened, which tells why.
            levels_.push_back(Level{dir, nullptr, {last}, {}});
        }
    } else {
        std::vector<DirectoryEntry> entries;
        OpenError error;
        if (!fs_.list_directory(dir, entries, error)) {
            // A folder that is missing holds no match; one that cannot be
            // read is a failure the user must see.
            if (error.number == open_error_missing || error.not_regular) return match_none;
            found_ = FoundFile{dir, dir, nullptr};
            error_ = error;
            return match_failed;
        }
        add_level(dir, std::move(entries), last);
    }
    return find_next();
}

void FileSearch::add_level(std::string prefix, std::vector<DirectoryEntry> entries,
                           const std::string& pattern) {
    Level level{std::move(prefix), fs_.listed_folder(), {}, {}};
    // The names taken, sorted where they stand: a folder of a collection
    // holds thousands, and moving a name costs more than moving a pointer.
    std::vector<std::string*> files;
    std::vector<std::string*> folders;
    files.reserve(entries.size());
    // "*" takes every name that is not hidden: no need to ask fnmatch.
    const bool every_name = pattern.empty() || pattern == "*";
    for (DirectoryEntry& e : entries) {
        // Names beginning with a dot stay hidden from wildcards and walks.
        if (e.name.empty() || e.name[0] == '.') continue;
        if (!every_name && !fs_.matches(pattern, e.name)) continue;
        if (e.type == EntryType::regular) {
            files.push_back(&e.name);
        } else if (e.type == EntryType::directory && rules_.recursive &&
                   (!e.link || rules_.follow_links)) {
            folders.push_back(&e.name);
        }
    }
    // Byte order, so that runs over the same files are repeatable.
    auto in_order = [](std::vector<std::string*>& names, std::vector<std::string>& to) {
        std::sort(names.begin(), names.end(),
                  [](const std::string* a, const std::string* b) { return *a < *b; });
        to.reserve(names.size());
        for (std::string* name : names) to.push_back(std::move(*name));
    };
    in_order(files, level.files);
    in_order(folders, level.folders);
    levels_.push_back(std::move(level));
}

bool FileSearch::enter_folder(const std::string& path) {
    if (std::optional<FolderIdentity> id = fs_.folder_identity(path)) {
        if (!walked_.insert(*id).second) {
            notices_.push_back("Folder " + path + " : walked already");
            return false;
        }
    }
    std::vector<DirectoryEntry> entries;
    OpenError error;
    if (!fs_.list_directory(path, entries, error)) {
        notices_.push_back("Error reading folder " + path + " : " + open_error_reason(error));
        return false;
    }
    add_level(path.ends_with('/') ? path : path + '/', std::move(entries), "");
    return true;
}

MatchResult FileSearch::find_next() {
    while (!levels_.empty()) {
        Level& level = levels_.back();
        if (level.next_file < level.files.size()) {
            std::string& name = level.files[level.next_file++];
            std::string path; // made once at its length: one allocation a file
            path.reserve(level.prefix.size() + name.size());
            path.append(level.prefix).append(name);
            found_ = FoundFile{std::move(name), std::move(path), level.folder};
            return match_found;
        } else if (level.next_folder < level.folders.size()) {
            std::string path = level.prefix + level.folders[level.next_folder++];
            enter_folder(path); // may add a level: level is not used after it
        } else {
            levels_.pop_back();
        }
    }
    return match_none;
}

OpenedFile open_found(FileSystem& fs, const FoundFile& file, OpenError& error, Removal removal) {
    if (file.folder) return fs.open_in(file.folder, file.path, error, removal);
    return fs.open_read(file.path, error, removal);
}

void FileSearch::end_search() {
    levels_.clear();
    walked_.clear();
    found_ = {};
}

} // namespace sondrix
