#include "driver/archive_signature.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <string_view>

namespace sondrix {

namespace {

using namespace std::string_view_literals;

// A TAR header block, the most of the head that any signature looks at.
constexpr size_t tar_block = 512;
constexpr size_t tar_checksum_at = 148;
constexpr size_t tar_checksum_size = 8;
// ISO 9660: the volume descriptors behind 32 KiB of system area; libarchive
// bids only when eight descriptor sectors of 2 KiB are there.
constexpr uint64_t iso_descriptors_at = 32768;
constexpr uint64_t iso_bid_size = iso_descriptors_at + 8 * 2048;
constexpr std::string_view iso_standard_id = "CD001"sv;
// libarchive looks for the end of a ZIP's central directory this far back.
constexpr size_t zip_tail = 16 << 10;
constexpr std::string_view zip_directory_end_record = "PK\5\6"sv;
// Raw LZMA: a properties byte, the dictionary size, the unpacked size.
constexpr size_t lzma_header_size = 14;
constexpr uint8_t lzma_max_properties = (4 * 5 + 4) * 9 + 8;
constexpr uint32_t mebibyte = 1 << 20;
// A skippable frame of zstd or lz4: magic 184D2A50 to 184D2A5F.
constexpr uint32_t skippable_frame = 0x184D2A50;
constexpr uint32_t skippable_frame_mask = 0xFFFFFFF0;
constexpr uint32_t lz4_frame = 0x184D2204;
constexpr uint32_t lz4_legacy_frame = 0x184C2102;

uint32_t le32(const uint8_t* p) {
    return p[0] | p[1] << 8 | p[2] << 16 | static_cast<uint32_t>(p[3]) << 24;
}

uint32_t be32(const uint8_t* p) {
    return static_cast<uint32_t>(p[0]) << 24 | p[1] << 16 | p[2] << 8 | p[3];
}

// The file as the signatures see it: its head, read once, and the source
// for the two that look further on.
struct Probe {
    ByteSource& source;
    uint64_t size = 0;
    size_t head_length = 0;
    uint8_t head[tar_block];

