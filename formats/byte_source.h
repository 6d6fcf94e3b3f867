// Random access to a file's bytes, whatever holds them (a file on disk, a
// buffer in a test or a fuzzer). Every read says how much it really got.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace sondrix {

class ByteSource {
  public:
    virtual ~ByteSource() = default;
    // Length of the file in bytes, measured once when it was opened.
    virtual uint64_t size() const = 0;
    // Copies up to n bytes from offset into dst; returns the count copied,
    // less than n only at the end of the file or on a read error.
    virtual size_t read_at(uint64_t offset, void* dst, size_t n) = 0;
};

class MemorySource final : public ByteSource {
  public:
    explicit MemorySource(std::vector<uint8_t> bytes) : bytes_(std::move(bytes)) {}
    MemorySource(const uint8_t* data, size_t n) : bytes_(data, data + n) {}
    uint64_t size() const override { return bytes_.size(); }
    size_t read_at(uint64_t offset, void* dst, size_t n) override;

  private:
    std::vector<uint8_t> bytes_;
};

// Keeps the aligned blocks of another source that the examination has
// read, so that the many small seeks and reads of detection, handler, name
// reader and song message cost one real read per distinct place in the
// file. Blocks are allocated as they are first needed: most files need one
// or two, a module with its instruments spread over the file a few dozen
// (which the name reader then visits again).
class CachedSource final : public ByteSource {
  public:
    static constexpr size_t block_size = 4096;
    static constexpr size_t block_slots = 128; // at most 512 KiB per file

    explicit CachedSource(std::unique_ptr<ByteSource> inner)
        : inner_(std::move(inner)), size_(inner_->size()) {}
    ~CachedSource() override;
    CachedSource(const CachedSource&) = delete;
    CachedSource& operator=(const CachedSource&) = delete;
    uint64_t size() const override { return size_; }
    size_t read_at(uint64_t offset, void* dst, size_t n) override;

  private:
    struct Block {
        uint64_t start = UINT64_MAX;
        size_t length = 0;
        uint64_t last_use = 0;
        std::array<uint8_t, block_size> bytes; // only the first length are read
    };
    const Block& fetch(uint64_t start);
    // Blocks of the files this thread examined before, for the next: a
    // collection's run otherwise allocates and frees a block or two a file.
    static constexpr size_t spare_block_count = 8;
    static thread_local std::vector<std::unique_ptr<Block>> spare_blocks_;

    std::unique_ptr<ByteSource> inner_;
    uint64_t size_; // measured once when the file was opened
    std::vector<std::unique_ptr<Block>> blocks_;
    size_t last_hit_ = 0; // the block of the previous read: the likeliest next
    uint64_t clock_ = 0;
};

} // namespace sondrix
