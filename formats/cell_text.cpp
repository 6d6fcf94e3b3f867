/*
 * Appends decimal numbers to a cell, cutting what does not fit.
 */
#include "formats/cell_text.h"

#include <algorithm>
#include <charconv>
#include <cstring>
#include <iterator>

namespace sondrix {

CellText& CellText::operator<<(uint64_t number) {
    // The largest uint64_t has 20 digits, so to_chars cannot fail.
    char digits[20];
    char* end = std::to_chars(std::begin(digits), std::end(digits), number).ptr;
    append(digits, static_cast<size_t>(end - digits));
    return *this;
}

CellText& CellText::two_digits(unsigned number) {
    // 7 gives 07, 123 stays 123.
    if (number < 10) append("0", 1);
    return *this << uint64_t{number};
}

} // namespace sondrix
