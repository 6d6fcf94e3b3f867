// A position over a ByteSource with the little- and big-endian helpers that
// the handlers read file layouts with. Every read reports failure instead of
// trusting the file: a value is stored only when all its bytes were there.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "formats/byte_source.h"

namespace sondrix {

class Reader {
  public:
    explicit Reader(ByteSource& source) : source_(&source) {}

    uint64_t size() const { return source_->size(); }
    uint64_t tell() const { return pos_; }
    // Moving past the end is allowed (reads there fail) but reported.
    bool seek(uint64_t pos) {
        pos_ = pos;
        return pos <= size();
    }
    bool skip(uint64_t n) { return seek(pos_ + n); }
    bool at_end() const { return pos_ >= size(); }

    // Reads up to n bytes; returns the count got and moves past them.
    size_t read(void* dst, size_t n) {
        size_t got = source_->read_at(pos_, dst, n);
        pos_ += got;
        return got;
    }
    bool read_exact(void* dst, size_t n) { return read(dst, n) == n; }
    size_t read_at(uint64_t offset, void* dst, size_t n) {
        pos_ = offset;
        return read(dst, n);
    }

    bool u8(uint8_t& v) { return read_exact(&v, 1); }
    bool u16le(uint16_t& v) { return integer<uint16_t>(v, false); }
    bool u32le(uint32_t& v) { return integer<uint32_t>(v, false); }
    bool u16be(uint16_t& v) { return integer<uint16_t>(v, true); }
    bool u32be(uint32_t& v) { return integer<uint32_t>(v, true); }

  private:
    template <typename T> bool integer(T& v, bool big_endian) {
        uint8_t b[sizeof(T)];
        if (!read_exact(b, sizeof(T))) return false;
        T out = 0;
        for (size_t i = 0; i < sizeof(T); ++i) {
            size_t shift = big_endian ? (sizeof(T) - 1 - i) : i;
            out = static_cast<T>(out | static_cast<T>(T(b[i]) << (8 * shift)));
        }
        v = out;
        return true;
    }

    ByteSource* source_;
    uint64_t pos_ = 0;
};

// Values read from a buffer already in memory, bounds checked.
inline uint16_t get_u16le(const uint8_t* p) {
    return static_cast<uint16_t>(p[0] | (p[1] << 8));
}
inline uint32_t get_u32le(const uint8_t* p) {
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}
inline uint16_t get_u16be(const uint8_t* p) {
    return static_cast<uint16_t>(p[0] << 8 | p[1]);
}
inline uint32_t get_u32be(const uint8_t* p) {
    return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | uint32_t(p[3]);
}

// N bytes of a header read at once, for the fields that follow one
// another there: a field the file ends before reads as 0, and has() says
// which are there.
template <size_t N> class HeaderBytes {
  public:
    HeaderBytes(Reader& stream, uint64_t offset) : got_(stream.read_at(offset, bytes_, N)) {}

    size_t got() const { return got_; }
    // The file has the bytes up to `end`, counted from the offset.
    bool has(size_t end) const { return got_ >= end; }
    uint8_t u8(size_t at) const { return has(at + 1) ? bytes_[at] : uint8_t{0}; }
    uint16_t u16le(size_t at) const { return has(at + 2) ? get_u16le(bytes_ + at) : uint16_t{0}; }
    uint32_t u32le(size_t at) const { return has(at + 4) ? get_u32le(bytes_ + at) : 0; }
    uint16_t u16be(size_t at) const { return has(at + 2) ? get_u16be(bytes_ + at) : uint16_t{0}; }
    uint32_t u32be(size_t at) const { return has(at + 4) ? get_u32be(bytes_ + at) : 0; }

  private:
    static_assert(N > 0);
    uint8_t bytes_[N] = {};
    size_t got_;
};

} // namespace sondrix
