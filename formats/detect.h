// Which kind a file is: the first format in the list whose test matches.
#pragma once

#include <optional>

#include "formats/kind.h"

namespace sondrix {

class Reader;
struct FormatDescriptor;
struct Format;

// What identifying a file found: a kind with its record, a packed
// module, or neither.
struct Identification {
    std::optional<Kind> kind;
    const Format* format = nullptr;               // the kind's record, when there is a kind
    PackedKind packed = PackedKind::none;         // only when there is no kind
    const FormatDescriptor* descriptor = nullptr; // the record's fixed fields

    bool packed_module() const { return packed != PackedKind::none; }
};

// The kind whose signature matches, or none.
std::optional<Kind> detect_format(Reader& file);

// A packer's mark at the start of the file.
PackedKind detect_packed_module(Reader& file);

// The kind, or for a file of no kind its packer.
Identification identify(Reader& file);

} // namespace sondrix
