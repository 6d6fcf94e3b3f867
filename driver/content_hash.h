// Content hashes for finding duplicates across a collection.
#pragma once

#include <optional>
#include <string>

#include "formats/byte_source.h"

namespace sondrix {

// The MD5 of the whole file in lower-case hex, read once in large blocks;
// none when the file cannot be read to its end.
std::optional<std::string> md5_hex(ByteSource& file);

} // namespace sondrix
