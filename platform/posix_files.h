// The file system of a POSIX host.
#pragma once

#include "driver/ports.h"

namespace sondrix {

class PosixFileSystem final : public FileSystem {
  public:
    OpenedFile open_read(const std::string& path, OpenError& error) override;
    EntryType entry_type(const std::string& path) override;
    bool list_regular_files(const std::string& dir, std::vector<std::string>& names) override;
    bool matches(const std::string& pattern, const std::string& name) override;
};

} // namespace sondrix
