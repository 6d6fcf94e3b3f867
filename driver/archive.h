// Archives (ZIP, LHA, 7-Zip, RAR, TAR, CPIO, ISO) and compressed single
// streams (gzip, bzip2, xz, zstd, ...), read with libarchive through a
// ByteSource: no OS calls, nothing is ever written anywhere. A member is
// unpacked into memory only as far as it is read, within fixed limits.
#pragma once

#include <algorithm>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "driver/content_hash.h"
#include "formats/byte_source.h"

struct archive;
struct archive_entry;

namespace sondrix {

// Unpacked member bytes held at once, for a member and the members of the
// archives around it together. Bytes a reader asks for beyond it read as
// missing, as at the end of a cut file.
inline constexpr uint64_t member_memory_cap = 16 << 20;
// Bytes a file on disk may unpack, with every archive it holds: read,
// measured or passed over in a solid stream. The larger of the floor and
// the ratio times its size, given once for the file. Ordinary archives stay
// far below it; a decompression bomb, nested or not, stops there.
inline constexpr uint64_t unpack_floor = 64 << 20;
inline constexpr uint64_t unpack_ratio = 64;

// What one file on disk and the archives inside it unpack: the member bytes
// held at once and the bytes unpacked in all, shared by nested archives.
struct UnpackPool {
    uint64_t cap = member_memory_cap;
    uint64_t held = 0;
    uint64_t room() const { return held < cap ? cap - held : 0; }

    // Set by the first archive opened, the file on disk.
    std::optional<uint64_t> budget;
    uint64_t unpacked = 0;
    uint64_t budget_left() const { return unpacked < *budget ? *budget - unpacked : 0; }
    bool spent() const { return budget && unpacked >= *budget; }
    // The first archive opened, the file on disk, sets the budget from its
    // size; the archives inside spend from it too.
    void start_budget(uint64_t file_size) {
        if (!budget)
            budget = std::max(unpack_floor, file_size > UINT64_MAX / unpack_ratio
                                                ? UINT64_MAX
                                                : file_size * unpack_ratio);
    }
};

// Why the rest of an archive is skipped once the budget is spent.
inline constexpr const char too_much_to_unpack[] = "too much to unpack, the rest is skipped";

enum class ArchiveStep {
    member,     // a regular file: member_path() and member_source()
    unreadable, // a member that cannot be read (encrypted, say): member_error()
    failed,     // the archive cannot be read on: error_text()
    end,
};

class Archive {
  public:
    // Null when the source is neither an archive nor a compressed stream.
    // stream_name names the single member of a compressed stream, without
    // its suffixes.
    static std::unique_ptr<Archive> open(ByteSource& source, const std::string& stream_name,
                                         UnpackPool& pool);
    ~Archive();
    Archive(const Archive&) = delete;
    Archive& operator=(const Archive&) = delete;

    // Moves on to the next regular-file member, or tells why there is none.
    ArchiveStep next();

    // The member's path, safe to show: no control bytes.
    const std::string& member_path() const { return path_; }
    // The member's bytes, readable until next() is called. Its size is the
    // unpacked size; unknown sizes are measured by unpacking.
    std::unique_ptr<ByteSource> member_source();
    // After the member was read: a read wanted bytes beyond the limits.
    bool member_cut() const { return cut_; }
    // Why an unreadable member cannot be read; after a member was read,
    // why its data stopped early; else empty.
    const std::string& member_error() const { return data_error_; }
    // Why next() answered failed.
    const std::string& error_text() const { return error_; }

    // Members are hashed as they are unpacked, for member_hash().
    void hash_members() { md5_.emplace(); }
    // The member's MD5 after the examination: the rest is unpacked through
    // the hash (held as far as the pool allows, counted in the budget).
    ContentHash member_hash();

  private:
    class MemberView;
    Archive(ByteSource& source, UnpackPool& pool);
    bool start(const std::string& stream_name);
    ArchiveStep next_step();
    ArchiveStep read_header();
    bool examined_entry() const;
    void release_member();
    void pass_over_rest();
    bool count_rest();
    bool unpack_more(size_t want);
    void unpack_to(uint64_t end);
    uint64_t measure_size();
    size_t read_member(uint64_t generation, uint64_t offset, void* dst, size_t n);
    void fail(const std::string& reason);
    bool reserve_decoder_memory();

    static long read_callback(struct archive*, void* self, const void** buffer);
    static int64_t skip_callback(struct archive*, void* self, int64_t request);
    static int64_t seek_callback(struct archive*, void* self, int64_t offset, int whence);

    ByteSource& source_;
    UnpackPool& pool_;
    struct archive* archive_ = nullptr;
    struct archive_entry* entry_ = nullptr;
    uint64_t position_ = 0; // in the packed source
    std::unique_ptr<uint8_t[]> read_buffer_;
    bool single_stream_ = false;
    bool skipping_unpacks_ = false; // a solid stream: passing over costs unpacking
    bool header_pending_ = false;   // the first header, read by start()
    ArchiveStep pending_step_ = ArchiveStep::end;
    std::string error_;
    int retries_ = 0;
    uint64_t decoder_memory_ = 0; // held in the pool while the archive is open

    // The current member.
    uint64_t generation_ = 0;
    std::string path_;
    bool size_known_ = false;
    uint64_t size_ = 0;
    std::vector<uint8_t> bytes_;
    bool data_done_ = false;
    bool cut_ = false;
    bool budget_cut_ = false; // the budget ran out before its end
    uint64_t counted_ = 0;    // unpacked past what is held
    std::optional<StreamedMd5> md5_;
    std::string data_error_;
};

// Text from an archive (member paths, libarchive's messages) made safe to
// show: control bytes become '?', and it is cut to max_shown_name bytes.
inline constexpr size_t max_shown_name = 255;
std::string shown_name(const char* text);

// The name of the one member of a compressed stream: the stream's name
// without one suffix per compression layer.
std::string single_stream_member(const std::string& stream_name, int layers);

} // namespace sondrix
