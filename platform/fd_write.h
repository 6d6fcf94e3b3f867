// Writes all of a buffer to a file descriptor, retrying after signals.
// Async-signal-safe, so the terminal guard's handlers use it too.
#pragma once

#include <cerrno>
#include <cstddef>
#include <unistd.h>

namespace sondrix {

// False when the descriptor refused the rest (errno tells why).
inline bool write_all(int fd, const char* data, size_t n) {
    while (n > 0) {
        ssize_t done = ::write(fd, data, n);
        if (done > 0) {
            data += done;
            n -= static_cast<size_t>(done);
        } else if (done < 0 && errno == EINTR) {
            continue;
        } else {
            return false;
        }
    }
    return true;
}

} // namespace sondrix
