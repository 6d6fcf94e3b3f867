#include "driver/unpack.h"
#include "tests/format_fixtures.h"

namespace sondrix::test {
namespace {

// Bits in the order an unpacker reads them, each value highest bit first.
struct BitList {
    std::vector<bool> bits;
    BitList& put(uint32_t value, unsigned n) {
        for (unsigned i = n; i-- > 0;) bits.push_back(((value >> i) & 1) != 0);
        return *this;
    }
};

// PowerPacker, every byte a literal of one run. The unpacker reads the data
// backwards from its end, the low bit of each byte first, and writes the
// module from its end, so the bytes go in reversed.
Bytes powerpacked(const std::vector<uint8_t>& module) {
    BitList b;
    b.put(0, 1);
    size_t rest = module.size() - 1;
    for (; rest >= 3; rest -= 3) b.put(3, 2);
    b.put(static_cast<uint32_t>(rest), 2);
    for (size_t i = module.size(); i-- > 0;) b.put(module[i], 8);
    const size_t skip = (8 - b.bits.size() % 8) % 8;
    size_t n = (skip + b.bits.size()) / 8;
    if ((8 + n + 4) % 2 != 0) ++n; // a byte in front, never read, keeps the size even
    std::vector<uint8_t> data(n);
    for (size_t k = 0; k < b.bits.size(); ++k) {
        size_t at = skip + k;
        if (b.bits[k]) data[n - 1 - at / 8] |= static_cast<uint8_t>(1u << (at % 8));
    }
    Bytes f;
    f.add("PP20").add_u8(9).add_u8(10).add_u8(12).add_u8(13).add(data);
    const auto length = static_cast<uint32_t>(module.size());
    return f.add_u8(static_cast<uint8_t>(length >> 16))
        .add_u8(static_cast<uint8_t>(length >> 8))
        .add_u8(static_cast<uint8_t>(length))
        .add_u8(static_cast<uint8_t>(skip));
}

// Music Module Compressor with stored blocks: the module in two halves, the
// second half first; the block table may list blocks again.
Bytes mmcmp(const std::vector<uint8_t>& module, size_t table_repeats = 1) {
    const auto half = static_cast<uint32_t>(module.size() / 2);
    const auto size = static_cast<uint32_t>(module.size());
    Bytes f(24);
    f.text(0, "ziRCONia").u16le(8, 14).u16le(10, 0x1310).u16le(12, 2).u32le(14, size);
    f.u32le(18, 24);
    std::vector<uint32_t> blocks;
    Bytes body;
    const size_t table_end = 24 + 8 * table_repeats;
    for (auto [from, to] : {std::pair{half, size}, {0u, half}}) {
        blocks.push_back(static_cast<uint32_t>(table_end + body.size()));
        body.add_u32le(to - from).add_u32le(to - from).add_u32le(0).add_u16le(1).add_u16le(0);
        body.add_u16le(0).add_u16le(0).add_u32le(from).add_u32le(to - from);
        body.add(std::vector<uint8_t>(module.begin() + from, module.begin() + to));
    }
    f.u16le(12, static_cast<uint16_t>(2 * table_repeats));
    for (size_t r = 0; r < table_repeats; ++r) f.add_u32le(blocks[0]).add_u32le(blocks[1]);
    return f.add(body);
}

// XPK SQSH: one packed chunk of 8-bit deltas (the first eight flagged by a
// 0 bit, the later ones by a 1, "the last width again") with one copy of
// two bytes from 5 back after the tenth byte, then the rest stored.
Bytes xpk_sqsh(const std::vector<uint8_t>& module, size_t packed_count) {
    BitList b;
    uint8_t value = module[0];
    int runs = 0;
    for (size_t i = 1; i < packed_count; ++i) {
        if (i == 10) {
            // A copy: its flag ("1" early on, "00" after eight runs), the
            // length 2 ("0" and "0"), an 8-bit offset ("00"), 5 back = 4.
            b.put(0, 2).put(0, 1).put(0, 1).put(0, 2).put(4, 8);
            i += 1;
            value = module[i]; // the deltas go on from the last byte copied
            continue;
        }
        b.put(runs < 8 ? 0 : 1, 1).put(static_cast<uint8_t>(value - module[i]), 8);
        value = module[i];
        if (runs < 31) ++runs;
    }
    std::vector<uint8_t> stream(b.bits.size() / 8 + 4);
    for (size_t k = 0; k < b.bits.size(); ++k)
        if (b.bits[k]) stream[k / 8] |= static_cast<uint8_t>(0x80u >> (k % 8));
    Bytes chunks;
    const auto packed_length = static_cast<uint16_t>(2 + 1 + stream.size());
    chunks.add_u8(1).add_u8(0).add_u16le(0).add_u16be(packed_length);
    chunks.add_u16be(static_cast<uint16_t>(packed_count))
        .add_u16le(0)
        .add_u8(module[0])
        .add(stream);
    chunks.add_zeros((4 - packed_length % 4) % 4);
    const size_t rest = module.size() - packed_count;
    chunks.add_u8(0).add_u8(0).add_u16le(0).add_u16be(static_cast<uint16_t>(rest)).add_u16be(0);
    chunks.add(std::vector<uint8_t>(module.begin() + static_cast<std::ptrdiff_t>(packed_count),
                                    module.end()));
    Bytes f;
    f.add("XPKF").add_u32be(static_cast<uint32_t>(28 + chunks.size())).add("SQSH");
    f.add_u32be(static_cast<uint32_t>(module.size())).add("tiny song module").add_u32be(0);
    return f.add(chunks);
}

// StoneCracker 4.04, written backwards from the module's end: literals
// (a 0 bit and the byte) and, where the two bytes before are the two after
// again, a copy of 2 from 2 on (code 0x190, then the distance's low bit).
// The codes fill 16-bit words read from the end towards the start; the
// first word is empty (no bits left in it).
Bytes stonecracked(const std::vector<uint8_t>& module) {
    BitList b;
    for (size_t at = module.size(); at > 0;) {
        if (at >= 2 && at + 1 < module.size() && module[at - 1] == module[at + 1] &&
            module[at - 2] == module[at]) {
            b.put(0x190, 9).put(1, 1);
            at -= 2;
            continue;
        }
        b.put(module[at - 1], 9);
        --at;
    }
    const size_t words = (b.bits.size() + 15) / 16;
    std::vector<uint8_t> data(2 * words + 4 + 2);
    for (size_t k = 0; k < b.bits.size(); ++k) {
        size_t word = words - 1 - k / 16; // the first read lies last
        if (b.bits[k]) data[2 * word + (k % 16) / 8] |= static_cast<uint8_t>(0x80u >> (k % 8));
    }
    data[2 * words + 1] = 9; // the efficiency; then the first word, empty, and no bits left
    Bytes f;
    f.add("S404").add_u32be(0).add_u32be(static_cast<uint32_t>(module.size()));
    f.add_u32be(static_cast<uint32_t>(2 * words + 4));
    return f.add(data);
}

// A module whose copy in the XPK stream has bytes to copy: bytes 10 and 11
// are bytes 5 and 6 again.
std::vector<uint8_t> module_with_repeat() {
    std::vector<uint8_t> m = tiny_protracker_module();
    m[10] = m[5];
    m[11] = m[6];
    return m;
}

TEST(Unpack, EachPackerGivesTheModuleBack) {
    const std::vector<uint8_t> module = module_with_repeat();
    struct Case {
        const char* label;
        Bytes file;
        PackedKind packer;
    };
    const Case cases[] = {
        {"powerpacker", powerpacked(module), PackedKind::powerpacker},
        {"mmcmp", mmcmp(module), PackedKind::music_module_compressor},
        {"xpk", xpk_sqsh(module, 40), PackedKind::xpk_sqsh},
        {"stonecracker", stonecracked(module), PackedKind::stonecracker},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        MemorySource source(c.file.data);
        Reader file(source);
        std::unique_ptr<ByteSource> unpacked = unpack_module(file, c.packer);
        ASSERT_NE(unpacked, nullptr);
        std::vector<uint8_t> got(unpacked->size());
        unpacked->read_at(0, got.data(), got.size());
        EXPECT_EQ(got, module);

        // Shown as what it holds, with the file's size; the classic
        // examination keeps the packer's notice.
        auto e = examine_bytes(c.file.data, "packed.mod", true);
        EXPECT_EQ(e->kind, Kind::protracker);
        EXPECT_EQ(e->unpacked_from, c.packer);
        EXPECT_STREQ(e->info.song_name, "tiny song");
        EXPECT_EQ(e->info.file_size, c.file.size());
        auto classic = examine_bytes(c.file.data, "packed.mod");
        EXPECT_FALSE(classic->kind);
        const bool classic_notice =
            c.packer == PackedKind::powerpacker || c.packer == PackedKind::music_module_compressor;
        EXPECT_EQ(classic->packed, classic_notice ? c.packer : PackedKind::none);
    }
}

TEST(Unpack, BoundsHoldAgainstBombsAndLies) {
    const std::vector<uint8_t> module = tiny_protracker_module();
    // PowerPacker claiming 16 MiB from a few bytes.
    Bytes pp = powerpacked(module);
    pp.u8(pp.size() - 4, 0xFF).u8(pp.size() - 3, 0xFF).u8(pp.size() - 2, 0xFF);
    // MMCMP listing its blocks 30,000 times over a 200 KiB module.
    std::vector<uint8_t> big(200 << 10, 0x11);
    std::copy(module.begin(), module.end(), big.begin());
    Bytes bomb = mmcmp(big, 30000);
    // MMCMP and XPK claiming 4 GiB.
    Bytes mm_lie = mmcmp(module);
    mm_lie.u32le(14, 0xFFFFFFFF);
    Bytes xpk_lie = xpk_sqsh(module, 40);
    xpk_lie.u32be(12, 0xFFFFFFFF);
    Bytes s404_lie = stonecracked(module);
    s404_lie.u32be(8, 0xFFFFFFFF).u32be(12, 0xFFFFFFFF);
    Bytes xpk_chunk = xpk_sqsh(module, 40);
    xpk_chunk.u16be(36 + 4, 0xFFFF).u16be(36 + 6, 0xFFFF);
    for (auto [packed, packer] : {std::pair{&pp, PackedKind::powerpacker},
                                  {&bomb, PackedKind::music_module_compressor},
                                  {&mm_lie, PackedKind::music_module_compressor},
                                  {&xpk_lie, PackedKind::xpk_sqsh},
                                  {&s404_lie, PackedKind::stonecracker}}) {
        MemorySource source(packed->data);
        Reader file(source);
        EXPECT_EQ(unpack_module(file, packer), nullptr);
        // Still reported as packed.
        EXPECT_EQ(examine_bytes(packed->data, "bomb", true)->packed, packer);
    }
    examine_bytes(xpk_chunk.data, "chunk", true);
}

TEST(Unpack, EveryPrefixAndCorruptionExaminesWithinBounds) {
    const std::vector<uint8_t> module = module_with_repeat();
    for (const Bytes& file :
         {powerpacked(module), mmcmp(module), xpk_sqsh(module, 40), stonecracked(module)}) {
        examine_prefixes(file.data, "packed", true);
        // Every byte of the headers and the first data flipped in turn.
        for (size_t at = 0; at < 80; ++at) {
            Bytes bad = file;
            bad.u8(at, static_cast<uint8_t>(~bad.data[at]));
            expect_record_within_bounds(*examine_bytes(bad.data, "bad", true));
        }
    }
}

} // namespace
} // namespace sondrix::test