    explicit Probe(ByteSource& s) : source(s), size(s.size()) {
        head_length =
            source.read_at(0, head, static_cast<size_t>(std::min<uint64_t>(size, tar_block)));
    }
    bool has(size_t offset, std::string_view bytes) const {
        return offset + bytes.size() <= head_length &&
               std::memcmp(head + offset, bytes.data(), bytes.size()) == 0;
    }
    bool magic32(uint32_t mask, uint32_t value) const {
        return head_length >= 4 && (le32(head) & mask) == value;
    }
};

// Raw LZMA, a weak bid on 14 bytes: a properties byte of at most 224 and a
// dictionary size (LE32 at 1) from libarchive's list, the powers of two
// from 4 KiB to 128 MiB and some multiples of 1 MiB. Taken wider here: any
// power of two or three times one, any multiple of 1 MiB.
bool lzma_header(const Probe& p) {
    if (p.head_length < lzma_header_size || p.head[0] > lzma_max_properties) return false;
    uint32_t dictionary = le32(p.head + 1);
    if (dictionary == 0) return false;
    uint32_t odd = dictionary >> std::countr_zero(dictionary);
    return odd == 1 || odd == 3 || dictionary % mebibyte == 0;
}

// The checksum field as libarchive reads it: base-256 when the first byte
// has 0x80 set (of which the comparison sees the low 32 bits), else octal
// after blanks, with a sign. libarchive takes octal digits and blanks only;
// reading more forms here only lets more through.
int64_t tar_checksum(const uint8_t* field) {
    if (field[0] & 0x80) return static_cast<int32_t>(be32(field + tar_checksum_size - 4));
    size_t i = 0;
    while (i < tar_checksum_size && (field[i] == ' ' || field[i] == '\t')) ++i;
    bool negative = i < tar_checksum_size && field[i] == '-';
    if (negative) ++i;
    int64_t value = 0;
    for (; i < tar_checksum_size && field[i] >= '0' && field[i] <= '7'; ++i)
        value = value * 8 + (field[i] - '0');
    return negative ? -value : value;
}

// TAR: a first block of zeros (an empty archive) or a header whose checksum
// equals the sum of the block with the checksum field counted as blanks,
// its bytes taken unsigned or, as old tars summed them, signed.
bool tar_header(const Probe& p) {
    if (p.head_length < tar_block) return false;
    // Summed whole, then the field taken out: a loop the compiler widens.
    int total = 0;
    int high = 0; // bytes with 0x80 set, which count 256 less as signed
    for (size_t i = 0; i < tar_block; ++i) {
        total += p.head[i];
        high += p.head[i] >> 7;
    }
    if (total == 0) return true;
    const uint8_t* field = p.head + tar_checksum_at;
    for (size_t i = 0; i < tar_checksum_size; ++i) {
        total += ' ' - field[i];
        high -= field[i] >> 7;
    }
    int64_t stored = tar_checksum(field);
    return stored == total || stored == total - 256 * high;
}

// ISO 9660: the standard identifier of the first volume descriptor.
bool iso9660_volume(const Probe& p) {
    if (p.size < iso_bid_size) return false;
    char id[iso_standard_id.size()];
    return p.source.read_at(iso_descriptors_at + 1, id, sizeof id) == sizeof id &&
           std::memcmp(id, iso_standard_id.data(), sizeof id) == 0;
}

// ZIP read from its end, as when bytes stand before it (a self-extracting
// one): the end of central directory record anywhere in the last 16 KiB.
bool zip_directory_end(const Probe& p) {
    const uint8_t* tail = p.head;
    size_t length = p.head_length;
    uint8_t bytes[zip_tail];
    if (p.head_length < p.size) {
        size_t want = static_cast<size_t>(std::min<uint64_t>(zip_tail, p.size));
        length = p.source.read_at(p.size - want, bytes, want);
        tail = bytes;
    }
    constexpr ptrdiff_t record_size = zip_directory_end_record.size();
    // Most bytes are no 'P': memchr passes over them fast.
    const uint8_t* end = tail + length;
    for (const uint8_t* at = tail; end - at >= record_size; ++at) {
        at = static_cast<const uint8_t*>(
            std::memchr(at, 'P', static_cast<size_t>(end - at - (record_size - 1))));
        if (at == nullptr) return false;
        if (std::memcmp(at, zip_directory_end_record.data(), record_size) == 0) return true;
    }
    return false;
}

struct Signature {
    const char* name;
    bool (*shown_by)(const Probe&);
};

// Filters first, then formats; the head alone before the reads further on.
constexpr Signature signatures[] = {
    // gzip: 1F 8B, then the method and flags are checked.
    {"gzip", [](const Probe& p) { return p.has(0, "\x1F\x8B"sv); }},
    // compress (.Z): 1F 9D, then the code width.
    {"compress", [](const Probe& p) { return p.has(0, "\x1F\x9D"sv); }},
    // bzip2: "BZh", then the block size digit and a block or end marker.
    {"bzip2", [](const Probe& p) { return p.has(0, "BZh"sv); }},
    // xz: the six bytes of the stream header magic.
    {"xz", [](const Probe& p) { return p.has(0, "\xFD\x37zXZ\0"sv); }},
    // lzip: "LZIP", then the version and dictionary size.
    {"lzip", [](const Probe& p) { return p.has(0, "LZIP"sv); }},
    // zstd: the frame magic.
    {"zstd", [](const Probe& p) { return p.has(0, "\x28\xB5\x2F\xFD"sv); }},
    // lz4: the frame magic (then its descriptor is checked) or the legacy one.
    {"lz4",
     [](const Probe& p) { return p.magic32(~0u, lz4_frame) || p.magic32(~0u, lz4_legacy_frame); }},
    // A zstd or lz4 stream that starts with a skippable frame.
    {"skippable frame",
     [](const Probe& p) { return p.magic32(skippable_frame_mask, skippable_frame); }},
    {"lzma", lzma_header},
    // ZIP read as a stream: "PK", then one of six record types.
    {"zip", [](const Probe& p) { return p.has(0, "PK"sv); }},
    // LHA: the method ("-lh5-" and its kin) at 2; its letters and the
    // header level are checked too.
    {"lha", [](const Probe& p) { return p.has(2, "-l"sv) && p.has(6, "-"sv); }},
    // 7-Zip: its six-byte signature.
    {"7-zip", [](const Probe& p) { return p.has(0, "7z\xBC\xAF\x27\x1C"sv); }},
    // RAR 4 and 5: "Rar!" 1A 07, then the version.
    {"rar", [](const Probe& p) { return p.has(0, "Rar!"sv); }},
    // A program (Windows or ELF) with an archive behind it: the 7-Zip, RAR
    // and LHA bidders search the bytes after such a stub.
    {"self-extracting",
     [](const Probe& p) { return p.has(0, "MZ"sv) || p.has(0, "\x7F\x45LF"sv); }},
    // cpio: the ASCII forms' "07070x", or the binary 070707 in either byte order.
    {"cpio",
     [](const Probe& p) {
         return p.has(0, "0707"sv) || p.has(0, "\xC7\x71"sv) || p.has(0, "\x71\xC7"sv);
     }},
    {"tar", tar_header},
    {"iso9660", iso9660_volume},
    {"zip directory", zip_directory_end},
};

} // namespace

const char* archive_signature(ByteSource& source) {
    Probe probe(source);
    for (const Signature& s : signatures) {
        if (s.shown_by(probe)) return s.name;
    }
    return nullptr;
}

} // namespace sondrix
