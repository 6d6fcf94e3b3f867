/*
 * Translates kinds to and from numbers and ids through the format records, with no table of its
 * own.
 */
#include "formats/kind.h"

#include "formats/format.h"

namespace sondrix {

std::optional<Kind> kind_from_number(int n) {
    const Format* format = format_numbered(n);
    if (!format) return std::nullopt;
    return format->kind;
}

std::string_view kind_id(Kind kind) {
    return format_of(kind).id;
}

// The match is exact, case included, and the first record wins.
std::optional<Kind> kind_from_id(std::string_view id) {
    for (const Format* f : formats_in_detection_order())
        if (f->id == id) return f->kind;
    return std::nullopt;
}

} // namespace sondrix
