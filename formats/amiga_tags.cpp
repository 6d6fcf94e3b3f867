#include "formats/amiga_tags.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <string_view>

#include "formats/amiga_packer.h"
#include "formats/format.h"
#include "formats/reader.h"

namespace sondrix {

namespace {

bool tag_is(const uint8_t* tag, size_t got, size_t at, const char* text) {
    size_t n = std::strlen(text);
    return got >= at + n && std::memcmp(tag + at, text, n) == 0;
}

bool is_digit(uint8_t c) {
    return c >= '0' && c <= '9';
}

// A tag whose last byte is the channel count, from `lowest` to `highest`.
std::optional<uint8_t> counted(const uint8_t* tag, size_t got, const char* prefix, char lowest,
                               char highest) {
    if (!tag_is(tag, got, 0, prefix) || got < amiga_tag_size) return std::nullopt;
    uint8_t last = tag[3];
    if (last < lowest || last > highest) return std::nullopt;
    return static_cast<uint8_t>(last - '0');
}

// Other names of a 4-channel Protracker or Noisetracker file: His
// Master's Noise (FEST, as its M&K!), Noisetracker (N.T.), ProTracker 3.6
// saved as a plain module (PATT), and two tags single releases carry.
constexpr const char* protracker_tags[] = {"FEST", "N.T.", "PATT", "NSMS", "LARD"};

// Digital Tracker on the Atari Falcon: four bytes follow its tag.
constexpr uint64_t digital_tracker_patterns = amiga_patterns_offset + 4;

} // namespace

std::optional<AmigaTag> first_amiga_tag(const uint8_t* tag, size_t got) {
    if (tag_is(tag, got, 0, "FLT"))
        return AmigaTag{.kind = Kind::startrekker, .split_patterns = tag_is(tag, got, 3, "8")};
    if (tag_is(tag, got, 0, "CD81") || tag_is(tag, got, 0, "OKTA"))
        return AmigaTag{.kind = Kind::octalyser};
    if (got >= 3 && tag[0] == 'M' && tag[2] == 'K') return AmigaTag{.kind = Kind::protracker};
    if (tag_is(tag, got, 1, "CHN") || tag_is(tag, got, 2, "CH"))
        return AmigaTag{.kind = Kind::fasttracker_taketracker};
    return std::nullopt;
}

std::optional<AmigaTag> later_amiga_tag(const uint8_t* tag, size_t got) {
    for (const char* name : protracker_tags)
        if (tag_is(tag, got, 0, name)) return AmigaTag{.kind = Kind::protracker};
    if (tag_is(tag, got, 0, "CD61")) return AmigaTag{.kind = Kind::octalyser, .channels = 6};
    if (tag_is(tag, got, 0, "OCTA")) return AmigaTag{.kind = Kind::octalyser, .channels = 8};
    if (std::optional<uint8_t> n = counted(tag, got, "EXO", '4', '8'); n && (*n == 4 || *n == 8))
        return AmigaTag{.kind = Kind::startrekker, .split_patterns = *n == 8};
    // TakeTracker names its 1- to 3-channel files so, its others ?CHN.
    if (std::optional<uint8_t> n = counted(tag, got, "TDZ", '1', '9'))
        return AmigaTag{.kind = Kind::fasttracker_taketracker, .channels = *n};
    if (got >= amiga_tag_size && is_digit(tag[0]) && tag[0] != '0' && is_digit(tag[1]) &&
        tag_is(tag, got, 2, "CN"))
        return AmigaTag{.kind = Kind::fasttracker_taketracker,
                        .channels = static_cast<uint8_t>((tag[0] - '0') * 10 + tag[1] - '0')};
    // The 8-channel files of a DOS game (Aleshar), as the generic ones.
    if (tag_is(tag, got, 0, "WARD"))
        return AmigaTag{.kind = Kind::fasttracker_taketracker, .channels = 8};
    if (std::optional<uint8_t> n = counted(tag, got, "FA0", '4', '8'))
        return AmigaTag{.kind = Kind::digital_tracker_mod,
                        .channels = *n,
                        .patterns_at = digital_tracker_patterns};
    return std::nullopt;
}

std::optional<AmigaTag> read_amiga_tag(Reader& file) {
    uint8_t tag[amiga_tag_size] = {};
    size_t got = file.read_at(amiga_tag_offset, tag, sizeof tag);
    if (std::optional<AmigaTag> first = first_amiga_tag(tag, got)) return first;
    return later_amiga_tag(tag, got);
}

} // namespace sondrix

namespace sondrix {

// The third byte of every tag above: most files have none of them there,
// and one look ends the test for them.
constexpr std::array<bool, 256> third_bytes = [] {
    std::array<bool, 256> table{};
    for (char c : std::string_view("T8KHCSMR6OZ0")) table[static_cast<uint8_t>(c)] = true;
    return table;
}();

bool reads_the_tag(Kind kind) {
    return kind == Kind::startrekker || kind == Kind::octalyser || kind == Kind::protracker ||
           kind == Kind::fasttracker_taketracker || kind == Kind::digital_tracker_mod;
}

bool loose_test(Kind kind) {
    return kind == Kind::scream_tracker_2 || kind == Kind::stmik || kind == Kind::soundtracker ||
           kind == Kind::poly_tracker;
}

// The later tags are tried with the first ones, but count only where no
// format with a signature, up to the loose tests, claims the file: a
// chunk of another format may spell "PATT" at offset 1080.
bool claimed_by_a_signature(const Probe& probe) {
    for (const Format* f : formats_in_detection_order()) {
        if (loose_test(f->kind)) return false;
        if (!reads_the_tag(f->kind) && f->detect(probe)) return true;
    }
    return false;
}

namespace {

std::optional<Kind> find_amiga_tag_kind(const Probe& probe) {
    if (!probe.has(amiga_tag_offset + 3)) return std::nullopt;
    const uint8_t* tag = probe.head() + amiga_tag_offset;
    if (!third_bytes[tag[2]]) return std::nullopt;
    size_t got = std::min<size_t>(probe.got() - amiga_tag_offset, amiga_tag_size);
    if (std::optional<AmigaTag> first = first_amiga_tag(tag, got)) {
        // A packed file that kept Protracker's tag.
        if (first->kind == Kind::protracker && tag_is(tag, got, 0, "M.K.") &&
            packed_behind_protracker_tag(probe))
            return std::nullopt;
        return first->kind;
    }
    std::optional<AmigaTag> later = later_amiga_tag(tag, got);
    if (!later || claimed_by_a_signature(probe)) return std::nullopt;
    return later->kind;
}

} // namespace

std::optional<Kind> amiga_tag_kind(const Probe& probe) {
    return probe.amiga_tag(find_amiga_tag_kind);
}

} // namespace sondrix
