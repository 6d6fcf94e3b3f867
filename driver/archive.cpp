#include "driver/archive.h"

#include "driver/decoder_memory.h"
#include "text/text.h"

#include <archive.h>
#include <archive_entry.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

namespace sondrix {

namespace {

// Packed bytes handed to libarchive per read, and unpacked bytes asked of
// it per step: large enough for few calls, small against the caps.
constexpr size_t read_chunk = 64 << 10;
constexpr size_t unpack_chunk = 64 << 10;
// Headers in a row that libarchive could not read before giving up.
constexpr int max_header_retries = 64;

// A member's hash that the budget cut short.
constexpr const char too_much_to_hash[] = "too much to unpack";

using Support = int (*)(struct archive*);

const Support format_supports[] = {
    archive_read_support_format_zip,
    archive_read_support_format_lha,
    archive_read_support_format_7zip,
    archive_read_support_format_rar,
    archive_read_support_format_rar5,
    archive_read_support_format_tar,
    archive_read_support_format_cpio,
    archive_read_support_format_iso9660,
    // The one member of a compressed stream; taken alone it matches any
    // file, so start() accepts it only under a compression filter.
    archive_read_support_format_raw,
};

const Support filter_supports[] = {
    archive_read_support_filter_gzip, archive_read_support_filter_bzip2,
    archive_read_support_filter_xz,   archive_read_support_filter_lzma,
    archive_read_support_filter_zstd, archive_read_support_filter_lz4,
    archive_read_support_filter_lzip, archive_read_support_filter_compress,
};

// The filters that libarchive runs itself. One it would run as an outside
// program (when built without that library) answers ARCHIVE_WARN and is
// left out: reading a file never starts a process.
const std::vector<Support>& built_in_filters() {
    // Each filter is tried once on a reader made for the purpose, and the resulting list serves
    // every archive opened later.
    static const std::vector<Support> filters = [] {
        std::vector<Support> found;
        for (Support support : filter_supports) {
            struct archive* probe = archive_read_new();
            if (probe != nullptr && support(probe) == ARCHIVE_OK) found.push_back(support);
            archive_read_free(probe);
        }
        return found;
    }();
    return filters;
}

// For a = 10 and b = UINT64_MAX - 5 a plain sum would wrap round to 4; this gives UINT64_MAX,
// which read_member() then cuts to the member's size.
uint64_t saturating_add(uint64_t a, uint64_t b) {
    return a > UINT64_MAX - b ? UINT64_MAX : a + b;
}

std::string error_of(struct archive* a) {
    const char* text = archive_error_string(a);
    return shown_name(text != nullptr ? text : "unreadable");
}

std::string entry_path(struct archive_entry* entry) {
    const char* path = archive_entry_pathname(entry);
    // The first form is null when the name cannot be put in the current locale; if the UTF-8 form
    // is null too, shown_name() makes it "?".
    if (path == nullptr) path = archive_entry_pathname_utf8(entry);
    return shown_name(path);
}

} // namespace

std::string shown_name(const char* text) {
    if (text == nullptr) return "?";
    // The length is limited before the copy, and counted in bytes, so a multi-byte character may
    // be split at the end. Bytes from 0x80 up pass unchanged.
    std::string out(text, strnlen(text, max_shown_name));
    for (char& c : out) {
        auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte == 0x7F) c = '?';
    }
    return out;
}

std::string single_stream_member(const std::string& stream_name, int layers) {
    std::string name = stream_name;
    for (int i = 0; i < layers; ++i) {
        size_t dot = name.rfind('.');
        // "tune.mod.gz" with one layer gives "tune.mod". A name that runs out of dots keeps what
        // is left, and a leading dot starts no suffix, so ".gz" stays whole and the name never
        // becomes empty.
        if (dot == std::string::npos || dot == 0) break;
        name.resize(dot);
    }
    return name;
}

// A member as a ByteSource; it reads nothing once the archive has moved on.
class Archive::MemberView final : public ByteSource {
  public:
    MemberView(Archive& archive, uint64_t generation, uint64_t size)
        : archive_(archive), generation_(generation), size_(size) {}
    uint64_t size() const override { return size_; }
    size_t read_outside_window(uint64_t offset, void* dst, size_t n) override {
        return archive_.read_member(generation_, offset, dst, n);
    }

  private:
    Archive& archive_;
    uint64_t generation_;
    uint64_t size_;
};

Archive::Archive(ByteSource& source, UnpackPool& pool)
    : source_(source), pool_(pool), read_buffer_(new uint8_t[read_chunk]) {}

