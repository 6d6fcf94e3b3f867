#include "formats/byte_source.h"

#include <algorithm>
#include <cstring>

namespace sondrix {

size_t MemorySource::read_outside_window(uint64_t offset, void* dst, size_t n) {
    if (offset >= bytes_.size() || n == 0) return 0; // no copy into a buffer of nothing
    size_t got = std::min<uint64_t>(n, bytes_.size() - offset);
    std::memcpy(dst, bytes_.data() + offset, got);
    return got;
}

thread_local std::vector<std::unique_ptr<CachedSource::Block>> CachedSource::spare_blocks_;
thread_local std::vector<std::unique_ptr<CachedSource::Block>> CachedSource::spare_list_;

CachedSource::CachedSource(std::unique_ptr<ByteSource> inner)
    : inner_(std::move(inner)), size_(inner_->size()) {
    blocks_.swap(spare_list_); // empty, with the room of an earlier list
}

CachedSource::~CachedSource() {
    for (std::unique_ptr<Block>& b : blocks_) {
        if (spare_blocks_.size() >= spare_block_count) break;
        spare_blocks_.push_back(std::move(b));
    }
    blocks_.clear();
    if (blocks_.capacity() > spare_list_.capacity()) blocks_.swap(spare_list_);
}

const CachedSource::Block& CachedSource::fetch(uint64_t start) {
    if (!blocks_.empty() && blocks_[last_hit_]->start == start) return *blocks_[last_hit_];
    size_t victim = 0;
    for (size_t i = 0; i < blocks_.size(); ++i) {
        if (blocks_[i]->start == start) {
            last_hit_ = i;
            blocks_[i]->last_use = ++clock_;
            set_window(start, blocks_[i]->bytes.data(), blocks_[i]->length);
            return *blocks_[i];
        }
        if (blocks_[i]->last_use < blocks_[victim]->last_use) victim = i;
    }
    if (blocks_.size() < block_slots) {
        if (spare_blocks_.empty()) {
            // Not zeroed: only the bytes the file gave are ever copied out.
            blocks_.push_back(std::make_unique_for_overwrite<Block>());
        } else {
            blocks_.push_back(std::move(spare_blocks_.back()));
            spare_blocks_.pop_back();
        }
        victim = blocks_.size() - 1;
    }
    Block& b = *blocks_[victim];
    b.start = start;
    b.length = inner_->read_at(start, b.bytes.data(), block_size);
    b.last_use = ++clock_;
    last_hit_ = victim;
    set_window(start, b.bytes.data(), b.length);
    return b;
}

// What the window, the block used last, does not hold. The window's reads
// need not touch last_use: its block has the latest already.
size_t CachedSource::read_outside_window(uint64_t offset, void* dst, size_t n) {
    if (offset >= size_ || n == 0) return 0;
    n = static_cast<size_t>(std::min<uint64_t>(n, size_ - offset));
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
