/*
 * Stores all bytes in one string and marks each piece by its end alone, so replay finds a piece's
 * start in the end before it.
 */
#include "driver/recorded_output.h"

namespace sondrix {

void RecordedOutput::add(Piece kind, std::string_view bytes) {
    constexpr size_t typical_report = 1024;
    if (bytes_.empty()) bytes_.reserve(typical_report);
    bytes_ += bytes;
    // Pieces of one kind in a row are written alike: kept as one.
    if (!pieces_.empty() && pieces_.back().kind == kind && kind != Piece::notice &&
        kind != Piece::row)
        pieces_.back().end = bytes_.size();
    else
        pieces_.push_back(Span{kind, bytes_.size()});
}

// Changes nothing kept, so it can be repeated.
void RecordedOutput::replay(OutputStream& out, const Line& notice, const Line& row) const {
    size_t start = 0;
    for (const Span& piece : pieces_) {
        std::string_view bytes(bytes_.data() + start, piece.end - start);
        start = piece.end;
        switch (piece.kind) {
        case Piece::program:
            out.write(bytes);
            break;
        case Piece::field:
            out.write_field(bytes);
            break;
        case Piece::utf8:
            out.write_utf8(bytes);
            break;
        case Piece::notice:
            notice(std::string(bytes));
            break;
        case Piece::row:
            // The default row is an empty function and throws when called: recordings with rows
            // need one passed.
            row(std::string(bytes));
            break;
        }
    }
}

} // namespace sondrix
