#include "driver/arc_unpack.h"

#include <array>
#include <optional>

#include "formats/reader.h"
#include "text/text.h"

namespace sondrix {

namespace {

constexpr uint8_t run_mark = 0x90;
constexpr unsigned first_width = 9;
constexpr unsigned crunched_bits = 12;
constexpr unsigned squashed_bits = 13;
constexpr unsigned largest_bits = 16;
constexpr uint32_t literal_codes = 256;
constexpr uint32_t clear_code = 256; // where the width grows
constexpr size_t codes_per_group = 8;

constexpr const char bad_code_text[] = "bad LZW code";

// Where unpacked bytes go: at most limit of them.
class Output {
  public:
    Output(std::vector<uint8_t>& bytes, uint64_t limit) : bytes_(bytes), limit_(limit) {}
    bool full() const { return bytes_.size() >= limit_; }
    bool put(uint8_t b) {
        if (full()) return false;
        bytes_.push_back(b);
        return true;
    }

  private:
    std::vector<uint8_t>& bytes_;
    uint64_t limit_;
};

// 0x90 and a count n repeats the byte before it n - 1 more times; 0x90
// and 0 is the byte 0x90 itself. Runs decode to at least half their bytes
// in any file ArcFS made: a stream fed more spins without output.
class RunDecoder {
  public:
    RunDecoder(Output& out, uint64_t limit) : out_(out), most_fed_(2 * limit + 2) {}
    // False once the output is full or the stream spins.
    bool put(uint8_t b) {
        if (++fed_ > most_fed_) return false;
        if (marked_) {
            marked_ = false;
            if (b == 0) return emit(run_mark);
            for (unsigned i = 1; i < b; ++i)
                if (!out_.put(last_)) return false;
            return !out_.full();
        }
        if (b == run_mark) {
            marked_ = true;
            return true;
        }
        return emit(b);
    }
    // Why it stopped, when it stopped on its own.
    std::string error() const { return fed_ > most_fed_ ? "runs that unpack to nothing" : ""; }

  private:
    bool emit(uint8_t b) {
        last_ = b;
        return out_.put(b);
    }
    Output& out_;
    uint64_t most_fed_;
    uint64_t fed_ = 0;
    bool marked_ = false;
    uint8_t last_ = 0;
};

enum class LzwEnd { input_ended, output_full, bad_code };

// Codes are read eight at a time at one width, low bit first; when the
// width changes, the rest of a group is passed over, as ARC did.
class CodeGroups {
  public:
    explicit CodeGroups(std::span<const uint8_t> in) : in_(in) {}
    std::optional<uint32_t> next(unsigned width) {
        if (at_ == count_ || width != width_) fill(width);
        if (at_ == count_) return std::nullopt;
        return group_[at_++];
    }

