/*
 * Builds ArcFS archives in memory from a nested list of files and folders. The result is a 96-byte
 * header, a table of 36-byte entries and then the packed contents. The table is sized by a count
 * made beforehand; a depth-first walk then fills it while gathering the contents in a separate
 * buffer, so count and walk must agree. The tree and LZW coders share one bit writer, and some
 * methods pack runs first.
 */
#include "tests/arcfs_fixtures.h"

#include <map>
#include <utility>

#include "driver/arc_unpack.h"
#include "tests/test_support.h"

namespace sondrix::test {

namespace {

constexpr size_t header_size = 96, entry_size = 36;
constexpr uint32_t folder_bit = 0x80000000u;
constexpr uint8_t run_mark = 0x90;

// Fills each byte from its lowest bit, taking the code's lowest bit first: put(0x101, 9) gives 01
// 01. Unused bits of the last byte stay zero.
class BitWriter {
  public:
    void put(uint32_t code, unsigned width) {
        for (unsigned i = 0; i < width; ++i, ++bits_) {
            if (bits_ % 8 == 0) bytes_.push_back(0);
            if (code >> i & 1) bytes_.back() |= static_cast<uint8_t>(1u << (bits_ % 8));
        }
    }
    std::vector<uint8_t> bytes() const { return bytes_; }

  private:
    std::vector<uint8_t> bytes_;
    uint64_t bits_ = 0;
};

// A folder costs its own entry plus its list's count, end marker included: a lone folder of two
// files makes 1 + 1 + 3 = 5. Packer::add must advance entry_at just as often.
size_t entry_count(const std::vector<ArcfsItem>& items) {
    size_t n = 1; // the end marker
    for (const ArcfsItem& item : items) n += item.folder ? 1 + entry_count(item.inside) : 1;
    return n;
}

std::vector<uint8_t> packed_bytes(const ArcfsItem& item) {
    switch (item.object) {
    case ArcfsObject::packed:
        return arc_runs(item.bytes);
    case ArcfsObject::squeezed:
        return arc_squeeze(arc_runs(item.bytes));
    case ArcfsObject::crunched:
        return arc_lzw(arc_runs(item.bytes), arcfs_bits(item.object));
    case ArcfsObject::squashed:
    case ArcfsObject::compressed:
        return arc_lzw(item.bytes, arcfs_bits(item.object));
    default:
        return item.bytes;
    }
}

struct Packer {
    Bytes archive;
    size_t entry_at = header_size;
    std::vector<uint8_t> data;

