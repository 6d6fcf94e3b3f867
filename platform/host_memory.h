// The parent process's memory, read with process_vm_readv. A host allows
// it with prctl(PR_SET_PTRACER, ...) before it starts Sondrix.
#pragma once

#include <sys/types.h>

#include "driver/ports.h"

namespace sondrix {

// Made at start: the block is read only from the process that started
// Sondrix, never from one that took its pid or adopted Sondrix since.
class ParentMemory final : public HostMemory {
  public:
    ParentMemory();
    bool read(uint64_t address, void* dst, size_t n) override;
    std::string error_text() const override { return error_; }

  private:
    pid_t parent_;
    std::string error_;
};

} // namespace sondrix
