#include "driver/recorded_output.h"

namespace sondrix {

void RecordedOutput::add(Piece kind, std::string_view bytes) {
    // Pieces of one kind in a row are written alike: kept as one.
    if (!pieces_.empty() && pieces_.back().first == kind && kind != Piece::notice)
        pieces_.back().second += bytes;
    else
        pieces_.emplace_back(kind, std::string(bytes));
}

void RecordedOutput::replay(OutputStream& out,
                            const std::function<void(const std::string&)>& notice) const {
    for (const auto& [kind, bytes] : pieces_) {
        switch (kind) {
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
            notice(bytes);
            break;
        }
    }
}

} // namespace sondrix
