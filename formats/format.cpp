#include "formats/format.h"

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

bool Probe::is(uint64_t at, std::string_view sig) const {
    // Most tests fail at their first byte: no call for those.
    if (at < got_ && !sig.empty() && head_[at] != static_cast<uint8_t>(sig[0])) return false;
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
