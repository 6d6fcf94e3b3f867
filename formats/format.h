// What is fixed about one format: its kind, names, detection test, handler,
// song decoder and facts reader. Each format defines its record in its own file;
// formats/format_list.cpp keeps the one ordered list of them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "formats/descriptor.h"
#include "formats/kind.h"
#include "formats/module_facts.h"
#include "formats/reader.h"
#include "formats/song_walk.h"

namespace sondrix {

// The first bytes of a file, read once for all the detection tests, and the
// file itself for tests that look further. A test looks only at bytes that
// were there, so a short file never matches on bytes it does not have.
class Probe {
  public:
    static constexpr size_t head_size = 2048;

    explicit Probe(Reader& file);

    uint64_t size() const { return size_; }
    // How many of the first bytes the file has (at most head_size).
    size_t got() const { return got_; }
    bool has(size_t n) const { return got_ >= n; }
    const uint8_t* head() const { return head_; }
    // The byte at `at`, which must be below got().
    uint8_t at(size_t at) const { return head_[at]; }
    // The bytes at `at` are sig. Inline: most tests fail at the first byte,
    // and a collection's files of no kind meet every test.
    bool is(uint64_t at, std::string_view sig) const {
        if (at < got_ && !sig.empty() && head_[at] != static_cast<uint8_t>(sig[0])) return false;
        return is_from_first(at, sig);
    }
    // n bytes at `at`, from the head or else from the file; false when the
    // file has fewer.
    bool bytes(uint64_t at, void* out, size_t n) const;
    Reader& file() const { return *file_; }

    // What the tests that look far into a file (the ripper tests of the
    // packed Amiga forms) may see: up to far_size bytes from the start.
    static constexpr size_t far_size = 0x40000;
    // The first n bytes (n at most far_size), read from the file once for
    // all such tests; empty when the file has fewer.
    std::span<const uint8_t> far(size_t n) const;

    // The kind the Amiga tag at offset 1080 names, which five formats'
    // tests ask for: found by find once a file.
    std::optional<Kind> amiga_tag(std::optional<Kind> (*find)(const Probe&)) const {
        if (!amiga_tag_) amiga_tag_ = find(*this);
        return *amiga_tag_;
    }

  private:
    bool is_from_first(uint64_t at, std::string_view sig) const;

    Reader* file_;
    uint64_t size_;
    size_t got_;
    uint8_t head_[head_size];
    mutable std::vector<uint8_t> far_;
    mutable bool far_failed_ = false;
    mutable std::optional<std::optional<Kind>> amiga_tag_;
};

using DetectTest = bool (*)(const Probe& probe);
// Reads the order list, the initial timing and the timing effects of the
// patterns into a Song for the walk; nullopt where the file keeps its
// patterns where the decoder cannot find them.
using SongDecoder = std::optional<Song> (*)(Reader& stream, const ModuleInfo& info);

// Where a format's song is not decoded, its record says so with this.
constexpr SongDecoder no_song_decoder = nullptr;

// Reads who made the file and how it is built, for the catalogue forms.
using FactsReader = void (*)(Reader& stream, const ModuleInfo& info, ModuleFacts& facts);

// How a format codes the bytes that its handler, name reader and song
// decoder read only once they are decoded.
enum class Coding : uint8_t {
    deflate,   // a zlib stream
    mo3_lz,    // MO3's own LZ scheme for its music header
    twin_team, // Twin TrackPlayer's key stream and LZ77 blocks, over the whole file
};

// The coded part of a file: where it lies and what the file says it decodes
// to (a claim, to be bounded by whoever decodes it).
struct CodedPart {
    Coding coding;
    uint64_t offset;
    uint64_t length;
    uint64_t decoded_size;
    // The decoded bytes follow the file's first offset bytes, for a handler
    // that reads the file's own header as well.
    bool after_head = false;
};

// Where a file's coded part lies; none for a file read as it is stored.
using LocateCoded = std::optional<CodedPart> (*)(const Probe& probe);
constexpr LocateCoded nothing_coded = nullptr;

struct Format {
    Kind kind;
    // Stable lower-case name for machine-readable output: "protracker".
    std::string_view id;
    // The fixed fields of the report: type name, channels, where the song
    // name and the names lie, the character set.
    FormatDescriptor descriptor;
    // File name endings without the dot, lower case: "mod", "xm".
    std::span<const std::string_view> extensions;
    DetectTest detect;
    FormatHandler read;
    SongDecoder decode_song;
    FactsReader read_facts = nullptr; // none: the file tells nothing more
    // Formats that keep their header coded: the examination reads the
    // decoded bytes, while the file's size stays the file's.
    LocateCoded coded = nothing_coded;
};

// Every format, in the order detection tries them.
std::span<const Format* const> formats_in_detection_order();

// The record of a kind.
const Format& format_of(Kind kind);
// The record of the kind numbered n, or none.
const Format* format_numbered(int number);

} // namespace sondrix
