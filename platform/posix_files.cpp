#include "platform/posix_files.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <fnmatch.h>
#include <string_view>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

#include "platform/own_descriptors.h"

namespace sondrix {

namespace {

class PosixFile final : public ByteSource {
  public:
    PosixFile(int fd, uint64_t size) : fd_(fd), size_(size) {}
    ~PosixFile() override { ::close(fd_); }
    PosixFile(const PosixFile&) = delete;
    PosixFile& operator=(const PosixFile&) = delete;

    uint64_t size() const override { return size_; }
    size_t read_outside_window(uint64_t offset, void* dst, size_t n) override {
        size_t done = 0;
        while (done < n && offset + done < size_) {
            ssize_t got = ::pread(fd_, static_cast<char*>(dst) + done, n - done,
                                  static_cast<off_t>(offset + done));
            if (got > 0) {
                done += static_cast<size_t>(got);
            } else if (got < 0 && errno == EINTR) {
                continue;
            } else if (got < 0 && errno == EAGAIN && !blocking_) {
                // Opened non-blocking, which Linux ignores for regular files
                // but a network or FUSE file system may not: from here on,
                // reads wait as reads of files do.
                ::fcntl(fd_, F_SETFL, 0);
                blocking_ = true;
            } else {
                break;
            }
        }
        return done;
    }

  private:
    int fd_;
    uint64_t size_;
    bool blocking_ = false;
};

// strerror's buffer is shared between threads; the opens run on several.
std::string system_words(int err) {
    char buffer[128];
    return ::strerror_r(err, buffer, sizeof buffer);
}

OpenError error_of(int err) {
    switch (err) {
    case ENOENT:
        return {open_error_missing, {}};
    case EMFILE:
    case ENFILE:
        return {open_error_too_many_files, {}};
    case EACCES:
    case EPERM:
        return {open_error_denied, {}};
    default:
        return {0, system_words(err)};
    }
}

// The key of a folder's path: without the slashes at its end.
std::string_view folder_key_of(std::string_view dir) {
    size_t end = dir.find_last_not_of('/');
    if (end == std::string_view::npos) return dir.empty() ? "." : "/";
    return dir.substr(0, end + 1);
}

// "a/b/c" gives "a/b" and "c", "c" gives "." and "c", "/c" gives "/" and "c".
// Views into path, taken for every file opened: the name ends where path
// does, so it is zero-terminated too.
std::pair<std::string_view, std::string_view> split_path(const std::string& path) {
    size_t slash = path.rfind('/');
    if (slash == std::string::npos) return {".", path};
    std::string_view whole(path);
    return {folder_key_of(whole.substr(0, slash + 1)), whole.substr(slash + 1)};
}

EntryType type_of(const struct stat& st) {
    if (S_ISREG(st.st_mode)) return EntryType::regular;
    return S_ISDIR(st.st_mode) ? EntryType::directory : EntryType::other;
}

bool same_file(const struct stat& a, dev_t device, ino_t inode) {
    return a.st_dev == device && a.st_ino == inode;
}

// Removal of the very file that was shown: the name is removed from the
// folder the file was found in, and only while it still names that file.
class IdentityRemoval final : public FileRemoval {
  public:
    IdentityRemoval(std::shared_ptr<const Folder> folder, std::string name, const struct stat& file)
        : folder_(std::move(folder)), name_(std::move(name)), device_(file.st_dev),
          inode_(file.st_ino) {}
    std::string remove() override {
        const int at = folder_->fd;
        struct stat named;
        if (::fstatat(at, name_.c_str(), &named, AT_SYMLINK_NOFOLLOW) != 0)
            return system_words(errno);
        // A link that still leads to the file goes, as rm would remove it.
        struct stat target;
        bool still_it = same_file(named, device_, inode_) ||
                        (S_ISLNK(named.st_mode) && ::fstatat(at, name_.c_str(), &target, 0) == 0 &&
                         same_file(target, device_, inode_));
        if (!still_it) return "file changed since it was shown";
        if (::unlinkat(at, name_.c_str(), 0) != 0) return system_words(errno);
        return {};
    }

