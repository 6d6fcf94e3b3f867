/*
 * Walks the formats in detection order and takes the first whose test accepts the probe, so an
 * earlier entry wins when two would match. The identify path tries the packer marks only after the
 * whole list has declined.
 */
#include "formats/detect.h"

#include "formats/format.h"
#include "formats/reader.h"

namespace sondrix {

namespace {

const Format* first_match(const Probe& probe) {
    for (const Format* format : formats_in_detection_order())
        if (format->detect(probe)) return format;
    return nullptr;
}

PackedKind packer_mark(const Probe& probe) {
    if (probe.is(0, "PP20")) return PackedKind::powerpacker;
    if (probe.is(0, "ziRCONia")) return PackedKind::music_module_compressor;
    return PackedKind::none;
}

} // namespace

std::optional<Kind> detect_format(Reader& file) {
    const Format* format = first_match(Probe(file));
    if (!format) return std::nullopt;
    return format->kind;
}

PackedKind detect_packed_module(Reader& file) {
    return packer_mark(Probe(file));
}

Identification identify(Reader& file) {
    // The defaults are the answer when nothing matches: no kind, null pointers and
    // PackedKind::none.
    Identification found;
    Probe probe(file);
    if (const Format* format = first_match(probe)) {
        found.kind = format->kind;
        found.format = format;
        found.descriptor = &format->descriptor;
    } else {
        found.packed = packer_mark(probe);
    }
    return found;
}

} // namespace sondrix
