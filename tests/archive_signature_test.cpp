// The signature check before libarchive: the signature each crafted image
// shows, and, held against libarchive itself, that it never turns away a
// file that libarchive opens.
#include "driver/archive_signature.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <random>

#include "driver/archive.h"
#include "tests/archive_fixtures.h"
#include "tests/test_support.h"

namespace sondrix::test {
namespace {

// Null when the check turns the bytes away. The source is gone on return, so the text must not
// depend on it.
const char* signature_of(const std::vector<uint8_t>& bytes) {
    MemorySource source(bytes);
    return archive_signature(source);
}

// The name is the same for each image, so differences in the answer come from the bytes alone.
bool libarchive_opens(const std::vector<uint8_t>& bytes) {
    MemorySource source(bytes);
    UnpackPool pool;
    return Archive::open(source, "test.arc", pool) != nullptr;
}

// The standard fixes mt19937's sequence for a given seed, so a failing image is the same on each
// platform and run.
std::vector<uint8_t> noise(size_t n, uint32_t seed) {
    std::mt19937 random(seed);
    std::vector<uint8_t> bytes(n);
    for (uint8_t& b : bytes) b = static_cast<uint8_t>(random());
    return bytes;
}

// Works on its own copy; an n beyond the end leaves the bytes whole rather than padding them.
std::vector<uint8_t> first(std::vector<uint8_t> bytes, size_t n) {
    bytes.resize(std::min(n, bytes.size()));
    return bytes;
}

std::vector<uint8_t> joined(std::vector<uint8_t> a, const std::vector<uint8_t>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

constexpr size_t tar_checksum_at = 148;

// The two sums a TAR checksum may hold: bytes unsigned and signed, the
// checksum field counted as blanks.
struct TarSums {
    int as_unsigned = 0;
    int as_signed = 0;
};
TarSums tar_sums(const Bytes& block) {
    TarSums sums;
    for (size_t i = 0; i < 512; ++i) {
        // For i below 148 the unsigned difference wraps to a huge value, so one comparison picks
        // out exactly bytes 148 to 155.
        uint8_t b = i - tar_checksum_at < 8 ? ' ' : block.data[i];
        sums.as_unsigned += b;
        // Bytes from 0x80 up are negative here: 0xE9 adds 233 to one sum and -23 to the other. The
        // two in signed_tar's name set the sums 512 apart.
        sums.as_signed += static_cast<int8_t>(b);
    }
    return sums;
}

// A ustar header of one member, name as given, without its checksum.
Bytes tar_header(const std::string& name) {
    Bytes h(512);
    // Mode, size and time are octal text. The size is zero, so the header block alone describes
    // the member.
    h.text(0, name).text(100, "0000644").text(124, "00000000000").text(136, "00000000000");
    h.u8(156, '0').text(257, "ustar").text(263, "00");
    return h;
}

// tar_sums counts the field as blanks, so a sum taken beforehand still holds once it's written
// here. Six octal digits always suffice: 512 bytes of 255 add up to 0377000.
Bytes with_octal_checksum(Bytes h, int sum, const char* format = "%06o") {
    char field[16];
    std::snprintf(field, sizeof field, format, sum);
    h.text(tar_checksum_at, field);
    return h;
}

// A ZIP with a comment of comment_size bytes after its directory, behind
// 1000 bytes that are no signature: only its end finds it.
std::vector<uint8_t> zip_behind_bytes(uint16_t comment_size) {
    std::vector<uint8_t> zip = pack({PackFormat::zip, {}}, {{"a.mod", {1, 2, 3}}});
    Bytes z(std::vector<uint8_t>(1000, 'x'));
    // The end record is the last 22 bytes of a ZIP without a comment, and its comment length sits
    // at +20. The offsets inside the ZIP still count from its own start, so they are 1000 short in
    // the joined file.
    size_t end = 1000 + zip.size() - 22;
    z.bytes(1000, zip).u16le(end + 20, comment_size);
    // Lengthens the file by the comment that the record now promises. With 16000 bytes the record
    // starts 16022 from the end, within 16 KiB (16384); with 17000 it starts at 17022, outside.
    z.reserve(z.size() + comment_size);
    return z.data;
}

// ISO 9660's identifier at its place in a file of size bytes.
std::vector<uint8_t> iso_of(size_t size) {
    // Sector 16 of 2048 bytes each, where the volume descriptors begin. The test takes 49152
    // bytes, eight sectors from there on, and turns away a file one byte shorter.
    Bytes iso(std::vector<uint8_t>(size, 'x'));
    iso.u8(32768, 1).text(32769, "CD001");
    return iso.data;
}

// A binary cpio archive of one member, in the given byte order.
std::vector<uint8_t> binary_cpio(ByteOrder order) {
    auto member = [order](Bytes& out, const std::string& name, const std::vector<uint8_t>& data) {
        size_t at = out.size();
        // field counts 16-bit words from the start of the member's header, which has 13 of them,
        // 26 bytes.
        auto u16 = [&](size_t field, uint32_t v) {
            uint16_t value = static_cast<uint16_t>(v);
            if (order == ByteOrder::big) {
                out.u16be(at + 2 * field, value);
            } else {
                out.u16le(at + 2 * field, value);
            }
        };
        u16(0, 070707);
        u16(3, 0100644);
        u16(6, 1);
        // The name's length includes its closing zero byte.
        u16(10, static_cast<uint32_t>(name.size() + 1));
        // The size is two words with the high one first, whichever byte order is used inside a
        // word.
        u16(11, static_cast<uint32_t>(data.size() >> 16));
        u16(12, static_cast<uint32_t>(data.size()));
        // Name and zero byte are rounded up to an even length: a.mod takes 6 bytes, TRAILER!!!
        // takes 12.
        out.text(at + 26, name).reserve(at + 26 + (name.size() + 2) / 2 * 2);
        // The data is made even as well: 3 bytes after offset 32 end at 35 and are extended to 36.
        // This relies on bytes() having run before reserve's argument reads the size, an order
        // C++17 guarantees.
        out.bytes(out.size(), data).reserve((out.size() + 1) / 2 * 2);
    };
    Bytes out;
    member(out, "a.mod", {1, 2, 3});
    // The entry of this name closes a cpio archive.
    member(out, "TRAILER!!!", {});
    return out.data;
}

// A raw LZMA header: properties, dictionary size, unknown unpacked size.
Bytes lzma_header(uint8_t properties, uint32_t dictionary) {
    Bytes h;
    // Eight bytes of 0xFF mean an unknown size. The 13-byte header is followed by one zero, the
    // first byte of the compressed data; the case cut to 13 bytes is turned away for lack of it.
    h.u8(0, properties).u32le(1, dictionary).u32le(5, ~0u).u32le(9, ~0u).u8(13, 0);
    return h;
}

// Many images come in close pairs, one accepted and one that misses by a detail, such as 512 and
// 511 zero bytes. Properties stop at 224, since 9 x 5 x 5 combinations exist, so 225 is the first
// bad value.
TEST(ArchiveSignature, CraftedImages) {
    Bytes signed_tar = tar_header("\xE9t\xE9.mod");
    Bytes base256_tar = tar_header("a.mod");
    // The high bit in the field's first byte marks a binary number, big-endian, instead of octal
    // text. Its value lies in the last four of the eight bytes, which the cases fill in.
    base256_tar.u8(tar_checksum_at, 0x80).u32be(tar_checksum_at + 4, 0);
    struct {
        const char* label;
        std::vector<uint8_t> bytes;
        const char* signature; // null: turned away
    } cases[] = {
        {"gzip", {0x1F, 0x8B, 8, 0}, "gzip"},
        {"compress", {0x1F, 0x9D, 0x90}, "compress"},
        {"bzip2", Bytes().text(0, "BZh91AY&SY").data, "bzip2"},
        {"xz", {0xFD, '7', 'z', 'X', 'Z', 0}, "xz"},
        {"xz cut", {0xFD, '7', 'z', 'X', 'Z'}, nullptr},
        {"lzip", Bytes().text(0, "LZIP\1").data, "lzip"},
        {"zstd", {0x28, 0xB5, 0x2F, 0xFD}, "zstd"},
        {"lz4", Bytes().u32le(0, 0x184D2204).data, "lz4"},
        {"lz4 legacy", Bytes().u32le(0, 0x184C2102).data, "lz4"},
        {"skippable frame", Bytes().u32le(0, 0x184D2A5F).u32le(4, 0).data, "skippable frame"},
        {"lzma", lzma_header(0x5D, 8 << 20).data, "lzma"},
        {"lzma, 3 x 4 KiB", lzma_header(0x5D, 3 << 12).data, "lzma"},
        {"lzma, 13 bytes", first(lzma_header(0x5D, 8 << 20).data, 13), nullptr},
        {"lzma, odd dictionary", lzma_header(0x5D, 0x12345678).data, nullptr},
        {"lzma, properties 225", lzma_header(225, 8 << 20).data, nullptr},
        {"zip", Bytes().text(0, "PK\3\4").data, "zip"},
        {"lha", Bytes().u8(0, 0x20).text(2, "-lh5-").data, "lha"},
        {"lha, no dash at 6", Bytes().u8(0, 0x20).text(2, "-lh5x").data, nullptr},
        {"7-zip", {'7', 'z', 0xBC, 0xAF, 0x27, 0x1C}, "7-zip"},
        {"rar", Bytes().text(0, "Rar!\x1A\x07").data, "rar"},
        {"MZ stub", joined({'M', 'Z'}, noise(3000, 1)), "self-extracting"},
        {"ELF stub", joined({0x7F, 'E', 'L', 'F'}, noise(3000, 2)), "self-extracting"},
        {"cpio ASCII", Bytes().text(0, "070701").data, "cpio"},
        {"cpio little-endian", binary_cpio(ByteOrder::little), "cpio"},
        {"cpio big-endian", binary_cpio(ByteOrder::big), "cpio"},
        {"cpio, bad magic", Bytes().text(0, "070601").data, nullptr},
        {"tar",
         with_octal_checksum(tar_header("a.mod"), tar_sums(tar_header("a.mod")).as_unsigned).data,
         "tar"},
        {"tar, blanks first",
         with_octal_checksum(tar_header("a.mod"), tar_sums(tar_header("a.mod")).as_unsigned,
                             "  %05o")
             .data,
         "tar"},
        {"tar, signed sum", with_octal_checksum(signed_tar, tar_sums(signed_tar).as_signed).data,
         "tar"},
        {"tar, wrong checksum",
         with_octal_checksum(tar_header("a.mod"), tar_sums(tar_header("a.mod")).as_unsigned + 1)
             .data,
         nullptr},
        {"tar, base-256 checksum",
         Bytes(base256_tar)
             .u32be(tar_checksum_at + 4, static_cast<uint32_t>(tar_sums(base256_tar).as_unsigned))
             .data,
         "tar"},
        {"tar, wrong base-256 checksum", Bytes(base256_tar).u32be(tar_checksum_at + 4, 7).data,
         nullptr},
        {"tar, empty archive", std::vector<uint8_t>(512, 0), "tar"},
        {"511 zero bytes", std::vector<uint8_t>(511, 0), nullptr},
        {"iso9660", iso_of(49152), "iso9660"},
        {"iso9660, 49151 bytes", iso_of(49151), nullptr},
        {"zip behind 1000 bytes", zip_behind_bytes(0), "zip directory"},
        {"zip, its end 16000 bytes back", zip_behind_bytes(16000), "zip directory"},
        {"zip, its end beyond 16 KiB", zip_behind_bytes(17000), nullptr},
        {"noise", noise(5000, 3), nullptr},
        {"text", read_file(std::string(SONDRIX_SOURCE_DIR) + "/examples/playlist.txt"), nullptr},
        {"empty", {}, nullptr},
    };
    for (auto& c : cases) {
        const char* found = signature_of(c.bytes);
        // EXPECT_STREQ accepts null on either side: two nulls are equal, a null and a text are
        // not.
        EXPECT_STREQ(found, c.signature) << c.label;
        // Only refusals are put to libarchive. Several accepted images are bare signatures with
        // nothing behind them, and they needn't open.
        if (found == nullptr) {
            EXPECT_FALSE(libarchive_opens(c.bytes)) << c.label;
        }
    }
}

// The images of the cross-check, each with a label for its failure.
struct Image {
    std::string label;
    std::vector<uint8_t> bytes;
};

std::vector<Image> archives_of_every_kind() {
    std::vector<PackedMember> members = {{"a.mod", tiny_protracker_module()}};
    const PackFilter filters[] = {PackFilter::none, PackFilter::gzip, PackFilter::bzip2,
                                  PackFilter::xz,   PackFilter::zstd, PackFilter::lzma,
                                  PackFilter::lzip, PackFilter::lz4,  PackFilter::compress};
    const PackFormat formats[] = {PackFormat::zip,  PackFormat::seven_zip, PackFormat::tar,
                                  PackFormat::cpio, PackFormat::iso9660,   PackFormat::raw};
    std::vector<Image> images;
    for (PackFormat format : formats) {
        for (PackFilter filter : filters) {
            // Raw without a filter is the module itself, not an archive, so no signature is
            // expected of it.
            if (format == PackFormat::raw && filter == PackFilter::none) continue;
            // The numbers are the enumerators' positions: format 2 filter 5 is a TAR in LZMA.
            std::string label = "format " + std::to_string(static_cast<int>(format)) + " filter " +
                                std::to_string(static_cast<int>(filter));
            images.push_back({label, pack({format, {filter}}, members)});
        }
    }
    images.push_back({"lha", pack_lha(members)});
    images.push_back({"zip of filler", zip_of_filler("zeros.bin", 1 << 20)});
    images.push_back({"gzip of filler", gzip_of_filler(1 << 20, 'A')});
    return images;
}

// Each archive changed at the bytes the bidders look at: its head byte by
// byte, cut short, behind other bytes.
std::vector<Image> mutated(const Image& archive) {
    std::vector<Image> images;
    const std::vector<uint8_t>& whole = archive.bytes;
    for (size_t at = 0; at < std::min<size_t>(whole.size(), 16); ++at) {
        // Zero, all ones, and the byte with its lowest bit flipped. A value that happens to equal
        // the original just repeats the unchanged archive.
        for (uint8_t value : {uint8_t(0), uint8_t(0xFF), uint8_t(whole[at] ^ 1)}) {
            std::vector<uint8_t> b = whole;
            b[at] = value;
            images.push_back(
                {archive.label + " byte " + std::to_string(at) + " = " + std::to_string(value), b});
        }
    }
    // The step grows with the length (0, 1, 2, 3, 4, 6, 8, 11, 14, 18 and so on), so short cuts
    // are dense where signatures end and a long archive still adds few images.
    for (size_t length = 0; length < whole.size(); length += 1 + length / 4) {
        images.push_back(
            {archive.label + " cut to " + std::to_string(length), first(whole, length)});
    }
    // Behind noise the head shows nothing, leaving what lies at the end or at a fixed place;
    // behind MZ the whole looks like a self-extracting program.
    images.push_back({archive.label + " behind noise", joined(noise(1000, 4), whole)});
    images.push_back({archive.label + " behind MZ", joined({'M', 'Z'}, whole)});
    return images;
}

// Raw LZMA streams whose header libarchive's weak bid may or may not take.
std::vector<Image> lzma_headers(const std::vector<uint8_t>& stream) {
    std::vector<uint32_t> dictionaries = {0, 0x12345678, 0xFFFFFFFF};
    // Powers of two, the odd value next to each, and three times a power, up to 3 << 29 (1.5 GiB).
    // Whole numbers of MiB follow below.
    for (int n = 0; n < 32; ++n) {
        dictionaries.push_back(1u << n);
        dictionaries.push_back((1u << n) + 1);
        if (n < 30) dictionaries.push_back(3u << n);
    }
    for (uint32_t mib = 1; mib < 128; ++mib) dictionaries.push_back(mib << 20);
    std::vector<Image> images;
    for (uint32_t d : dictionaries) {
        Bytes b(stream);
        images.push_back({"lzma dictionary " + std::to_string(d), b.u32le(1, d).data});
        // b still holds the dictionary written just above, so this image differs from that one
        // only in the low half of its size, which no longer reads as unknown.
        images.push_back(
            {"lzma dictionary " + std::to_string(d) + ", size known", b.u32le(5, 0).data});
    }
    for (int p = 0; p < 256; ++p) {
        images.push_back({"lzma properties " + std::to_string(p),
                          Bytes(stream).u8(0, static_cast<uint8_t>(p)).data});
    }
    return images;
}

// Every image that the check turns away, libarchive refuses too.
void expect_refused_when_turned_away(const std::vector<Image>& images) {
    size_t turned_away = 0;
    for (const Image& image : images) {
        if (signature_of(image.bytes) != nullptr) continue;
        ++turned_away;
        EXPECT_FALSE(libarchive_opens(image.bytes)) << image.label;
    }
    // Without this a check that accepts everything would pass. More than a tenth must be turned
    // away: at least 11 of 100. An empty list fails too.
    EXPECT_GT(turned_away, images.size() / 10) << "the check turns files away at all";
}

// The examples, archives of every format and filter, and those mutated
// where the bidders look.
TEST(ArchiveSignature, NeverTurnsAwayWhatLibarchiveOpens) {
    std::vector<Image> images;
    for (const auto& entry :
         std::filesystem::directory_iterator(std::string(SONDRIX_SOURCE_DIR) + "/examples"))
        images.push_back({entry.path().string(), read_file(entry.path().string())});
    for (const Image& archive : archives_of_every_kind()) {
        // pack returns nothing when libarchive refuses to write, for instance without support for
        // a filter; the mutations of such an image would test nothing.
        ASSERT_FALSE(archive.bytes.empty()) << archive.label;
        // The unchanged archive has to be recognised, whereas a mutated one may go either way as
        // long as libarchive agrees with a refusal.
        EXPECT_NE(signature_of(archive.bytes), nullptr) << archive.label;
        for (Image& m : mutated(archive)) images.push_back(std::move(m));
    }
    std::vector<PackedMember> song = {{"a.mod", tiny_protracker_module()}};
    for (Image& m : lzma_headers(pack({PackFormat::raw, {PackFilter::lzma}}, song)))
        images.push_back(std::move(m));
    expect_refused_when_turned_away(images);
}

// The same rule held against real files, where a folder of them is at hand. They're read into
// memory together before the check starts.
TEST(ArchiveSignature, CorpusFilesTurnedAwayAreRefusedByLibarchive) {
    std::optional<std::string> corpus = corpus_dir();
    if (!corpus) GTEST_SKIP() << "no corpus beside the project";
    std::vector<Image> images;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(*corpus)) {
        if (entry.is_regular_file())
            images.push_back({entry.path().string(), read_file(entry.path().string())});
    }
    expect_refused_when_turned_away(images);
}

} // namespace
} // namespace sondrix::test
