#include "formats/digital_symphony_packing.h"

#include <algorithm>
#include <array>
#include <memory>

namespace sondrix {

namespace {

// Bits taken from the lowest bit of each byte up, as the Archimedes
// packer wrote them; bytes read a block at a time.
class BitStream {
  public:
    BitStream(Reader& stream, uint64_t at) : stream_(stream), start_(at), next_(at) {}

    // False at the end of the file.
    bool bits(int count, uint32_t& value) {
        while (held_ < count) {
            if (at_ == got_) {
                got_ = stream_.read_at(next_, block_.data(), block_.size());
                next_ += got_;
                at_ = 0;
                if (got_ == 0) return false;
            }
            buffer_ |= uint32_t(block_[at_++]) << held_;
            ++used_;
            held_ += 8;
        }
        value = buffer_ & ((1u << count) - 1);
        buffer_ >>= count;
        held_ -= count;
        return true;
    }
    // Past the bytes taken, rounded up to 4 from the start.
    uint64_t aligned_end() const { return start_ + (used_ + 3) / 4 * 4; }

  private:
    Reader& stream_;
    uint64_t start_;
    uint64_t next_;
    uint64_t used_ = 0;
    std::array<uint8_t, 512> block_{};
    size_t got_ = 0;
    size_t at_ = 0;
    uint32_t buffer_ = 0;
    int held_ = 0;
};

constexpr uint8_t stored = 0;
constexpr uint8_t lzw = 1;

} // namespace

Unpacked unpack_dsym_lzw(Reader& stream, uint64_t at, uint32_t size, std::vector<uint8_t>* out) {
    constexpr int max_bits = 13;
    constexpr uint16_t max_codes = 1 << max_bits;
    constexpr uint16_t reset_codes = 256;
    constexpr uint16_t end_of_stream = 257;
    constexpr uint16_t no_code = max_codes;
    // Each code stands for the string of prev followed by value; first and
    // length are kept so that passing over the data needs no string.
    struct Entry {
        uint16_t prev;
        uint16_t length;
        uint8_t value;
        uint8_t first;
    };
    // Left unset: a code is read only once the walk has written it since
    // the last reset, and most blocks are passed over rather than kept.
    std::unique_ptr<Entry[]> dictionary(new Entry[max_codes]);
    for (uint16_t i = 0; i < 256; ++i) {
        auto byte = static_cast<uint8_t>(i);
        dictionary[i] = {no_code, 1, byte, byte};
    }
    std::vector<uint8_t> match(out ? max_codes : 0);

    BitStream bits(stream, at);
    Unpacked result;
    uint64_t produced = 0;
    int code_size = 9;
    uint16_t prev_code = 0;
    uint16_t next_index = 257;
    while (true) {
        uint32_t read = 0;
        if (!bits.bits(code_size, read)) break;
        auto code = static_cast<uint16_t>(read);
        if (code == end_of_stream || code > next_index || produced >= size) {
            result.complete = produced >= size;
            break;
        }
        if (code == reset_codes) {
            code_size = 9;
            prev_code = 0;
            next_index = 257;
            continue;
        }
        // A code not yet in the dictionary is the previous string and its
        // own first byte.
        const bool not_yet = code == next_index;
        uint16_t from = not_yet ? prev_code : code;
        uint8_t first = dictionary[from].first;
        if (out) {
            size_t write = max_codes;
            for (uint16_t c = from; c < max_codes && write > 0; c = dictionary[c].prev)
                match[--write] = dictionary[c].value;
            out->insert(out->end(), match.begin() + static_cast<std::ptrdiff_t>(write),
                        match.end());
            if (not_yet) out->push_back(first);
        }
        produced += dictionary[from].length + (not_yet ? 1u : 0u);
        if (next_index < max_codes && produced < size) {
            const Entry& prev = dictionary[prev_code];
            dictionary[next_index] = {prev_code, static_cast<uint16_t>(prev.length + 1u), first,
                                      prev.first};
            ++next_index;
            if (next_index != max_codes && next_index == (1u << code_size)) ++code_size;
        }
        prev_code = code;
    }
    if (out && out->size() > size) out->resize(size);
    result.end = bits.aligned_end();
    return result;
}

Unpacked skip_dsym_sigma_delta(Reader& stream, uint64_t at, uint32_t size) {
    Unpacked result;
    uint8_t max_run = 0;
    stream.seek(at);
    if (!stream.u8(max_run)) return result;
    max_run = std::max<uint8_t>(max_run, 1);
    // Each point takes a bit at least: no more points than the bits left.
    uint64_t left = stream.size() - (at + 1);
    size = static_cast<uint32_t>(std::min<uint64_t>(size, left * 8));
    BitStream bits(stream, at + 1);
    uint32_t points = 0;
    int width = 8;
    uint8_t run = max_run;
    uint32_t value = 0;
    bool whole = size == 0 || bits.bits(width, value);
    if (size > 0) points = 1;
    while (whole && points < size) {
        if (!bits.bits(width, value)) {
            whole = false;
            break;
        }
        if (value == 0) {
            if (width >= 9) break; // the coder's own end
            ++width;
            run = max_run;
            continue;
        }
        ++points;
        if ((value >> (width - 1)) != 0) {
            run = max_run;
            continue;
        }
        if (--run == 0) {
            if (width > 1) --width;
            run = max_run;
        }
    }
    result.complete = whole;
    result.end = bits.aligned_end();
    return result;
}

Unpacked read_dsym_block(Reader& stream, uint64_t at, uint32_t size, std::vector<uint8_t>* out) {
    uint8_t packing = 0;
    stream.seek(at);
    if (!stream.u8(packing)) return {};
    if (packing == lzw) return unpack_dsym_lzw(stream, at + 1, size, out);
    if (packing != stored) return {};
    Unpacked result{at + 1 + size, at + 1 + size <= stream.size()};
    if (out && result.complete) {
        out->resize(size);
        out->resize(stream.read_at(at + 1, out->data(), size));
    }
    return result;
}

} // namespace sondrix
