#include "platform/posix_files.h"

#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <fnmatch.h>
#include <sys/stat.h>
#include <unistd.h>

namespace sondrix {

namespace {

class PosixFile final : public ByteSource {
  public:
    PosixFile(int fd, uint64_t size) : fd_(fd), size_(size) {}
    ~PosixFile() override { ::close(fd_); }
    PosixFile(const PosixFile&) = delete;
    PosixFile& operator=(const PosixFile&) = delete;

    uint64_t size() const override { return size_; }
    size_t read_at(uint64_t offset, void* dst, size_t n) override {
        size_t done = 0;
        while (done < n && offset + done < size_) {
            ssize_t got = ::pread(fd_, static_cast<char*>(dst) + done, n - done,
                                  static_cast<off_t>(offset + done));
            if (got > 0)
                done += static_cast<size_t>(got);
            else if (got < 0 && errno == EINTR)
                continue;
            else
                break;
        }
        return done;
    }

  private:
    int fd_;
    uint64_t size_;
};

OpenError error_of(int err) {
    switch (err) {
    case ENOENT:
        return {2, {}};
    case EMFILE:
    case ENFILE:
        return {4, {}};
    case EACCES:
    case EPERM:
        return {5, {}};
    default:
        return {0, std::strerror(err)};
    }
}

// Removal by the name the file was opened under.
class PathRemoval final : public FileRemoval {
  public:
    explicit PathRemoval(std::string path) : path_(std::move(path)) {}
    std::string remove() override {
        if (::unlink(path_.c_str()) == 0) return {};
        return std::strerror(errno);
    }

  private:
    std::string path_;
};

} // namespace

OpenedFile PosixFileSystem::open_read(const std::string& path, OpenError& error) {
    // Non-blocking, so that a FIFO or device put in place of the file since
    // the scan cannot stall us before fstat has told what it is.
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd < 0) {
        error = error_of(errno);
        return {};
    }
    struct stat st;
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        error = OpenError{0, "not a regular file", true};
        return {};
    }
    // A regular file's reads may then wait as reads of files do.
    int flags = ::fcntl(fd, F_GETFL);
    if (flags != -1) ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    return {std::make_unique<PosixFile>(fd, static_cast<uint64_t>(st.st_size)),
            std::make_unique<PathRemoval>(path)};
}

namespace {

EntryType type_of(const struct stat& st) {
    if (S_ISREG(st.st_mode)) return EntryType::regular;
    return S_ISDIR(st.st_mode) ? EntryType::directory : EntryType::other;
}

} // namespace

EntryType PosixFileSystem::entry_type(const std::string& path) {
    struct stat st;
    if (::stat(path.c_str(), &st) != 0) return EntryType::missing;
    return type_of(st);
}

bool PosixFileSystem::list_directory(const std::string& dir, std::vector<DirectoryEntry>& entries,
                                     std::string& reason) {
    std::string where = dir.empty() ? "." : dir;
    DIR* d = ::opendir(where.c_str());
    if (d == nullptr) {
        reason = std::strerror(errno);
        return false;
    }
    while (dirent* e = ::readdir(d)) {
        if (std::strcmp(e->d_name, ".") == 0 || std::strcmp(e->d_name, "..") == 0) continue;
        DirectoryEntry entry{e->d_name, EntryType::other, e->d_type == DT_LNK};
        if (e->d_type == DT_REG) {
            entry.type = EntryType::regular;
        } else if (e->d_type == DT_DIR) {
            entry.type = EntryType::directory;
        } else if (e->d_type == DT_UNKNOWN || e->d_type == DT_LNK) {
            // The type of what a link names, or of an entry the file
            // system did not type.
            struct stat st;
            std::string path = where + "/" + e->d_name;
            entry.type = ::stat(path.c_str(), &st) == 0 ? type_of(st) : EntryType::missing;
            if (e->d_type == DT_UNKNOWN) {
                struct stat own;
                entry.link = ::lstat(path.c_str(), &own) == 0 && S_ISLNK(own.st_mode);
            }
        }
        entries.push_back(std::move(entry));
    }
    ::closedir(d);
    return true;
}

std::optional<FolderIdentity> PosixFileSystem::folder_identity(const std::string& dir) {
    struct stat st;
    if (::stat(dir.empty() ? "." : dir.c_str(), &st) != 0) return std::nullopt;
    return FolderIdentity{static_cast<uint64_t>(st.st_dev), static_cast<uint64_t>(st.st_ino)};
}

bool PosixFileSystem::matches(const std::string& pattern, const std::string& name) {
    return ::fnmatch(pattern.c_str(), name.c_str(), FNM_PERIOD) == 0;
}

} // namespace sondrix
