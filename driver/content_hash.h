// Content hashes for finding duplicates across a collection.
#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <string>

#include "formats/byte_source.h"

struct evp_md_ctx_st;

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
    StreamedMd5();
    ~StreamedMd5();
    StreamedMd5(const StreamedMd5&) = delete;
    StreamedMd5& operator=(const StreamedMd5&) = delete;
    // Begins again with no bytes.
    void restart();
    void add(const void* bytes, size_t n);
    // The digest of what was added; none when the library refused.
    std::optional<std::string> finish();

  private:
    struct ContextFree {
        void operator()(evp_md_ctx_st* c) const;
    };
    std::unique_ptr<evp_md_ctx_st, ContextFree> context_;
    bool failed_ = false;
};

// The MD5 of the whole file, read once in large blocks.
ContentHash hash_whole(ByteSource& file);
// The same, none when the file cannot be read to its end.
std::optional<std::string> md5_hex(ByteSource& file);

} // namespace sondrix
