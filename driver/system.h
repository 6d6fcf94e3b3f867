// What the driver needs from the operating system, supplied by platform/.
// Nothing above platform/ calls the OS itself.
#pragma once

#include <compare>
#include <cstddef>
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
    // UTF-8 text the program made (JSON, the list): as it is for files,
    // pipes and UTF-8 terminals; a terminal in another locale sees '?' for
    // each character beyond ASCII, and no terminal ever a control.
    virtual void write_utf8(std::string_view text) { write(text); }
    virtual bool is_terminal() const = 0;
    // Sends what is buffered; false when the output could not be written.
    virtual bool flush() = 0;
    // The system's words for the last failure of this stream.
    virtual std::string error_text() const { return {}; }
};

// Why an open failed, in the numbers that the run reports: 2 no such file,
// 4 too many open files, 5 permission denied; 0 for any other reason, with
// the system's own text.
struct OpenError {
    int number = 0;
    std::string text;
    // The name is there but is no regular file (a device, a FIFO, a
    // directory put in its place): to the walk it is not a match.
    bool not_regular = false;
};

enum class EntryType { missing, regular, directory, other };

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

class FileSystem {
  public:
    virtual ~FileSystem() = default;
    // Opens a regular file read-only; null with the reason otherwise. Never
    // blocks, and never opens anything but a regular file.
    virtual std::unique_ptr<ByteSource> open_read(const std::string& path, OpenError& error) = 0;
    // What a path names, links followed; never blocks on FIFOs or devices.
    virtual EntryType entry_type(const std::string& path) = 0;
    // The entries of a directory ("" is the current one) but "." and "..",
    // in no particular order; false with the system's reason when it
    // cannot be read.
    virtual bool list_directory(const std::string& dir, std::vector<DirectoryEntry>& entries,
                                std::string& reason) = 0;
    // Of a directory, links followed; none when it cannot be looked at.
    virtual std::optional<FolderIdentity> folder_identity(const std::string& dir) = 0;
    // Shell wildcard match of one path component.
    virtual bool matches(const std::string& pattern, const std::string& name) = 0;
    // Removes a file; empty on success, else the system's reason.
    virtual std::string remove_file(const std::string& path) = 0;
};

// The memory of the program that started this one (host invocation).
class HostMemory {
  public:
    virtual ~HostMemory() = default;
    // Copies n bytes from the host's address; false when they cannot be read.
    virtual bool read(uint64_t address, void* dst, size_t n) = 0;
    // The system's words for the last failure.
    virtual std::string error_text() const = 0;
};

// One piece of text drawn straight onto the user's terminal, where it is:
// characters only, or in a foreground colour (0-15) when one is given.
struct PanelText {
    int column = 1; // 1-based
    int row = 1;
    std::string text; // CP437
    int foreground = -1;
};

} // namespace sondrix
