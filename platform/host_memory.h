// The parent process's memory, read with process_vm_readv. A host allows
// it with prctl(PR_SET_PTRACER, ...) before it starts Sondrix.
#pragma once

#include "driver/ports.h"

namespace sondrix {

class ParentMemory final : public HostMemory {
  public:
    bool read(uint64_t address, void* dst, size_t n) override;
    std::string error_text() const override { return error_; }

  private:
    std::string error_;
};

} // namespace sondrix
