// Content hashes for finding duplicates across a collection.
#pragma once

#include <cstddef>
#include <optional>
#include <string>

#include <nettle/md5.h>

#include "formats/byte_source.h"

namespace sondrix {

// The MD5 of whole file in lower-case hex, or why none could be made.
struct ContentHash {
    std::optional<std::string> md5;
    std::string failure; // when there is none
};

// Why a file read from its start gave no digest: it ended before its size
// (cut by an I/O error, or it shrank while it was read).
inline constexpr const char unreadable_to_its_end[] = "the file could not be read to its end";
// The library refused to make one.
inline constexpr const char md5_refused[] = "the MD5 could not be made";

// An MD5 over bytes given in order, as they stream past.
class StreamedMd5 {
  public:
    StreamedMd5() { restart(); }
    // Begins again with no bytes.
    void restart();
    void add(const void* bytes, size_t n);
    // The digest of what was added; none when it was already taken.
    std::optional<std::string> finish();

  private:
    md5_ctx context_{};
    bool finished_ = false;
};

// The MD5 of the whole file, read once in large blocks.
ContentHash hash_whole(ByteSource& file);
// The same, none when the file cannot be read to its end.
std::optional<std::string> md5_hex(ByteSource& file);

} // namespace sondrix
