// Which of the 27 kinds a file is, from signatures at fixed offsets.
#pragma once

namespace sondrix {

class Reader;

// Format kind 1..27, or 0 when no signature matches.
int detect_format(Reader& file);

// -1 PowerPacker, -2 Music Module Compressor, 0 neither.
int detect_packed_module(Reader& file);

} // namespace sondrix
