/*
 * Builds archives in memory for the tests, by two routes. The general one drives libarchive, whose
 * output is appended to a vector by a callback; a failure at any step gives an empty vector. The
 * other writes headers byte by byte, for tar with a hard link that has a body, for LHA, and for
 * ZIP and gzip files that unpack to a huge size. Those last two share one deflate stream, made by
 * repeating a compressed block instead of compressing everything.
 */
#include "tests/archive_fixtures.h"

#include <zlib.h>

#include <cstdio>

#include "tests/test_support.h"

namespace sondrix::test {

namespace {

// The write callback of libarchive; out is the vector that pack handed to archive_write_open.
// Returning n says the whole block was taken, where a smaller count would mean a partial write.
la_ssize_t append_bytes(struct archive*, void* out, const void* data, size_t n) {
    auto& bytes = *static_cast<std::vector<uint8_t>*>(out);
    bytes.insert(bytes.end(), static_cast<const uint8_t*>(data),
                 static_cast<const uint8_t*>(data) + n);
    return static_cast<la_ssize_t>(n);
}

int set_format(struct archive* a, PackFormat format) {
    switch (format) {
    case PackFormat::zip:
        return archive_write_set_format_zip(a);
    case PackFormat::seven_zip:
        return archive_write_set_format_7zip(a);
    case PackFormat::tar:
        return archive_write_set_format_pax_restricted(a);
    case PackFormat::cpio:
        return archive_write_set_format_cpio_newc(a);
    case PackFormat::iso9660:
        return archive_write_set_format_iso9660(a);
    case PackFormat::raw:
        return archive_write_set_format_raw(a);
    }
    // Reached just for a value outside the enum; pack then fails as it does for a format that
    // libarchive refuses.
    return ARCHIVE_FATAL;
}

// Adds one filter to the writer, before it is opened. pack accepts nothing but ARCHIVE_OK, so a
// warning, such as libarchive gives when it would need an external program, counts as failure too.
int add_filter(struct archive* a, PackFilter filter) {
    switch (filter) {
    case PackFilter::none:
        return ARCHIVE_OK;
    case PackFilter::gzip:
        return archive_write_add_filter_gzip(a);
    case PackFilter::bzip2:
        return archive_write_add_filter_bzip2(a);
    case PackFilter::xz:
        return archive_write_add_filter_xz(a);
    case PackFilter::zstd:
        return archive_write_add_filter_zstd(a);
    case PackFilter::lzma:
        return archive_write_add_filter_lzma(a);
    case PackFilter::lzip:
        return archive_write_add_filter_lzip(a);
    case PackFilter::lz4:
        return archive_write_add_filter_lz4(a);
    case PackFilter::compress:
        return archive_write_add_filter_compress(a);
    }
    return ARCHIVE_FATAL;
}

// A raw deflate stream of size fill bytes (size a multiple of the block):
// one full-flushed block repeated, then the final empty block. Also its CRC.
constexpr size_t filler_block = 1 << 20;

// A full flush ends on a byte boundary and forgets the earlier data, so the block after it can be
// copied any number of times. A size of 3 MiB gives the first block, two copies of the second and
// the end. At least one block is written, so size must not be below 1 MiB.
std::vector<uint8_t> deflate_filler(uint64_t size, uint8_t fill, uint32_t& crc) {
    z_stream z{};
    // Negative window bits make a raw stream without zlib's own header and checksum, since ZIP and
    // gzip bring theirs.
    deflateInit2(&z, Z_BEST_COMPRESSION, Z_DEFLATED, -MAX_WBITS, 9, Z_DEFAULT_STRATEGY);
    std::vector<uint8_t> block(filler_block, fill), out(filler_block);
    // Compresses the first input bytes of the block and returns what came out. One call is enough
    // because equal bytes shrink far below the 1 MiB of room.
    auto run = [&](uInt input, int flush) {
        z.next_in = block.data();
        z.avail_in = input;
        z.next_out = out.data();
        z.avail_out = static_cast<uInt>(out.size());
        deflate(&z, flush);
        return std::vector<uint8_t>(out.data(), z.next_out);
    };
    std::vector<uint8_t> first = run(filler_block, Z_FULL_FLUSH);
    std::vector<uint8_t> repeat = run(filler_block, Z_FULL_FLUSH);
    std::vector<uint8_t> last = run(0, Z_FINISH);
    deflateEnd(&z);

    uint32_t block_crc = static_cast<uint32_t>(crc32(0, block.data(), filler_block));
    uint64_t blocks = size / filler_block;
    std::vector<uint8_t> stream = first;
    crc = block_crc;
    for (uint64_t i = 1; i < blocks; ++i) {
        stream.insert(stream.end(), repeat.begin(), repeat.end());
        // Works out the CRC of the joined data from the two CRCs and the length of the second
        // part, without reading the bytes again.
        crc = static_cast<uint32_t>(crc32_combine(crc, block_crc, filler_block));
    }
    stream.insert(stream.end(), last.begin(), last.end());
    return stream;
}

// CRC-16 with the reflected polynomial 0xA001, low bit first, starting from 0; a single byte 1
// gives 0xC0C1. pack_lha stores it after the name.
uint16_t crc16(const std::vector<uint8_t>& bytes) {
    uint16_t crc = 0;
    for (uint8_t b : bytes) {
        crc = static_cast<uint16_t>(crc ^ b);
        for (int bit = 0; bit < 8; ++bit)
            crc = static_cast<uint16_t>(crc & 1 ? (crc >> 1) ^ 0xA001 : crc >> 1);
    }
    return crc;
}

// One ustar header and its body, padded to whole blocks of 512.
constexpr size_t tar_block = 512;

void add_tar_entry(Bytes& out, const std::string& path, char type, const std::string& link,
                   const std::vector<uint8_t>& body) {
    Bytes h(tar_block);
    h.text(0, path).text(100, "0000644").text(108, "0000000").text(116, "0000000");
    char size[12];
    // Sizes in tar are octal: 11 digits and the closing NUL fill the 12 bytes. A body of 600 bytes
    // is written as 00000001130.
    std::snprintf(size, sizeof size, "%011llo", static_cast<unsigned long long>(body.size()));
    h.text(124, size).text(136, "00000000000").u8(156, static_cast<uint8_t>(type)).text(157, link);
    // The length is given because of the NUL inside, and the literal is split so that the digits
    // after \0 are not read as part of the escape.
    h.text(257, std::string_view("ustar\0"
                                 "00",
                                 8))
        .fill(148, 8, ' ');
    // The checksum is defined over the header with its own field full of spaces, so the sum has to
    // come after the fill above and before the digits are written.
    unsigned sum = 0;
    for (uint8_t b : h.data) sum += b;
    char check[8];
    std::snprintf(check, sizeof check, "%06o", sum);
    h.text(148, check).u8(155, ' ');
    out.add(h.data).add(body);
    // The outer remainder keeps a body of whole blocks from getting an extra one: 600 bytes are
    // padded by 424, 512 by none.
    out.fill(out.size(), (tar_block - body.size() % tar_block) % tar_block, 0);
}

} // namespace

std::vector<uint8_t> tar_with_hard_link(const std::string& path, const std::string& target,
                                        const std::vector<uint8_t>& body,
                                        const std::vector<PackedMember>& after) {
    Bytes out;
    // The pax header makes the link's size count, as POSIX.1-2001 has it.
    std::string record = " path=" + path + "\n";
    // The number at the front counts the whole record, its own two digits included: for "a.mod"
    // the rest is 12 bytes and the record "14 path=a.mod" with its newline is 14. Two digits are
    // right for paths of 1 to 90 bytes.
    record = std::to_string(record.size() + 2) + record;
    add_tar_entry(out, "PaxHeader", 'x', "", {record.begin(), record.end()});
    add_tar_entry(out, path, '1', target, body);
    for (const PackedMember& m : after) add_tar_entry(out, m.path, '0', "", m.bytes);
    // Two blocks of zeros mark the end of a tar.
    out.fill(out.size(), 2 * tar_block, 0);
    return out.data;
}

std::vector<uint8_t> pack(const PackRequest& request, const std::vector<PackedMember>& members) {
    std::vector<uint8_t> out;
    struct archive* a = archive_write_new();
    // From here on ok carries the first failure along: later steps are skipped, but the writer is
    // still closed and freed.
    bool ok = set_format(a, request.format) == ARCHIVE_OK;
    for (PackFilter filter : request.filters) ok = ok && add_filter(a, filter) == ARCHIVE_OK;
    if (request.passphrase != nullptr) {
        ok = ok && archive_write_set_options(a, "zip:encryption=zipcrypt") == ARCHIVE_OK &&
             archive_write_set_passphrase(a, request.passphrase) == ARCHIVE_OK;
    }
    // Byte-exact sizes, no padding to a block.
    archive_write_set_bytes_in_last_block(a, 1);
    ok = ok && archive_write_open(a, &out, nullptr, append_bytes, nullptr) == ARCHIVE_OK;
    for (const PackedMember& m : members) {
        if (!ok) break;
        struct archive_entry* e = archive_entry_new();
        archive_entry_set_pathname(e, m.path.c_str());
        archive_entry_set_filetype(e, AE_IFREG);
        archive_entry_set_perm(e, 0644);
        archive_entry_set_size(e, static_cast<la_int64_t>(m.bytes.size()));
        if (!m.hardlink.empty()) archive_entry_set_hardlink(e, m.hardlink.c_str());
        archive_entry_set_nlink(e, m.links);
        if (m.inode != 0) archive_entry_set_ino(e, m.inode);
        // The header must be written before the data, and the size set above has to match it. An
        // empty member has no data call.
        ok = archive_write_header(a, e) == ARCHIVE_OK &&
             (m.bytes.empty() || archive_write_data(a, m.bytes.data(), m.bytes.size()) ==
                                     static_cast<la_ssize_t>(m.bytes.size()));
        archive_entry_free(e);
    }
    // Closing stands first in the condition so that it runs after a failure too. It also writes
    // the archive's trailer through the callback, so it has to come before out is looked at.
    ok = archive_write_close(a) == ARCHIVE_OK && ok;
    archive_write_free(a);
    if (!ok) out.clear();
    return out;
}

std::vector<uint8_t> pack_lha(const std::vector<PackedMember>& members) {
    constexpr size_t fixed_after_size = 22; // method to CRC, name excluded
    Bytes out;
    size_t at = 0;
    for (const PackedMember& m : members) {
        // The size byte leaves out itself and the checksum: for "a.mod" it is 22 + 5 = 27 in a
        // header of 29 bytes. It must fit in one byte, so names can have at most 233.
        size_t header = fixed_after_size + m.path.size();
        Bytes h;
        h.u8(0, static_cast<uint8_t>(header))
            .text(2, "-lh0-")
            .u32le(7, static_cast<uint32_t>(m.bytes.size()))
            .u32le(11, static_cast<uint32_t>(m.bytes.size()))
            .u32le(15, 0x21u << 16) // 1 January 1980
            .u8(19, 0x20)           // archive attribute
            .u8(20, 0)              // header level
            .u8(21, static_cast<uint8_t>(m.path.size()))
            .text(22, m.path)
            .u16le(22 + m.path.size(), crc16(m.bytes));
        uint8_t sum = 0;
        // The sum, modulo 256, starts at offset 2, behind the size and the checksum itself, and
        // needs the other fields in place.
        for (size_t i = 2; i < h.size(); ++i) sum = static_cast<uint8_t>(sum + h.data[i]);
        h.u8(1, sum);
        out.data.insert(out.data.end(), h.data.begin(), h.data.end());
        out.data.insert(out.data.end(), m.bytes.begin(), m.bytes.end());
        at = out.size();
    }
    out.u8(at, 0); // end of archive
    return out.data;
}

std::vector<uint8_t> zip_of_filler(const std::string& path, uint64_t size, uint8_t fill) {
    uint32_t crc = 0;
    std::vector<uint8_t> data = deflate_filler(size, fill, crc);
    const auto packed = static_cast<uint32_t>(data.size());
    const auto unpacked = static_cast<uint32_t>(size);
    const auto name_length = static_cast<uint16_t>(path.size());
    // In a DOS date the day is in the low five bits and the month above them, so 0x21 is 1
    // January, with year 0 for 1980.
    constexpr uint16_t version = 20, deflated = 8, dos_date = 0x21;

    Bytes z;
    z.u32le(0, 0x04034B50).u16le(4, version).u16le(8, deflated).u16le(12, dos_date);
    z.u32le(14, crc).u32le(18, packed).u32le(22, unpacked).u16le(26, name_length).text(30, path);
    z.data.insert(z.data.end(), data.begin(), data.end());
    // The central directory starts where the data ends; the end record needs this offset and the
    // directory's length, so both positions are taken as the file grows. The sizes are 32-bit
    // fields, so size must stay below 4 GiB.
    const size_t directory = z.size();
    z.u32le(directory, 0x02014B50).u16le(directory + 4, version).u16le(directory + 6, version);
    z.u16le(directory + 10, deflated).u16le(directory + 14, dos_date);
    z.u32le(directory + 16, crc).u32le(directory + 20, packed).u32le(directory + 24, unpacked);
    z.u16le(directory + 28, name_length).text(directory + 46, path);
    const size_t end = z.size();
    z.u32le(end, 0x06054B50).u16le(end + 8, 1).u16le(end + 10, 1);
    z.u32le(end + 12, static_cast<uint32_t>(end - directory))
        .u32le(end + 16, static_cast<uint32_t>(directory));
    z.u16le(end + 20, 0);
    return z.data;
}

std::vector<uint8_t> gzip_of_filler(uint64_t size, uint8_t fill) {
    uint32_t crc = 0;
    std::vector<uint8_t> data = deflate_filler(size, fill, crc);
    Bytes g;
    g.u8(0, 0x1F).u8(1, 0x8B).u8(2, 8).u8(9, 3); // deflate, Unix
    g.data.insert(g.data.end(), data.begin(), data.end());
    const size_t end = g.size();
    // The trailer holds the CRC and the size modulo 2^32, which the cast gives: 5 GiB is stored as
    // 1 GiB.
    g.u32le(end, crc).u32le(end + 4, static_cast<uint32_t>(size));
    return g.data;
}

} // namespace sondrix::test
