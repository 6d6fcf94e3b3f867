// The song name's place and the song message's offset are kept in 32 bits.
// A position beyond them lies past the end of any file they are read from,
// so it locates nothing.
#pragma once

#include <cstdint>
#include <limits>
#include <optional>

namespace sondrix {

inline std::optional<uint32_t> offset32(uint64_t pos) {
    if (pos > std::numeric_limits<uint32_t>::max()) return std::nullopt;
    return static_cast<uint32_t>(pos);
}

} // namespace sondrix
