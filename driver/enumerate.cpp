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
    dir_ = directory_part(pattern);
    std::string last = pattern.substr(dir_.size());
    if (last.empty()) return match_none;
    if (!has_wildcard(last)) {
        // An exact name finds hidden files too, but never a directory.
        EntryType type = fs_.entry_type(pattern);
        if (type == EntryType::missing || type == EntryType::other) return match_none;
        matches_.push_back(last);
    } else {
        std::vector<std::string> names;
        OpenError error;
        if (!fs_.list_regular_files(dir_, names, error)) {
            // A folder that is missing holds no match; one that cannot be
            // read is a failure the user must see.
            if (error.number == open_error_missing || error.not_regular) return match_none;
            name_ = dir_;
            error_ = error;
            return match_failed;
        }
        for (std::string& n : names)
            if (n[0] != '.' && fs_.matches(last, n)) matches_.push_back(std::move(n));
        // Byte order, so that runs over the same files are repeatable.
        std::sort(matches_.begin(), matches_.end());
    }
    return find_next();
}

MatchResult FileSearch::find_next() {
    while (next_ < matches_.size()) {
        MatchResult r = open_match();
        if (r != match_none) return r;
    }
    return match_none;
}

MatchResult FileSearch::open_match() {
    name_ = matches_[next_++];
    path_ = dir_ + name_;
    error_ = OpenError{};
    file_ = fs_.open_read(path_, error_);
    if (file_.source) return match_opened;
    // Replaced by a directory, FIFO or device since the scan: not a match.
    if (error_.not_regular) return match_none;
    return match_failed;
}

void FileSearch::end_search() {
    matches_.clear();
    next_ = 0;
    file_ = {};
}

} // namespace sondrix