    void add(const std::vector<ArcfsItem>& items) {
        for (const ArcfsItem& item : items) {
            size_t e = entry_at;
            entry_at += entry_size;
            archive.u8(e, static_cast<uint8_t>(item.object)).text(e + 1, item.name);
            // The contents follow the folder's entry directly, up to their own end marker. The
            // object is overwritten with stored, whatever the item says.
            if (item.folder) {
                archive.u8(e, static_cast<uint8_t>(ArcfsObject::stored));
                archive.u32le(e + 12, 0xFFFFFFFF).u32le(e + 32, folder_bit);
                add(item.inside);
                continue;
            }
            std::vector<uint8_t> packed = packed_bytes(item);
            archive.u32le(e + 12, static_cast<uint32_t>(item.bytes.size()));
            archive.u32le(e + 16, 0xFFFFFD00).u8(e + 24, 3);
            archive.u8(e + 25, static_cast<uint8_t>(arcfs_bits(item.object)));
            // The CRC is taken over the unpacked bytes.
            if (item.with_crc) archive.u16le(e + 26, arc_crc16(item.bytes));
            archive.u32le(e + 28, static_cast<uint32_t>(packed.size()));
            // Offsets count from the start of the contents, not of the archive, so this is read
            // before the item's bytes are appended.
            archive.u32le(e + 32, static_cast<uint32_t>(data.size()));
            data.insert(data.end(), packed.begin(), packed.end());
        }
        entry_at += entry_size; // the end marker, all zeros
    }
};

} // namespace

unsigned arcfs_bits(ArcfsObject object) {
    switch (object) {
    case ArcfsObject::crunched:
        return 12;
    case ArcfsObject::squashed:
        return 13;
    case ArcfsObject::compressed:
        return 16;
    default:
        return 0;
    }
}

std::vector<uint8_t> pack_arcfs(const std::vector<ArcfsItem>& items) {
    Packer p;
    const size_t entries_length = entry_count(items) * entry_size;
    p.archive = Bytes(header_size + entries_length);
    // The explicit length keeps the closing NUL. For one file the table is 2 * 36 = 72 bytes and
    // the contents start at 168.
    p.archive.text(0, std::string("Archive\0", 8)).u32le(8, static_cast<uint32_t>(entries_length));
    p.archive.u32le(12, static_cast<uint32_t>(header_size + entries_length));
    p.archive.u32le(16, 40).u32le(20, 100);
    p.add(items);
    p.archive.data.insert(p.archive.data.end(), p.data.begin(), p.data.end());
    return p.archive.data;
}

std::vector<uint8_t> arc_runs(const std::vector<uint8_t>& bytes) {
    std::vector<uint8_t> out;
    for (size_t i = 0; i < bytes.size();) {
        size_t run = 1;
        while (i + run < bytes.size() && run < 255 && bytes[i + run] == bytes[i]) ++run;
        // A literal mark is escaped with a count of 0, which no run can have, and is written
        // singly even when repeated.
        if (bytes[i] == run_mark) {
            out.insert(out.end(), {run_mark, 0});
            ++i;
        } else if (run >= 4) {
            // The count includes the byte itself: five 41s become 41 90 05. It must fit a byte, so
            // 300 equal bytes split into 255 and 45.
            out.insert(out.end(), {bytes[i], run_mark, static_cast<uint8_t>(run)});
            i += run;
        } else {
            out.push_back(bytes[i++]);
        }
    }
    return out;
}

// The tree is the same for any input: 256 nodes, with codes of eight bits, or nine for byte 255
// and the end.
std::vector<uint8_t> arc_squeeze(const std::vector<uint8_t>& bytes) {
    constexpr int symbols = 257; // the bytes and the end
    std::vector<std::pair<int16_t, int16_t>> nodes;
    std::vector<std::vector<bool>> codes(symbols);
    std::vector<bool> path;
    // The symbols lo to hi below a node, halved at each level.
    auto build = [&](auto& self, int lo, int hi) -> int16_t {
        if (hi - lo == 1) {
            codes[static_cast<size_t>(lo)] = path;
            // Leaves are complemented to be negative, apart from node indices: byte 0 is -1, the
            // end -257.
            return static_cast<int16_t>(~lo);
        }
        // Kept as an index because the recursion may reallocate nodes. Claiming the slot before
        // descending puts the root at 0.
        size_t at = nodes.size();
        nodes.emplace_back();
        int mid = (lo + hi) / 2;
        path.push_back(false);
        int16_t left = self(self, lo, mid);
        path.back() = true;
        int16_t right = self(self, mid, hi);
        path.pop_back();
        nodes[at] = {left, right};
        return static_cast<int16_t>(at);
    };
    build(build, 0, symbols);
    Bytes out;
    out.u16le(0, static_cast<uint16_t>(nodes.size()));
    for (size_t i = 0; i < nodes.size(); ++i) {
        out.u16le(2 + 4 * i, static_cast<uint16_t>(nodes[i].first));
        out.u16le(4 + 4 * i, static_cast<uint16_t>(nodes[i].second));
    }
    BitWriter bits;
    for (uint8_t b : bytes)
        for (bool bit : codes[b]) bits.put(bit, 1);
    for (bool bit : codes[symbols - 1]) bits.put(bit, 1);
    std::vector<uint8_t> coded = bits.bytes();
    out.data.insert(out.data.end(), coded.begin(), coded.end());
    return out.data;
}

// Codes below 256 are bytes and strings start at 257. Four 41s give 41, 257, 41 (bytes in hex).
std::vector<uint8_t> arc_lzw(const std::vector<uint8_t>& bytes, unsigned max_bits) {
    const uint32_t table_size = uint32_t{1} << max_bits;
    std::map<std::pair<uint32_t, uint8_t>, uint32_t> table;
    BitWriter out;
    unsigned width = 9;
    unsigned in_group = 0;
    uint32_t next = 257;         // the encoder's next string
    uint32_t decoder_next = 257; // the reader's, one code behind
    bool first = true;
    auto emit = [&](uint32_t code) {
        out.put(code, width);
        in_group = (in_group + 1) % 8;
        if (first) {
            first = false;
            return;
        }
        if (decoder_next < table_size) ++decoder_next;
        // The next code can be as high as decoder_next, so the width grows once that no longer
        // fits. The first code adds no string, so 512 is reached after the 256th code.
        if (decoder_next >= (uint32_t{1} << width) && width < max_bits) {
            for (; in_group != 0; in_group = (in_group + 1) % 8) out.put(0, width);
            ++width;
        }
    };
    if (bytes.empty()) return {};
    uint32_t prefix = bytes[0];
    for (size_t i = 1; i < bytes.size(); ++i) {
        auto found = table.find({prefix, bytes[i]});
        if (found != table.end()) {
            prefix = found->second;
            continue;
        }
        emit(prefix);
        // Once the table is full it stays frozen and coding goes on with the strings it has.
        if (next < table_size) table[{prefix, bytes[i]}] = next++;
        prefix = bytes[i];
    }
    emit(prefix);
    return out.bytes();
}

} // namespace sondrix::test
