/*
 * Moves a thread onto a private descriptor table and reopens shared folders in it. The state is
 * thread-local, so only the counter that numbers the tables is atomic.
 */
#include "platform/own_descriptors.h"

#include <atomic>
#include <fcntl.h>
#include <sched.h>
#include <string>
#include <sys/syscall.h>
#include <unistd.h>

namespace sondrix {

namespace {

std::atomic<uint64_t> last_table{0};

struct OwnTable {
    uint64_t id = shared_descriptor_table;
    bool tried = false;
    uint64_t folder_serial = 0;
    int folder_fd = -1;
    ~OwnTable() {
        if (folder_fd >= 0) ::close(folder_fd);
    }
};

thread_local OwnTable own;

// Whether the shared table's descriptors can be reopened here, tried on
// standard output, which is always open.
bool can_reopen_shared() {
    int fd = ::open("/proc/self/fd/1", O_PATH | O_CLOEXEC);
    if (fd < 0) return false;
    ::close(fd);
    return true;
}

} // namespace

bool take_own_descriptor_table() {
    if (own.tried) return own.id != shared_descriptor_table;
    // Set before the attempt, so a refusal is final for this thread too.
    own.tried = true;
    bool first_thread = ::syscall(SYS_gettid) == ::getpid();
    if (first_thread || !can_reopen_shared() || ::unshare(CLONE_FILES) != 0) return false;
    own.id = ++last_table;
    return true;
}

uint64_t descriptor_table() {
    return own.id;
}

int own_folder_descriptor(uint64_t serial, int shared_fd) {
    // Only the latest folder is kept, so alternating between two serials reopens one on each call.
    if (own.folder_fd >= 0 && own.folder_serial == serial) return own.folder_fd;
    if (own.folder_fd >= 0) ::close(own.folder_fd);
    own.folder_serial = serial;
    // /proc/self stands for the process, so the number is looked up in its first thread's table,
    // not this one's.
    std::string link = "/proc/self/fd/" + std::to_string(shared_fd);
    own.folder_fd = ::open(link.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    return own.folder_fd;
}

} // namespace sondrix
