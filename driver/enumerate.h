// Turns one file pattern into a sequence of open files, in name order.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "driver/ports.h"

namespace sondrix {

enum MatchResult { match_none = 0, match_opened = 1, match_failed = -2 };

class FileSearch {
  public:
    explicit FileSearch(FileSystem& fs) : fs_(fs) {}

    // On match_opened and match_failed, name() and path() tell which file;
    // on match_failed, error() tells why.
    MatchResult find_first(const std::string& pattern);
    MatchResult find_next();
    void end_search();

    OpenedFile take_file() { return std::move(file_); }
    const std::string& name() const { return name_; }
    const std::string& path() const { return path_; }
    const OpenError& error() const { return error_; }

  private:
    MatchResult open_match();

    FileSystem& fs_;
    std::string dir_;
    std::vector<std::string> matches_;
    size_t next_ = 0;
    std::string name_;
    std::string path_;
    OpenError error_;
    OpenedFile file_;
};

// The words for why an open failed, as the notices give them.
std::string open_error_reason(const OpenError& error);

// Everything up to and including the last '/'.
std::string directory_part(const std::string& path);
bool has_wildcard(const std::string& text);

} // namespace sondrix
