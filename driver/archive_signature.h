// A look at the few bytes that libarchive's bidders look at, before
// libarchive is set up for a file: setting it up (its format readers
// allocated and cleared, every bidder run over the first 64 KiB and the last
// 16 KiB) costs more than examining most files, and most files of no kind
// are plainly no archive. It errs one way only: a file it lets through may
// still be refused by libarchive, one that libarchive opens never is.
#pragma once

#include "formats/byte_source.h"

namespace sondrix {

// The name of the first signature of a format or filter that Archive reads
// with ("gzip", "tar", ...) that the source shows; null when it shows none,
// and libarchive would refuse it.
const char* archive_signature(ByteSource& source);

inline bool might_be_archive(ByteSource& source) {
    return archive_signature(source) != nullptr;
}

} // namespace sondrix
