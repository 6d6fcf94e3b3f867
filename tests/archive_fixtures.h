// Archives built in the test with libarchive's writer, and the few that it
// cannot write (LHA, a ZIP bomb) built byte by byte.
#pragma once

#include <archive.h>
#include <archive_entry.h>

#include <cstdint>
#include <string>
#include <vector>

namespace sondrix::test {

struct PackedMember {
    std::string path;
    std::vector<uint8_t> bytes;
    // A hard link: the path it links to, and the links of its inode.
    std::string hardlink = {};
    unsigned links = 1;
    int64_t inode = 0;
};

enum class PackFormat { zip, seven_zip, tar, cpio, iso9660, raw };
enum class PackFilter { none, gzip, bzip2, xz, zstd, lzma, lzip, lz4, compress };

struct PackRequest {
    PackFormat format = PackFormat::zip;
    std::vector<PackFilter> filters;  // applied in order
    const char* passphrase = nullptr; // ZIP only: encrypts every member
};

// The archive's bytes; empty when libarchive refused (the test then fails).
std::vector<uint8_t> pack(const PackRequest& request, const std::vector<PackedMember>& members);

// An LHA archive of stored (-lh0-) members with level 0 headers.
std::vector<uint8_t> pack_lha(const std::vector<PackedMember>& members);

// A ZIP of one deflated member of size bytes of value fill, built without
// deflating them all: the same full-flushed block repeated. size a multiple
// of 1 MiB, below 4 GiB.
std::vector<uint8_t> zip_of_filler(const std::string& path, uint64_t size, uint8_t fill = 0);
// A pax TAR whose first entry is a hard link to target that carries body
// (POSIX allows it; libarchive's writer drops such bodies), then the
// members as plain files.
std::vector<uint8_t> tar_with_hard_link(const std::string& path, const std::string& target,
                                        const std::vector<uint8_t>& body,
                                        const std::vector<PackedMember>& after);
// A gzip stream of the same kind. (A stream of zeros reads as an empty TAR.)
std::vector<uint8_t> gzip_of_filler(uint64_t size, uint8_t fill);

} // namespace sondrix::test