  private:
    void fill(unsigned width) {
        width_ = width;
        at_ = count_ = 0;
        while (count_ < codes_per_group && bit_ + width <= uint64_t{in_.size()} * 8) {
            size_t byte = static_cast<size_t>(bit_ >> 3);
            uint32_t v = 0;
            for (size_t k = 0; k < 3 && byte + k < in_.size(); ++k)
                v |= uint32_t{in_[byte + k]} << (8 * k);
            group_[count_++] = (v >> (bit_ & 7)) & ((1u << width) - 1);
            bit_ += width;
        }
    }
    std::span<const uint8_t> in_;
    uint64_t bit_ = 0;
    std::array<uint32_t, codes_per_group> group_{};
    size_t count_ = 0;
    size_t at_ = 0;
    unsigned width_ = 0;
};

// The strings of an LZW table, each a code before it and its last byte.
// The clear code empties the table where the width grows from 9 bits.
template <typename Sink> LzwEnd unlzw(std::span<const uint8_t> in, unsigned max_bits, Sink&& sink) {
    const uint32_t table_size = uint32_t{1} << max_bits;
    const bool clears = max_bits != first_width;
    const uint32_t first_free = clears ? clear_code + 1 : literal_codes;
    std::vector<uint16_t> before(table_size);
    std::vector<uint8_t> last(table_size);
    std::vector<uint32_t> length(table_size);
    std::vector<uint8_t> text(table_size + 1);
    for (uint32_t c = 0; c < literal_codes; ++c) {
        last[c] = static_cast<uint8_t>(c);
        length[c] = 1;
    }
    CodeGroups codes(in);
    unsigned width = first_width;
    uint32_t next = first_free;
    bool has_previous = false; // none after a clear code
    uint32_t previous = 0;
    uint8_t previous_first = 0;
    // Writes the string of code into text; its length.
    auto spell = [&](uint32_t code) {
        uint32_t n = length[code];
        for (uint32_t i = n; i-- > 0; code = before[code]) text[i] = last[code];
        return n;
    };
    while (std::optional<uint32_t> code = codes.next(width)) {
        if (clears && *code == clear_code) {
            next = first_free;
            width = first_width;
            has_previous = false;
            continue;
        }
        uint32_t n;
        if (*code < next && (*code < literal_codes || *code >= first_free)) {
            n = spell(*code);
        } else if (*code == next && has_previous) {
            n = spell(previous);
            text[n++] = previous_first;
        } else {
            return LzwEnd::bad_code;
        }
        if (has_previous && next < table_size) {
            before[next] = static_cast<uint16_t>(previous);
            last[next] = text[0];
            length[next] = length[previous] + 1;
            ++next;
            if (next >= (uint32_t{1} << width) && width < max_bits) ++width;
        }
        previous = *code;
        has_previous = true;
        previous_first = text[0];
        for (uint32_t i = 0; i < n; ++i)
            if (!sink(text[i])) return LzwEnd::output_full;
    }
    return LzwEnd::input_ended;
}

ArcUnpacked unpack_lzw(std::span<const uint8_t> packed, unsigned max_bits, bool runs,
                       uint64_t limit) {
    ArcUnpacked result;
    if (max_bits < first_width || max_bits > largest_bits) {
        result.error = format_text("bad LZW code width %u", max_bits);
        return result;
    }
    Output out(result.bytes, limit);
    LzwEnd end;
    if (runs) {
        RunDecoder decoder(out, limit);
        end = unlzw(packed, max_bits, [&](uint8_t b) { return decoder.put(b); });
        result.error = decoder.error();
        if (!result.error.empty()) return result;
    } else {
        end = unlzw(packed, max_bits, [&](uint8_t b) { return out.put(b); });
    }
    if (end == LzwEnd::bad_code) result.error = bad_code_text;
    return result;
}

// Huffman codes, low bit first, walking a tree from node 0: each node's
// two children a node or, as ~symbol, a byte or the end (256); then runs.
ArcUnpacked unsqueeze(std::span<const uint8_t> packed, uint64_t limit) {
    constexpr size_t most_nodes = 256, node_size = 4, nodes_at = 2;
    constexpr int end_symbol = 256;
    ArcUnpacked result;
    size_t nodes = packed.size() >= nodes_at ? get_u16le(packed.data()) : 0;
    if (nodes == 0 || nodes > most_nodes || packed.size() < nodes_at + nodes * node_size) {
        result.error = "bad Huffman tree";
        return result;
    }
    auto child = [&](size_t node, unsigned bit) {
        return static_cast<int16_t>(
            get_u16le(packed.data() + nodes_at + node * node_size + 2 * bit));
    };
    for (size_t node = 0; node < nodes; ++node) {
        for (unsigned bit = 0; bit < 2; ++bit) {
            int v = child(node, bit);
            if (v >= static_cast<int>(nodes) || ~v > end_symbol) {
                result.error = "bad Huffman tree";
                return result;
            }
        }
    }
    Output out(result.bytes, limit);
    RunDecoder decoder(out, limit);
    std::span<const uint8_t> codes = packed.subspan(nodes_at + nodes * node_size);
    size_t node = 0;
    for (uint64_t bit = 0; bit < uint64_t{codes.size()} * 8; ++bit) {
        int v = child(node, codes[bit >> 3] >> (bit & 7) & 1);
        if (v >= 0) {
            node = static_cast<size_t>(v);
            continue;
        }
        if (~v == end_symbol || !decoder.put(static_cast<uint8_t>(~v))) break;
        node = 0;
    }
    result.error = decoder.error();
    return result;
}

} // namespace

std::string_view arc_method_name(uint8_t method) {
    switch (static_cast<ArcMethod>(method)) {
    case ArcMethod::stored:
        return "stored";
    case ArcMethod::packed:
        return "packed";
    case ArcMethod::crunched:
        return "crunched";
    case ArcMethod::squeezed:
        return "squeezed";
    case ArcMethod::squashed:
        return "squashed";
    case ArcMethod::compressed:
        return "compressed";
    }
    return {};
}

ArcUnpacked arc_unpack(uint8_t method, unsigned max_bits, std::span<const uint8_t> packed,
                       uint64_t limit) {
    switch (static_cast<ArcMethod>(method)) {
    case ArcMethod::stored: {
        ArcUnpacked result;
        result.bytes.assign(packed.begin(),
                            packed.begin() + std::min<uint64_t>(limit, packed.size()));
        return result;
    }
    case ArcMethod::packed: {
        ArcUnpacked result;
        Output out(result.bytes, limit);
        RunDecoder decoder(out, limit);
        for (uint8_t b : packed)
            if (!decoder.put(b)) break;
        result.error = decoder.error();
        return result;
    }
    case ArcMethod::crunched:
        return unpack_lzw(packed, max_bits ? max_bits : crunched_bits, true, limit);
    case ArcMethod::squashed:
        return unpack_lzw(packed, squashed_bits, false, limit);
    case ArcMethod::compressed:
        // Without a width in the entry the stream's first byte gives it.
        if (max_bits == 0 && !packed.empty())
            return unpack_lzw(packed.subspan(1), packed[0], false, limit);
        return unpack_lzw(packed, max_bits, false, limit);
    case ArcMethod::squeezed:
        return unsqueeze(packed, limit);
    }
    return {{}, format_text("packing method %u cannot be unpacked", method)};
}

uint16_t arc_crc16(std::span<const uint8_t> bytes) {
    uint16_t crc = 0;
    for (uint8_t b : bytes) {
        crc ^= b;
        for (int i = 0; i < 8; ++i)
            crc = (crc & 1) ? static_cast<uint16_t>((crc >> 1) ^ 0xA001) : crc >> 1;
    }
    return crc;
}

} // namespace sondrix
