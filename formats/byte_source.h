// Random access to a file's bytes, whatever holds them (a file on disk, a
// buffer in a test or a fuzzer). Every read says how much it really got.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

namespace sondrix {

class ByteSource {
  public:
    virtual ~ByteSource() = default;
    // Length of the file in bytes, measured once when it was opened.
    virtual uint64_t size() const = 0;
    // Copies up to n bytes from offset into dst; returns the count copied,
    // less than n only at the end of the file or on a read error. A read
    // inside the bytes the source holds in memory is served here, without
    // a call: handlers read their headers a field at a time.
    size_t read_at(uint64_t offset, void* dst, size_t n) {
        if (n != 0 && offset >= window_start_ && n <= window_length_ &&
            offset - window_start_ <= window_length_ - n) {
            std::memcpy(dst, window_ + (offset - window_start_), n);
            return n;
        }
        return read_outside_window(offset, dst, n);
    }

  protected:
    // The bytes of the file from start on that the source holds, valid
    // until its next read outside them (or none, length 0).
    void set_window(uint64_t start, const uint8_t* bytes, size_t length) {
        window_start_ = start;
        window_ = bytes;
        window_length_ = length;
    }
    virtual size_t read_outside_window(uint64_t offset, void* dst, size_t n) = 0;

  private:
    uint64_t window_start_ = 0;
    const uint8_t* window_ = nullptr;
    size_t window_length_ = 0;
};

class MemorySource final : public ByteSource {
  public:
    explicit MemorySource(std::vector<uint8_t> bytes) : bytes_(std::move(bytes)) {
        set_window(0, bytes_.data(), bytes_.size());
    }
    MemorySource(const uint8_t* data, size_t n)
        : MemorySource(std::vector<uint8_t>(data, data + n)) {}
    // Not copied: the window points into its own bytes.
    MemorySource(const MemorySource&) = delete;
    MemorySource& operator=(const MemorySource&) = delete;
    uint64_t size() const override { return bytes_.size(); }

  protected:
    size_t read_outside_window(uint64_t offset, void* dst, size_t n) override;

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

    explicit CachedSource(std::unique_ptr<ByteSource> inner);
    ~CachedSource() override;
    CachedSource(const CachedSource&) = delete;
    CachedSource& operator=(const CachedSource&) = delete;
    uint64_t size() const override { return size_; }

  protected:
    size_t read_outside_window(uint64_t offset, void* dst, size_t n) override;

  private:
    struct Block {
        uint64_t start = UINT64_MAX;
        size_t length = 0;
        uint64_t last_use = 0;
        std::array<uint8_t, block_size> bytes; // only the first length are read
    };
    const Block& fetch(uint64_t start);
    // Blocks of the files this thread examined before, and the room of
    // their list, for the next: a collection's run otherwise allocates and
    // frees a block or two and a list a file.
    static constexpr size_t spare_block_count = 8;
    static thread_local std::vector<std::unique_ptr<Block>> spare_blocks_;
    static thread_local std::vector<std::unique_ptr<Block>> spare_list_;

    std::unique_ptr<ByteSource> inner_;
    uint64_t size_; // measured once when the file was opened
    std::vector<std::unique_ptr<Block>> blocks_;
    size_t last_hit_ = 0; // the window's block, the likeliest next
    uint64_t clock_ = 0;
};

} // namespace sondrix
