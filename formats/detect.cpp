#include "formats/detect.h"

#include <cstdint>
#include <cstring>

#include "formats/descriptor.h"
#include "formats/reader.h"

namespace sondrix {

namespace {

// The bytes of one read and how many the file really had. A test looks
// only at bytes that were read, so a short file never matches on bytes it
// does not have.
struct Probe {
    uint8_t bytes[20] = {};
    size_t got = 0;

    bool has(size_t n) const { return got >= n; }
    bool is(size_t at, const char* sig) const {
        size_t n = std::strlen(sig);
        return has(at + n) && std::memcmp(bytes + at, sig, n) == 0;
    }
};

Probe probe(Reader& file, uint64_t offset, size_t n) {
    Probe p;
    p.got = file.read_at(offset, p.bytes, n);
    return p;
}

// The tag at offset 1080 of the 31-sample Amiga modules.
std::optional<Kind> amiga_tag_kind(const Probe& tag) {
    if (tag.is(0, "FLT")) return Kind::startrekker;
    if (tag.is(0, "CD81") || tag.is(0, "OKTA")) return Kind::octalyser;
    if (tag.has(3) && tag.bytes[0] == 'M' && tag.bytes[2] == 'K') return Kind::protracker;
    if (tag.is(1, "CHN") || tag.is(2, "CH")) return Kind::fasttracker_taketracker;
    return std::nullopt;
}

struct Signature {
    const char* bytes;
    Kind kind;
};

// Signatures at offset 0, in the order they are tried.
const Signature head_signatures[] = {
    {"Extended Module:", Kind::fasttracker_2},
    {"Extreme", Kind::extreme_tracker},
    {"AMShdr", Kind::velvet_studio},
    {"MAS_UTrack_", Kind::ultra_tracker},
    {"OKTASONG", Kind::oktalyzer},
    {"MTM", Kind::multitracker},
    {"MMD", Kind::med},
    {"PLM", Kind::disorder_tracker_2},
    {"PACG", Kind::sbstudio_2},
    {"DMDL", Kind::digitrakker},
    {"IMPM", Kind::impulse_tracker},
    {"FAR\xFE", Kind::farandole},
    {"DDMF", Kind::x_tracker},
    {"UN01", Kind::mikmod},
    {"UN02", Kind::mikmod},
    {"UN05", Kind::mikmod},
};

bool is_scream_tracker_2(Reader& file) {
    Probe mark = probe(file, 28, 2);
    if (!mark.has(2) || mark.bytes[0] != 0x1A || mark.bytes[1] != 2) return false;
    // The 31 sample records carry a zero byte at offset 12. A read past
    // the end leaves the last byte read standing, as the test always did.
    uint8_t last = mark.bytes[0];
    for (int i = 0; i < 31; ++i) {
        uint8_t b;
        if (file.read_at(60 + 32 * static_cast<uint64_t>(i), &b, 1) == 1) last = b;
        if (last != 0) break;
    }
    return last == 0;
}

bool is_soundtracker(Reader& file) {
    for (int i = 0; i < 15; ++i) {
        Probe sample = probe(file, 44 + 30 * static_cast<uint64_t>(i), 2);
        if (!sample.has(2) || sample.bytes[0] > 15 || sample.bytes[1] > 64) return false;
    }
    Probe length = probe(file, 470, 1);
    return length.has(1) && length.bytes[0] >= 1 && length.bytes[0] <= 128 && file.size() >= 1624;
}

} // namespace

std::optional<Kind> detect_format(Reader& file) {
    if (std::optional<Kind> kind = amiga_tag_kind(probe(file, 1080, 4))) return kind;

    Probe head = probe(file, 0, 17);
    for (const Signature& s : head_signatures)
        if (head.is(0, s.bytes)) return s.kind;

    if (head.has(2) && head.bytes[0] == 0xFF && (head.bytes[1] & 0xF0) == 0xF0 &&
        head.bytes[1] != 0xFF)
        return Kind::mpeg_audio;

    if (head.is(0, "RIFF") && probe(file, 8, 5).is(0, "WAVE")) return Kind::riff_wave;

    if (file.size() >= 370) {
        if (head.is(0, "if")) return Kind::composer_669;
        if (head.is(0, "JN")) return Kind::extended_669;
    }

    if (probe(file, 44, 5).is(0, "SCRM")) {
        Probe version = probe(file, 29, 1);
        if (version.has(1) && version.bytes[0] == 16) return Kind::scream_tracker_3;
    }

    if (is_scream_tracker_2(file)) return Kind::scream_tracker_2;
    if (probe(file, 60, 4).is(0, "SCRM")) return Kind::stmik;
    if (is_soundtracker(file)) return Kind::soundtracker;
    if (probe(file, 44, 4).is(0, "PTMF")) return Kind::poly_tracker;
    return std::nullopt;
}

PackedKind detect_packed_module(Reader& file) {
    Probe head = probe(file, 0, 9);
    if (head.is(0, "PP20")) return PackedKind::powerpacker;
    if (head.is(0, "ziRCONia")) return PackedKind::music_module_compressor;
    return PackedKind::none;
}

Identification identify(Reader& file) {
    Identification found;
    found.kind = detect_format(file);
    if (found.kind)
        found.descriptor = &descriptor_of(*found.kind);
    else
        found.packed = detect_packed_module(file);
    return found;
}

} // namespace sondrix
