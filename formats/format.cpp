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
    if (n > far_size || n > size_ || far_failed_) return {};
    if (n > far_.size()) {
        // The head is there already, and what an earlier test read; the
        // rest comes from the file, at least doubling what is held, so that
        // a test looking further step by step reads seldom.
        size_t held = far_.empty() ? got_ : far_.size();
        size_t want = std::max(n, 2 * held);
        want = static_cast<size_t>(std::min<uint64_t>({want, far_size, size_}));
        if (far_.empty()) far_.assign(head_, head_ + got_);
        far_.resize(want);
        if (file_->read_at(held, far_.data() + held, want - held) != want - held) {
            far_.clear();
            far_failed_ = true;
            return {};
        }
    }
    return far_;
}

bool Probe::is_from_first(uint64_t at, std::string_view sig) const {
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
