// The file system of a POSIX host.
#pragma once

#include "driver/ports.h"

namespace sondrix {

class PosixFileSystem final : public FileSystem {
  public:
    OpenedFile open_read(const std::string& path, OpenError& error) override;
    EntryType entry_type(const std::string& path) override;
    bool list_directory(const std::string& dir, std::vector<DirectoryEntry>& entries,
                        std::string& reason) override;
    std::optional<FolderIdentity> folder_identity(const std::string& dir) override;
    bool matches(const std::string& pattern, const std::string& name) override;
};

} // namespace sondrix
