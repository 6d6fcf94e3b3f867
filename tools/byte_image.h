// A file image built byte by byte, for the example files and the tests.
// Values go either at a fixed offset (headers) or at the end (the parts that
// follow one another); bytes never set are 0.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <utility>
#include <vector>

namespace sondrix {

enum class ByteOrder { little, big };

struct ByteImage {
    std::vector<uint8_t> data;

    ByteImage() = default;
    explicit ByteImage(size_t size) : data(size, 0) {}
    explicit ByteImage(std::vector<uint8_t> bytes) : data(std::move(bytes)) {}

    size_t size() const { return data.size(); }

    // Zero bytes up to end, for fixed-size records and header tails.
    ByteImage& reserve(size_t end) {
        if (data.size() < end) data.resize(end, 0);
        return *this;
    }
    ByteImage& u8(size_t at, uint8_t v) {
        reserve(at + 1);
        data[at] = v;
        return *this;
    }
    ByteImage& u16le(size_t at, uint16_t v) {
        return u8(at, uint8_t(v)).u8(at + 1, uint8_t(v >> 8));
    }
    ByteImage& u32le(size_t at, uint32_t v) {
        return u16le(at, uint16_t(v)).u16le(at + 2, uint16_t(v >> 16));
    }
    ByteImage& u16be(size_t at, uint16_t v) {
        return u8(at, uint8_t(v >> 8)).u8(at + 1, uint8_t(v));
    }
    ByteImage& u32be(size_t at, uint32_t v) {
        return u16be(at, uint16_t(v >> 16)).u16be(at + 2, uint16_t(v));
    }
    ByteImage& u32(size_t at, uint32_t v, ByteOrder order) {
        return order == ByteOrder::big ? u32be(at, v) : u32le(at, v);
    }
    ByteImage& text(size_t at, std::string_view s) {
        reserve(at + s.size());
        std::copy(s.begin(), s.end(), data.begin() + static_cast<std::ptrdiff_t>(at));
        return *this;
    }
    ByteImage& bytes(size_t at, const std::vector<uint8_t>& b) {
        reserve(at + b.size());
        std::copy(b.begin(), b.end(), data.begin() + static_cast<std::ptrdiff_t>(at));
        return *this;
    }
    ByteImage& fill(size_t at, size_t n, uint8_t v) {
        reserve(at + n);
        std::fill_n(data.begin() + static_cast<std::ptrdiff_t>(at), n, v);
        return *this;
    }

    ByteImage& add_u8(uint8_t v) { return u8(size(), v); }
    ByteImage& add_u16le(uint16_t v) { return u16le(size(), v); }
    ByteImage& add_u32le(uint32_t v) { return u32le(size(), v); }
    ByteImage& add_u16be(uint16_t v) { return u16be(size(), v); }
    ByteImage& add_u32be(uint32_t v) { return u32be(size(), v); }
    ByteImage& add(std::string_view s) { return text(size(), s); }
    ByteImage& add(const std::vector<uint8_t>& b) { return bytes(size(), b); }
    ByteImage& add(const ByteImage& part) { return bytes(size(), part.data); }
    ByteImage& add_zeros(size_t n) { return reserve(size() + n); }
    // A text in a field of the given width, cut or padded.
    ByteImage& add_field(std::string_view s, size_t width, char pad = '\0') {
        size_t start = size();
        text(start, s.substr(0, width));
        return fill(size(), start + width - size(), uint8_t(pad));
    }
    // A length-prefixed string, with a 1-byte or a 2-byte length.
    ByteImage& add_pascal(std::string_view s) { return add_u8(uint8_t(s.size())).add(s); }
    ByteImage& add_pascal16(std::string_view s) { return add_u16le(uint16_t(s.size())).add(s); }
    // Zero bytes up to the next multiple of the given size.
    ByteImage& align(size_t multiple) {
        return reserve((size() + multiple - 1) / multiple * multiple);
    }

    // A chunk head: identifier and a data length, which need not match the
    // data that follows.
    ByteImage& add_chunk_head(std::string_view id, uint32_t length,
                              ByteOrder order = ByteOrder::little) {
        add(id);
        return u32(size(), length, order);
    }
    // A chunk: identifier, data length, data.
    ByteImage& add_chunk(std::string_view id, const ByteImage& chunk_data,
                         ByteOrder order = ByteOrder::little) {
        return add_chunk_head(id, static_cast<uint32_t>(chunk_data.size()), order).add(chunk_data);
    }
    ByteImage& add_chunk(std::string_view id, std::string_view chunk_data,
                         ByteOrder order = ByteOrder::little) {
        return add_chunk(id, ByteImage().add(chunk_data), order);
    }
};

} // namespace sondrix
