#include "formats/format.h"

#include <algorithm>
#include <cstring>

namespace sondrix {

Probe::Probe(Reader& file) : file_(&file), size_(file.size()) {
    got_ = file.read_at(0, head_, head_size);
}

bool Probe::bytes(uint64_t at, void* out, size_t n) const {
    if (at <= got_ && n <= got_ - at) {
        std::memcpy(out, head_ + at, n);
        return true;
    }
    return file_->read_at(at, out, n) == n;
}

std::span<const uint8_t> Probe::far(size_t n) const {
    if (n <= got_) return {head_, got_};
    if (n > far_size || n > size_) return {};
    if (!far_read_) {
        far_read_ = true;
        // The head is there already; only the rest comes from the file.
        size_t want = static_cast<size_t>(std::min<uint64_t>(far_size, size_));
        far_.resize(want);
        std::memcpy(far_.data(), head_, got_);
        if (file_->read_at(got_, far_.data() + got_, want - got_) != want - got_) far_.clear();
    }
    if (n > far_.size()) return {};
    return far_;
}

bool Probe::is(uint64_t at, std::string_view sig) const {
    if (at <= got_ && sig.size() <= got_ - at)
        return std::memcmp(head_ + at, sig.data(), sig.size()) == 0;
    if (got_ == head_size && at + sig.size() > head_size) {
        uint8_t far[64];
        if (sig.size() > sizeof far || !bytes(at, far, sig.size())) return false;
        return std::memcmp(far, sig.data(), sig.size()) == 0;
    }
    return false;
}

} // namespace sondrix