Archive::~Archive() {
    pool_.held -= bytes_.size() + decoder_memory_;
    if (archive_ != nullptr) archive_read_free(archive_);
}

std::unique_ptr<Archive> Archive::open(ByteSource& source, const std::string& stream_name,
                                       UnpackPool& pool) {
    std::unique_ptr<Archive> archive(new Archive(source, pool));
    if (!archive->start(stream_name)) return nullptr;
    return archive;
}

bool Archive::start(const std::string& stream_name) {
    if (!reserve_decoder_memory()) {
        // Not decoded at all: the archive stops at once, saying why.
        header_pending_ = true;
        pending_step_ = ArchiveStep::failed;
        return true;
    }
    archive_ = archive_read_new();
    if (archive_ == nullptr) return false;
    for (Support support : built_in_filters()) support(archive_);
    for (Support support : format_supports) support(archive_);
    archive_read_set_read_callback(archive_, read_callback);
    archive_read_set_skip_callback(archive_, skip_callback);
    archive_read_set_seek_callback(archive_, seek_callback);
    archive_read_set_callback_data(archive_, this);
    if (archive_read_open1(archive_) != ARCHIVE_OK) {
        // A decoder refused its memory: an archive that cannot be read,
        // saying so, and not a file of no kind.
        if (archive_errno(archive_) != ENOMEM) return false;
        fail(error_of(archive_));
        header_pending_ = true;
        pending_step_ = ArchiveStep::failed;
        return true;
    }
    pool_.start_budget(source_.size());

    // The format is chosen with the first header.
    pending_step_ = read_header();
    header_pending_ = true;
    int format = archive_format(archive_);
    int filters = archive_filter_count(archive_); // "none" counts as one
    if (format == 0) return false;
    single_stream_ = (format & ARCHIVE_FORMAT_BASE_MASK) == ARCHIVE_FORMAT_RAW;
    if (single_stream_ && filters <= 1) return false;
    int base = format & ARCHIVE_FORMAT_BASE_MASK;
    skipping_unpacks_ = filters > 1 || base == ARCHIVE_FORMAT_7ZIP || base == ARCHIVE_FORMAT_RAR ||
                        base == ARCHIVE_FORMAT_RAR_V5;
    if (single_stream_) {
        // libarchive calls it "data"; it is named after the stream.
        path_ = single_stream_member(stream_name, filters - 1);
    }
    return true;
}

ArchiveStep Archive::read_header() {
    for (;;) {
        int status = archive_read_next_header(archive_, &entry_);
        if (status == ARCHIVE_EOF) return ArchiveStep::end;
        if (status == ARCHIVE_FATAL) {
            fail(error_of(archive_));
            return ArchiveStep::failed;
        }
        if (status == ARCHIVE_RETRY || status == ARCHIVE_FAILED) {
            if (++retries_ > max_header_retries) {
                fail(error_of(archive_));
                return ArchiveStep::failed;
            }
            if (status == ARCHIVE_RETRY) continue;
        } else {
            retries_ = 0;
        }
        if (!examined_entry()) {
            // Whatever it holds would be unpacked to pass over it: counted
            // as any member's bytes.
            pass_over_rest();
            data_done_ = false;
            if (!error_.empty()) return ArchiveStep::failed;
            continue;
        }
        ++generation_;
        path_ = entry_path(entry_);
        if (archive_entry_is_encrypted(entry_)) {
            data_error_ = "encrypted";
            return ArchiveStep::unreadable;
        }
        if (status == ARCHIVE_FAILED) {
            data_error_ = error_of(archive_);
            return ArchiveStep::unreadable;
        }
        if (md5_) md5_->restart();
        size_known_ = archive_entry_size_is_set(entry_) && archive_entry_size(entry_) >= 0;
        size_ = size_known_ ? static_cast<uint64_t>(archive_entry_size(entry_)) : 0;
        return ArchiveStep::member;
    }
}

// Folders, devices and links have no bytes of their own to examine; a hard
// link that carries the file's bytes (the last link of a newc cpio, a pax
// link with a body) has, and a cpio link without them has its bytes later.
bool Archive::examined_entry() const {
    bool has_bytes = archive_entry_size_is_set(entry_) && archive_entry_size(entry_) > 0;
    if (archive_entry_hardlink(entry_) != nullptr) return has_bytes;
    if (archive_entry_filetype(entry_) != AE_IFREG) return false;
    bool cpio = (archive_format(archive_) & ARCHIVE_FORMAT_BASE_MASK) == ARCHIVE_FORMAT_CPIO;
    return !(cpio && archive_entry_nlink(entry_) > 1 && !has_bytes);
}

