#include "formats/cell_text.h"

#include <algorithm>
#include <charconv>
#include <cstring>
#include <iterator>

namespace sondrix {

CellText::~CellText() {
    std::memset(cell_ + length_, 0, width_ - length_);
}

void CellText::append(const char* bytes, size_t n) {
    size_t take = std::min(n, width_ - 1 - length_);
    if (take == 0) return;
    std::memcpy(cell_ + length_, bytes, take);
    length_ += take;
}

CellText& CellText::operator<<(std::string_view text) {
    append(text.data(), text.size());
    return *this;
}

CellText& CellText::operator<<(uint64_t number) {
    char digits[20];
    char* end = std::to_chars(std::begin(digits), std::end(digits), number).ptr;
    append(digits, static_cast<size_t>(end - digits));
    return *this;
}

CellText& CellText::right_aligned(std::string_view text, size_t width) {
    for (size_t pad = text.size(); pad < width; ++pad) append(" ", 1);
    return *this << text;
}

CellText& CellText::two_digits(unsigned number) {
    if (number < 10) append("0", 1);
    return *this << uint64_t{number};
}

} // namespace sondrix
