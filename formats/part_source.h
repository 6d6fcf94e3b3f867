// A stretch of a file read as a file of its own, for formats that wrap
// another one (ProTracker 3.6 keeps a whole module in one chunk).
#pragma once

#include <algorithm>

#include "formats/byte_source.h"
#include "formats/reader.h"

namespace sondrix {

class PartSource final : public ByteSource {
  public:
    // length bytes of file from start on, as far as the file has them.
    PartSource(Reader& file, uint64_t start, uint64_t length)
        : file_(&file), start_(std::min(start, file.size())),
          size_(std::min(length, file.size() - start_)) {}

    uint64_t size() const override { return size_; }

  protected:
    size_t read_outside_window(uint64_t offset, void* dst, size_t n) override {
        if (offset >= size_) return 0;
        return file_->read_at(start_ + offset, dst,
                              static_cast<size_t>(std::min<uint64_t>(n, size_ - offset)));
    }

  private:
    Reader* file_;
    uint64_t start_;
    uint64_t size_;
};

} // namespace sondrix