// A decoder of the LZMA family takes the memory its stream asks for,
// before the stream is decoded: counted among the bytes held, and a stream
// that asks for more than there is room for is not decoded at all.
bool Archive::reserve_decoder_memory() {
    std::optional<LzmaContainer> container = lzma_container_of(source_);
    if (!container) return true;
    // Before the budget is set this is the file on disk, whose end is read
    // at no cost; a member's would have to be unpacked to get there.
    XzBlocks blocks = pool_.budget ? XzBlocks::first : XzBlocks::all;
    std::optional<uint64_t> memory = lzma_decoder_memory(source_, *container, blocks);
    if (!memory) return true;
    if (*memory > pool_.room()) {
        fail(format_text("needs %llu MiB to unpack, at most %d MiB at once",
                         static_cast<unsigned long long>((*memory + (1 << 20) - 1) >> 20),
                         static_cast<int>(pool_.cap >> 20)));
        return false;
    }
    decoder_memory_ = *memory;
    pool_.held += decoder_memory_;
    return true;
}

void Archive::fail(const std::string& reason) {
    // The first reason is kept. A non-empty text is also the mark that the archive has failed,
    // which next() and release_member() test.
    if (error_.empty()) error_ = reason;
}

ArchiveStep Archive::next() {
    ArchiveStep step = next_step();
    // Done with: the decoder's memory is room for the members of others.
    if (step == ArchiveStep::end || step == ArchiveStep::failed) {
        pool_.held -= decoder_memory_;
        decoder_memory_ = 0;
    }
    return step;
}

ArchiveStep Archive::next_step() {
    if (header_pending_) {
        header_pending_ = false;
        return pending_step_;
    }
    release_member();
    if (!error_.empty()) return ArchiveStep::failed;
    // Spent, here or by an archive inside: a solid stream cannot even reach
    // the next header; elsewhere only a member behind it is skipped.
    if (pool_.spent() && skipping_unpacks_) fail(too_much_to_unpack);
    if (!error_.empty()) return ArchiveStep::failed;
    ArchiveStep step = read_header();
    if (pool_.spent() && step != ArchiveStep::end) {
        fail(too_much_to_unpack);
        return ArchiveStep::failed;
    }
    return step;
}

void Archive::release_member() {
    if (skipping_unpacks_ && !data_done_ && error_.empty()) pass_over_rest();
    pool_.held -= bytes_.size();
    std::vector<uint8_t>().swap(bytes_);
    data_done_ = false;
    cut_ = false;
    budget_cut_ = false;
    data_error_.clear();
    ++generation_;
}

// In a solid stream the next header lies behind this member's bytes, which
// libarchive would unpack to get there: done here, within the budget.
void Archive::pass_over_rest() {
    if (!count_rest()) fail(too_much_to_unpack);
    data_done_ = true;
}

// Unpacks the rest of the member without keeping it, within the budget;
// false when the budget ran out first.
bool Archive::count_rest() {
    std::vector<uint8_t> scratch(unpack_chunk);
    for (;;) {
        if (pool_.budget_left() == 0) return false;
        size_t want = static_cast<size_t>(std::min<uint64_t>(unpack_chunk, pool_.budget_left()));
        la_ssize_t got = archive_read_data(archive_, scratch.data(), want);
        if (got < 0 && data_error_.empty()) data_error_ = error_of(archive_);
        if (got <= 0) return true;
        if (md5_) md5_->add(scratch.data(), static_cast<size_t>(got));
        pool_.unpacked += static_cast<uint64_t>(got);
        counted_ += static_cast<uint64_t>(got);
    }
}

ContentHash Archive::member_hash() {
    if (!md5_) return {std::nullopt, md5_refused};
    // Held as far as the pool allows, for the reads after the hash.
    while (!data_done_ && pool_.room() > 0 && pool_.budget_left() > 0) unpack_more(unpack_chunk);
    if (!data_done_) {
        budget_cut_ = budget_cut_ || !count_rest();
        data_done_ = true;
    }
    if (budget_cut_) return {std::nullopt, too_much_to_hash};
    if (!data_error_.empty()) return {std::nullopt, data_error_};
    if (std::optional<std::string> digest = md5_->finish()) return {digest, {}};
    return {std::nullopt, md5_refused};
}

