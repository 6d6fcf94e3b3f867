#include "platform/allocator.h"

#include <malloc.h>

namespace sondrix {

namespace {
// Above the default of 128 KiB, which a file's buffers cross; small beside
// the peak memory allowed, even with a heap per thread.
constexpr int kept_bytes_per_heap = 1 << 20;
} // namespace

void keep_freed_memory_per_thread() {
    ::mallopt(M_TRIM_THRESHOLD, kept_bytes_per_heap);
}

} // namespace sondrix
