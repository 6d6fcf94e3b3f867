// Where Oktalyzer keeps what the handler and the song decoder both read:
// behind the 8-byte signature, chunks of a 4-letter name and a big-endian
// length.
#pragma once

#include "formats/chunks.h"

namespace sondrix::oktalyzer_layout {

constexpr ChunkLayout oktalyzer_chunks{8, 4, true};

} // namespace sondrix::oktalyzer_layout
