// Which of the 27 kinds a file is, from signatures at fixed offsets.
#pragma once

#include <optional>

#include "formats/kind.h"

namespace sondrix {

class Reader;
struct FormatDescriptor;

// What identifying a file found: a kind with its descriptor row, a packed
// module, or neither.
struct Identification {
    std::optional<Kind> kind;
    PackedKind packed = PackedKind::none;         // only when there is no kind
    const FormatDescriptor* descriptor = nullptr; // the kind's row, when there is a kind

    bool packed_module() const { return packed != PackedKind::none; }
};

// The kind whose signature matches, or none.
std::optional<Kind> detect_format(Reader& file);

// A packer's mark at the start of the file.
PackedKind detect_packed_module(Reader& file);

// The kind, or for a file of no kind its packer.
Identification identify(Reader& file);

} // namespace sondrix
