// The file system of a POSIX host.
#pragma once

#include <cstdint>
#include <string>

#include "driver/ports.h"

namespace sondrix {

// An open folder, known by its path as written (without trailing slashes,
// "." for none): files are opened from it and removed from it.
struct Folder final : KeptFolder {
    Folder(int descriptor, std::string path);
    // Closed in the table it was opened in: a thread with a table of its own
    // that drops the last hold of another table's folder leaves it open.
    ~Folder() override;
    Folder(const Folder&) = delete;
    Folder& operator=(const Folder&) = delete;
    int fd;
    std::string key;
    uint64_t serial; // never the same for two folders of a run
    uint64_t table;  // the table of descriptors fd is in
};

std::string folder_key(const std::string& dir);

class PosixFileSystem final : public FileSystem {
  public:
    OpenedFile open_read(const std::string& path, OpenError& error, Removal removal) override;
    OpenedFile open_in(const std::shared_ptr<const KeptFolder>& folder, const std::string& path,
                       OpenError& error, Removal removal) override;
    EntryType entry_type(const std::string& path) override;
    bool list_directory(const std::string& dir, std::vector<DirectoryEntry>& entries,
                        OpenError& error) override;
    std::shared_ptr<const KeptFolder> listed_folder() override { return scanned_; }
    std::shared_ptr<const KeptFolder> open_folder(const std::shared_ptr<const KeptFolder>& from,
                                                  const std::string& name, const std::string& path,
                                                  bool follow_link, OpenError& error,
                                                  std::optional<FolderIdentity>& id) override;
    bool list_folder(const std::shared_ptr<const KeptFolder>& folder,
                     std::vector<DirectoryEntry>& entries, OpenError& error) override;
    std::optional<FolderIdentity> folder_identity(const std::string& dir) override;
    bool matches(const std::string& pattern, const std::string& name) override;
    size_t folders_to_hold() override;
    void use_own_descriptors() override;

  private:
    bool read_folder(std::shared_ptr<const Folder> folder, std::vector<DirectoryEntry>& entries,
                     OpenError& error);
    // The folder of the last listing, which its matches are opened from.
    // Only the walk's thread lists; the opens never look at it.
    std::shared_ptr<const Folder> scanned_;
};

} // namespace sondrix