bool Archive::unpack_more(size_t want) {
    uint64_t room = std::min(pool_.room(), pool_.budget_left());
    if (room == 0) {
        cut_ = true;
        return false;
    }
    want = static_cast<size_t>(std::min<uint64_t>(want, room));
    if (bytes_.capacity() == 0) {
        // One allocation for the whole member: pages are only taken as filled.
        uint64_t expected = size_known_ ? size_ : pool_.room();
        bytes_.reserve(static_cast<size_t>(std::min(expected, pool_.room())));
    }
    size_t old = bytes_.size();
    bytes_.resize(old + want);
    la_ssize_t got = archive_read_data(archive_, bytes_.data() + old, want);
    if (got < 0) {
        data_error_ = error_of(archive_);
        got = 0;
    }
    if (got == 0) data_done_ = true;
    bytes_.resize(old + static_cast<size_t>(got));
    if (md5_) md5_->add(bytes_.data() + old, static_cast<size_t>(got));
    pool_.held += static_cast<uint64_t>(got);
    pool_.unpacked += static_cast<uint64_t>(got);
    return got > 0;
}

void Archive::unpack_to(uint64_t end) {
    // Works in whole steps, so it may hold more than was asked: an end of 100000 takes two steps,
    // 131072 bytes, if the member has them.
    while (bytes_.size() < end && !data_done_) {
        if (!unpack_more(unpack_chunk)) break;
    }
}

// A stream that does not tell its size is unpacked to its end: held as far
// as the pool allows, counted past that within the budget.
uint64_t Archive::measure_size() {
    unpack_to(UINT64_MAX);
    uint64_t size = bytes_.size();
    if (!data_done_) {
        counted_ = 0;
        budget_cut_ = !count_rest();
        size += counted_;
        cut_ = true;
        data_done_ = true;
    }
    return size;
}

std::unique_ptr<ByteSource> Archive::member_source() {
    if (!size_known_) {
        size_ = measure_size();
        // Keeps a second call from measuring again, when the stream has already been read through.
        size_known_ = true;
    }
    return std::make_unique<MemberView>(*this, generation_, size_);
}

size_t Archive::read_member(uint64_t generation, uint64_t offset, void* dst, size_t n) {
    // With a size of 1000, a read of 64 bytes at 990 ends at 1000 and returns 10. Reading
    // backwards costs nothing, as the bytes are held from the member's start.
    if (generation != generation_ || offset >= size_) return 0;
    uint64_t end = std::min(saturating_add(offset, n), size_);
    unpack_to(end);
    if (offset >= bytes_.size()) return 0;
    size_t got = static_cast<size_t>(std::min<uint64_t>(end, bytes_.size()) - offset);
    std::memcpy(dst, bytes_.data() + offset, got);
    return got;
}

long Archive::read_callback(struct archive*, void* self, const void** buffer) {
    auto& a = *static_cast<Archive*>(self);
    size_t got = a.source_.read_at(a.position_, a.read_buffer_.get(), read_chunk);
    a.position_ += got;
    *buffer = a.read_buffer_.get();
    // A count of 0 tells libarchive that the source has ended.
    return static_cast<long>(got);
}

int64_t Archive::skip_callback(struct archive*, void* self, int64_t request) {
    auto& a = *static_cast<Archive*>(self);
    uint64_t size = a.source_.size();
    uint64_t left = size > a.position_ ? size - a.position_ : 0;
    // May skip less than asked: at position 900 of 1000 a request for 500 moves on by 100, and the
    // return value says so.
    uint64_t n = request > 0 ? std::min(static_cast<uint64_t>(request), left) : 0;
    a.position_ += n;
    return static_cast<int64_t>(n);
}

int64_t Archive::seek_callback(struct archive*, void* self, int64_t offset, int whence) {
    auto& a = *static_cast<Archive*>(self);
    auto size = static_cast<int64_t>(std::min<uint64_t>(a.source_.size(), INT64_MAX));
    int64_t base = whence == SEEK_SET   ? 0
                   : whence == SEEK_CUR ? static_cast<int64_t>(a.position_)
                                        : size;
    int64_t target = 0;
    // A target that overflows or lies before the start is refused, while one past the end stops at
    // the end. With a size of 1000, -22 from the end leads to 978.
    if (__builtin_add_overflow(base, offset, &target) || target < 0) return ARCHIVE_FATAL;
    a.position_ = static_cast<uint64_t>(std::min(target, size));
    return static_cast<int64_t>(a.position_);
}

} // namespace sondrix
