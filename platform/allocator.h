// How the C library's allocator hands memory back to the system.
#pragma once

namespace sondrix {

// Freed memory at the top of a thread's heap is kept up to a small bound
// rather than handed back at once: each hand-back (madvise) stalls every
// thread of the process, and the workers free a file's buffers per file.
void keep_freed_memory_per_thread();

} // namespace sondrix