  private:
    std::shared_ptr<const Folder> folder_;
    std::string name_;
    dev_t device_;
    ino_t inode_;
};

std::shared_ptr<const Folder> open_folder_at(const std::string& key, int flags) {
    int fd = ::open(key.c_str(), flags | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return nullptr;
    return std::make_shared<const Folder>(fd, key);
}

std::atomic<uint64_t> last_folder_serial{0};

} // namespace

Folder::Folder(int descriptor, std::string path)
    : fd(descriptor), key(std::move(path)), serial(++last_folder_serial),
      table(descriptor_table()) {}

Folder::~Folder() {
    if (table == descriptor_table()) ::close(fd);
}

size_t PosixFileSystem::folders_to_hold() {
    // A quarter of the limit: the rest for the files open, the walk, the
    // workers' own copies and the libraries.
    struct rlimit limit;
    if (::getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY) return 256;
    return std::max<size_t>(limit.rlim_cur / 4, 1);
}

void PosixFileSystem::use_own_descriptors() {
    take_own_descriptor_table();
}

std::string folder_key(const std::string& dir) {
    return std::string(folder_key_of(dir));
}

OpenedFile PosixFileSystem::open_read(const std::string& path, OpenError& error, Removal removal) {
    return open_in(nullptr, path, error, removal);
}

OpenedFile PosixFileSystem::open_in(const std::shared_ptr<const KeptFolder>& kept,
                                    const std::string& path, OpenError& error, Removal removal) {
    auto [key, name] = split_path(path);
    // The folder listed, when it is the file's; held further only by a
    // removal, which a run that writes does not make.
    const auto* listed = dynamic_cast<const Folder*>(kept.get());
    std::shared_ptr<const Folder> opened;
    if (listed == nullptr || listed->key != key) {
        opened = open_folder_at(std::string(key), O_PATH);
        if (!opened) {
            error = error_of(errno);
            return {};
        }
    }
    const Folder& folder = opened ? *opened : *listed;
    int at = folder.fd;
    if (folder.table != descriptor_table()) {
        // This thread has descriptors of its own; the folder is the walk's.
        at = folder.table == shared_descriptor_table
                 ? own_folder_descriptor(folder.serial, folder.fd)
                 : (errno = EBADF, -1);
        if (at < 0) {
            error = error_of(errno);
            return {};
        }
    }
    // Non-blocking, so that a FIFO or device put in place of the file since
    // the scan cannot stall us before fstat has told what it is.
    int fd = ::openat(at, name.data(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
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
    auto file = std::make_unique<PosixFile>(fd, static_cast<uint64_t>(st.st_size));
    if (removal == Removal::not_offered) return {std::move(file), nullptr};
    if (!opened) opened = std::static_pointer_cast<const Folder>(kept);
    return {std::move(file),
            std::make_unique<IdentityRemoval>(std::move(opened), std::string(name), st)};
}

EntryType PosixFileSystem::entry_type(const std::string& path) {
    struct stat st;
    if (::stat(path.c_str(), &st) != 0)
        return errno == ENOENT || errno == ENOTDIR ? EntryType::missing : EntryType::unreachable;
    return type_of(st);
}

bool PosixFileSystem::list_directory(const std::string& dir, std::vector<DirectoryEntry>& entries,
                                     OpenError& error) {
    std::shared_ptr<const Folder> folder = open_folder_at(folder_key(dir), O_RDONLY);
    if (!folder) {
        // A file where the folder should be holds no match, as a missing one.
        error = errno == ENOTDIR ? OpenError{open_error_missing, {}} : error_of(errno);
        return false;
    }
    return read_folder(std::move(folder), entries, error);
}

std::shared_ptr<const KeptFolder>
PosixFileSystem::open_folder(const std::shared_ptr<const KeptFolder>& from, const std::string& name,
                             const std::string& path, bool follow_link, OpenError& error,
                             std::optional<FolderIdentity>& id) {
    const auto* base = dynamic_cast<const Folder*>(from.get());
    constexpr int flags = O_RDONLY | O_DIRECTORY | O_CLOEXEC;
    int fd = base != nullptr
                 ? ::openat(base->fd, name.c_str(), flags | (follow_link ? 0 : O_NOFOLLOW))
                 : ::open(folder_key(path).c_str(), flags);
    if (fd < 0) {
        error = error_of(errno);
        return nullptr;
    }
    struct stat st;
    if (::fstat(fd, &st) == 0)
        id = FolderIdentity{static_cast<uint64_t>(st.st_dev), static_cast<uint64_t>(st.st_ino)};
    return std::make_shared<const Folder>(fd, folder_key(path));
}

bool PosixFileSystem::list_folder(const std::shared_ptr<const KeptFolder>& folder,
                                  std::vector<DirectoryEntry>& entries, OpenError& error) {
    auto own = std::dynamic_pointer_cast<const Folder>(folder);
    if (!own) return FileSystem::list_folder(folder, entries, error);
    return read_folder(std::move(own), entries, error);
}

bool PosixFileSystem::read_folder(std::shared_ptr<const Folder> folder,
                                  std::vector<DirectoryEntry>& entries, OpenError& error) {
    // The folder listed is the one its files are opened from.
    scanned_ = std::move(folder);
    int listing = ::fcntl(scanned_->fd, F_DUPFD_CLOEXEC, 0);
    DIR* d = listing < 0 ? nullptr : ::fdopendir(listing);
    if (d == nullptr) {
        error = error_of(errno);
        if (listing >= 0) ::close(listing);
        scanned_.reset();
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
            // What a link leads to, or an entry the file system did not type.
            struct stat st;
            entry.type =
                ::fstatat(scanned_->fd, e->d_name, &st, 0) == 0 ? type_of(st) : EntryType::missing;
            struct stat own;
            if (e->d_type == DT_UNKNOWN)
                entry.link = ::fstatat(scanned_->fd, e->d_name, &own, AT_SYMLINK_NOFOLLOW) == 0 &&
                             S_ISLNK(own.st_mode);
        }
        entries.push_back(std::move(entry));
    }
    ::closedir(d);
    return true;
}

std::optional<FolderIdentity> PosixFileSystem::folder_identity(const std::string& dir) {
    struct stat st;
    if (::stat(folder_key(dir).c_str(), &st) != 0) return std::nullopt;
    return FolderIdentity{static_cast<uint64_t>(st.st_dev), static_cast<uint64_t>(st.st_ino)};
}

bool PosixFileSystem::matches(const std::string& pattern, const std::string& name) {
    return ::fnmatch(pattern.c_str(), name.c_str(), FNM_PERIOD) == 0;
}

} // namespace sondrix
