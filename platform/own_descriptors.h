// A table of file descriptors of its own for a thread of many that opens
// and closes files at a high rate: the opens and closes of one shared table
// wait on its lock, which on 15 threads was a fifth of their time.
#pragma once

#include <cstdint>

namespace sondrix {

// Gives the calling thread a table of its own, once. Refused (false) on
// the process's first thread, whose table the others reopen folders from,
// and where /proc is absent or the system refuses.
bool take_own_descriptor_table();

// Which table the calling thread's descriptors are in.
inline constexpr uint64_t shared_descriptor_table = 0;
uint64_t descriptor_table();

// A descriptor in the calling thread's own table for the folder that the
// shared table holds as shared_fd (serial names the folder, never reused):
// reopened through /proc/self/fd, the same open folder and not its path
// again, once per folder. -1, errno set, when it cannot be. The folder must
// stay open in the shared table meanwhile, as a walk's folders do while
// their files are examined.
int own_folder_descriptor(uint64_t serial, int shared_fd);

} // namespace sondrix
