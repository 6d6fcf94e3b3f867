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
            enter_folder(pattern, false);
        } else if ((type == EntryType::regular || type == EntryType::unreachable) &&
                   !last.empty()) {
            // One that cannot be reached is opened, which tells why.
            path_ = dir;
            levels_.push_back(Level{dir.size(), nullptr, std::nullopt, {last}, {}});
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
        path_ = dir;
        add_level(fs_.listed_folder(), fs_.folder_identity(dir), std::move(entries), last);
    }
    return find_next();
}

void FileSearch::add_level(std::shared_ptr<const KeptFolder> folder,
                           std::optional<FolderIdentity> id, std::vector<DirectoryEntry> entries,
                           const std::string& pattern) {
    Level level{path_.size(), std::move(folder), id, {}, {}};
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

bool FileSearch::enter_folder(const std::string& name, bool from_top) {
    std::string path = from_top ? path_ + name : name;
    std::shared_ptr<const KeptFolder> from = from_top ? levels_.back().folder : nullptr;
    OpenError error;
    std::optional<FolderIdentity> id;
    // Opened from the folder above it, however long its path.
    std::shared_ptr<const KeptFolder> folder =
        from ? fs_.open_folder(from, name, path, rules_.follow_links, error, id)
             : fs_.open_folder(nullptr, path, path, true, error, id);
    if (!folder) {
        notices_.push_back("Error reading folder " + path + " : " + open_error_reason(error));
        return false;
    }
    if (id && !walked_.insert(*id).second) {
        notices_.push_back("Folder " + path + " : walked already");
        return false;
    }
    std::vector<DirectoryEntry> entries;
    if (!fs_.list_folder(folder, entries, error)) {
        notices_.push_back("Error reading folder " + path + " : " + open_error_reason(error));
        return false;
    }
    // The folder above is opened again from this one's ".." once the walk
    // is back; through a link ".." leads elsewhere, so it stays open then.
    if (from_top && !rules_.follow_links) levels_.back().folder.reset();
    path_ = path.ends_with('/') ? std::move(path) : path + '/';
    add_level(std::move(folder), id, std::move(entries), "");
    return true;
}

std::string FileSearch::level_path(const Level& level) const {
    size_t end = level.prefix_end;
    if (end > 1 && path_[end - 1] == '/') --end;
    return path_.substr(0, end);
}

void FileSearch::leave_level() {
    std::shared_ptr<const KeptFolder> below = std::move(levels_.back().folder);
    levels_.pop_back();
    if (levels_.empty()) return;
    Level& up = levels_.back();
    path_.resize(up.prefix_end);
    bool needed = up.next_folder < up.folders.size() || levels_.size() > 1;
    if (up.folder || !needed) return;
    std::string path = level_path(up);
    OpenError error;
    std::optional<FolderIdentity> id;
    std::shared_ptr<const KeptFolder> again;
    if (below) again = fs_.open_folder(below, "..", path, false, error, id);
    // Moved meanwhile: by its path, where that is short enough.
    auto same = [&] { return !up.id || id == up.id; };
    if (!again || !same()) again = fs_.open_folder(nullptr, path, path, true, error, id);
    if (again && same()) {
        up.folder = std::move(again);
        up.handed = false;
        return;
    }
    notices_.push_back("Error reading folder " + path + " : " +
                       (again ? std::string("moved during the walk") : open_error_reason(error)));
    up.next_folder = up.folders.size();
}

MatchResult FileSearch::find_next() {
    while (!levels_.empty()) {
        Level& level = levels_.back();
        if (level.next_file < level.files.size()) {
            std::string& name = level.files[level.next_file++];
            std::string path; // made once at its length: one allocation a file
            path.reserve(level.prefix_end + name.size());
            path.append(path_, 0, level.prefix_end).append(name);
            if (!level.handed && level.folder) handed_.push_back(level.folder);
            level.handed = true;
            found_ = FoundFile{std::move(name), std::move(path), level.folder};
            return match_found;
        } else if (level.next_folder < level.folders.size()) {
            std::string name = std::move(level.folders[level.next_folder++]);
            enter_folder(name, true); // may add a level: level is not used after it
        } else {
            leave_level();
        }
    }
    return match_none;
}

OpenedFile open_found(FileSystem& fs, const FoundFile& file, OpenError& error, Removal removal) {
    if (file.folder) return fs.open_in(file.folder, file.path, error, removal);
    return fs.open_read(file.path, error, removal);
}

bool FileSearch::many_folders_held() {
    if (handed_.size() < most_folders_held_) return false;
    std::erase_if(handed_, [](const std::weak_ptr<const KeptFolder>& f) { return f.expired(); });
    return handed_.size() >= most_folders_held_;
}

void FileSearch::end_search() {
    levels_.clear();
    path_.clear();
    walked_.clear();
    found_ = {};
}

std::shared_ptr<const KeptFolder>
FileSystem::open_folder(const std::shared_ptr<const KeptFolder>& /*from*/,
                        const std::string& /*name*/, const std::string& path, bool /*follow_link*/,
                        OpenError& /*error*/, std::optional<FolderIdentity>& id) {
    id = folder_identity(path);
    return std::make_shared<const FolderByPath>(path);
}

bool FileSystem::list_folder(const std::shared_ptr<const KeptFolder>& folder,
                             std::vector<DirectoryEntry>& entries, OpenError& error) {
    const auto* by_path = dynamic_cast<const FolderByPath*>(folder.get());
    if (by_path == nullptr) {
        error = {0, "not a folder of this file system"};
        return false;
    }
    return list_directory(by_path->path, entries, error);
}

} // namespace sondrix
