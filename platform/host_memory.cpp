/*
 * Copies a block out of the parent's address space with one system call, after checking on every
 * read that the parent is still the process recorded at construction.
 */
#include "platform/host_memory.h"

#include <cerrno>
#include <cstring>
#include <sys/uio.h>
#include <unistd.h>

namespace sondrix {

namespace {

// The pid of init, which adopts the children of programs that have ended.
constexpr pid_t init_pid = 1;

} // namespace

ParentMemory::ParentMemory() : parent_(::getppid()) {}

bool ParentMemory::read(uint64_t address, void* dst, size_t n) {
    if (parent_ == init_pid) {
        error_ = "no host started sondrix (its parent is process 1)";
        return false;
    }
    if (::getppid() != parent_) {
        error_ = "the host that started sondrix has ended";
        return false;
    }
    iovec local{dst, n};
    iovec remote{reinterpret_cast<void*>(static_cast<uintptr_t>(address)), n};
    ssize_t got = ::process_vm_readv(parent_, &local, 1, &remote, 1, 0);
    // A short count means the range runs into memory that cannot be read, so it fails too,
    // although dst may already hold the first part.
    if (got == static_cast<ssize_t>(n)) return true;
    error_ = got < 0 ? std::strerror(errno) : "the block ends in memory that cannot be read";
    return false;
}

} // namespace sondrix
