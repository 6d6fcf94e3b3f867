// What the run and the per-file sequence need of the operating system for
// streams, files and folders; supplied by platform/. Apart from the
// terminal's ports, so that the per-file sequence sees no screen.
#pragma once

#include <compare>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "formats/byte_source.h"

namespace sondrix {

class OutputStream {
  public:
    virtual ~OutputStream() = default;
    // Bytes are CP437 text; the stream converts them for the terminal.
    virtual void write(std::string_view bytes) = 0;
    // Bytes taken from a file or the file system (names, texts). On a
    // terminal every one of them is a character, line ends and tabs too, so
    // the lines come only from the program; elsewhere they are the bytes.
    virtual void write_field(std::string_view bytes) { write(bytes); }
    // A line end of the program's, then a field: a row of the report.
    virtual void write_field_line(std::string_view bytes) {
        write("\n");
        write_field(bytes);
    }
    // A message line: a line end of the program's, then the text, all of
    // it characters (a message line has no line end of its own).
    virtual void write_message_line(std::string_view text) {
        write("\n");
        write_field(text);
    }
    // UTF-8 text the program made (JSON, the list): as it is for files,
    // pipes and UTF-8 terminals; a terminal in another locale sees '?' for
    // each character beyond ASCII, and no terminal ever a control.
    virtual void write_utf8(std::string_view text) { write(text); }
    // Whether write_utf8 shows each character as itself (a UTF-8 locale),
    // rather than as '?' beyond ASCII on a terminal.
    virtual bool shows_utf8() const { return true; }
    virtual bool is_terminal() const = 0;
    // Sends what is buffered; false when the output could not be written.
    virtual bool flush() = 0;
    // The system's words for the last failure of this stream.
    virtual std::string error_text() const { return {}; }
};

// Why an open failed, in the numbers that the run reports; 0 for any other
// reason, with the system's own text.
inline constexpr int open_error_missing = 2;        // no such file or directory
inline constexpr int open_error_too_many_files = 4; // too many open files
inline constexpr int open_error_denied = 5;         // permission denied
struct OpenError {
    int number = 0;
    std::string text;
    // The name is there but is no regular file (a device, a FIFO, a
    // directory put in its place): to the walk it is not a match.
    bool not_regular = false;
};

enum class EntryType {
    missing,
    regular,
    directory,
    other,
    unreachable, // its folder cannot be searched: opening it tells why
};

struct DirectoryEntry {
    std::string name;
    EntryType type = EntryType::other; // links followed
    bool link = false;                 // the name is a symbolic link
};

// Which folder a path is, links followed: the same device and inode are
// the same folder, whatever way it was reached.
struct FolderIdentity {
    uint64_t device = 0;
    uint64_t inode = 0;
    auto operator<=>(const FolderIdentity&) const = default;
};

// How a file that was opened is removed later, once it is closed: the
// folder it was found in and the file's identity are taken when it is
// opened, and only that file is ever removed.
class FileRemoval {
  public:
    virtual ~FileRemoval() = default;
    // Empty on success, else the reason ("file changed since it was shown"
    // when the name now names another file, or the system's words).
    virtual std::string remove() = 0;
};

// A folder kept open since it was listed: its files are opened from it, so
// they are the ones the listing found, whatever is renamed meanwhile.
class KeptFolder {
  public:
    virtual ~KeptFolder() = default;
};

// A folder known only by its path, where a file system keeps none open.
struct FolderByPath final : KeptFolder {
    explicit FolderByPath(std::string folder) : path(std::move(folder)) {}
    std::string path;
};

struct OpenedFile {
    std::unique_ptr<ByteSource> source;   // null when the open failed
    std::unique_ptr<FileRemoval> removal; // none unless offered
};

// Whether a file may be removed once shown: the viewer's Delete offers it;
// the runs that write never remove a file, and need no means to.
enum class Removal { not_offered, offered };

class FileSystem {
  public:
    virtual ~FileSystem() = default;
    // Opens a regular file read-only; no source, with the reason, otherwise.
    // Never blocks, and never opens anything but a regular file. The opens
    // may be called from several threads at once.
    virtual OpenedFile open_read(const std::string& path, OpenError& error, Removal removal) = 0;
    // The same for a file of a folder listed, opened from that folder.
    virtual OpenedFile open_in(const std::shared_ptr<const KeptFolder>& /*folder*/,
                               const std::string& path, OpenError& error, Removal removal) {
        return open_read(path, error, removal);
    }
    // What a path names, links followed; never blocks on FIFOs or devices.
    virtual EntryType entry_type(const std::string& path) = 0;
    // The entries of a directory ("" is the current one) but "." and "..",
    // in no particular order; false with the reason when it cannot be read.
    virtual bool list_directory(const std::string& dir, std::vector<DirectoryEntry>& entries,
                                OpenError& error) = 0;
    // The folder of the last listing, for open_in; none to open by path.
    virtual std::shared_ptr<const KeptFolder> listed_folder() { return nullptr; }
    // Opens the folder name of the folder from, or with no from the folder
    // path; ".." is from's own parent. From an open folder a walk goes to
    // any depth, its paths as long as they come; path names the folder
    // whole. follow_link: name may be a symbolic link. Its identity in id.
    // Here by its path alone, for file systems that keep no open folders.
    virtual std::shared_ptr<const KeptFolder>
    open_folder(const std::shared_ptr<const KeptFolder>& from, const std::string& name,
                const std::string& path, bool follow_link, OpenError& error,
                std::optional<FolderIdentity>& id);
    // Lists a folder that open_folder opened, as list_directory does; its
    // files are then opened from it.
    virtual bool list_folder(const std::shared_ptr<const KeptFolder>& folder,
                             std::vector<DirectoryEntry>& entries, OpenError& error);
    // Of a directory, links followed; none when it cannot be looked at.
    virtual std::optional<FolderIdentity> folder_identity(const std::string& dir) = 0;
    // Shell wildcard match of one path component.
    virtual bool matches(const std::string& pattern, const std::string& name) = 0;
    // How many folders the files waiting for examination may hold open,
    // each a descriptor, leaving room under the process's limit.
    virtual size_t folders_to_hold() { return 64; }
    // Called on a thread of many that opens files: its opens and closes may
    // then use descriptors of its own, apart from the other threads'.
    virtual void use_own_descriptors() {}
};

} // namespace sondrix
