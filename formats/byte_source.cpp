#include "formats/byte_source.h"

#include <algorithm>
#include <cstring>

namespace sondrix {

size_t MemorySource::read_at(uint64_t offset, void* dst, size_t n) {
    if (offset >= bytes_.size()) return 0;
    size_t got = std::min<uint64_t>(n, bytes_.size() - offset);
    std::memcpy(dst, bytes_.data() + offset, got);
    return got;
}

const CachedSource::Block& CachedSource::fetch(uint64_t start) {
    Block* victim = &(*blocks_)[0];
    for (Block& b : *blocks_) {
        if (b.start == start) {
            b.last_use = ++clock_;
            return b;
        }
        if (b.last_use < victim->last_use) victim = &b;
    }
    victim->start = start;
    victim->length = inner_->read_at(start, victim->bytes.data(), block_size);
    victim->last_use = ++clock_;
    return *victim;
}

size_t CachedSource::read_at(uint64_t offset, void* dst, size_t n) {
    uint64_t file_size = size();
    if (offset >= file_size || n == 0) return 0;
    n = static_cast<size_t>(std::min<uint64_t>(n, file_size - offset));
    // Large reads (song messages) go straight through; caching them would
    // only push out the header blocks.
    if (n > 2 * block_size) return inner_->read_at(offset, dst, n);
    auto* out = static_cast<uint8_t*>(dst);
    size_t done = 0;
    while (done < n) {
        uint64_t pos = offset + done;
        const Block& b = fetch(pos - pos % block_size);
        size_t in_block = static_cast<size_t>(pos - b.start);
        if (in_block >= b.length) break;
        size_t take = std::min(n - done, b.length - in_block);
        std::memcpy(out + done, b.bytes.data() + in_block, take);
        done += take;
        if (b.length < block_size) break;
    }
    return done;
}

} // namespace sondrix
