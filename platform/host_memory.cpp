#include "platform/host_memory.h"

#include <cerrno>
#include <cstring>
#include <sys/uio.h>
#include <unistd.h>

namespace sondrix {

bool ParentMemory::read(uint64_t address, void* dst, size_t n) {
    iovec local{dst, n};
    iovec remote{reinterpret_cast<void*>(static_cast<uintptr_t>(address)), n};
    ssize_t got = ::process_vm_readv(::getppid(), &local, 1, &remote, 1, 0);
    if (got == static_cast<ssize_t>(n)) return true;
    error_ = got < 0 ? std::strerror(errno) : "the block ends in memory that cannot be read";
    return false;
}

} // namespace sondrix
