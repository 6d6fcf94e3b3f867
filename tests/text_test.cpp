#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "formats/cell_text.h"
#include "text/text.h"

namespace sondrix {
namespace {

// Written by hand for speed: it must give what "%-12s" gives.
TEST(NoticeText, NameTakesTwelveColumnsAsPrintfGivesIt) {
    for (const char* name : {"", "a.mod", "exactly12.xm", "a much longer name.it", "tab\there"}) {
        char expected[128];
        std::snprintf(expected, sizeof expected, "Error loading %-12s : %s", name, "why");
        EXPECT_EQ(notice_text("Error loading ", name, " : ", "why"), expected) << name;
    }
}

// Each piece as printf writes it, the whole cut at the cell's width and
// the rest of the cell zeros.
TEST(CellText, PiecesAreWrittenAsPrintfWritesThem) {
    char cell[12];
    std::memset(cell, 'x', sizeof cell);
    (CellText(cell, sizeof cell) << "t " << uint64_t{7} << ".").two_digits(5);
    EXPECT_STREQ(cell, "t 7.05");
    EXPECT_EQ(cell[11], 0);
    CellText(cell, sizeof cell).right_aligned("ab", 4) << uint64_t{18446744073709551615u};
    EXPECT_STREQ(cell, "  ab1844674"); // cut at 11 characters
    CellText(cell, sizeof cell).right_aligned("longer than four", 4);
    EXPECT_STREQ(cell, "longer than");
    CellText(cell, sizeof cell).two_digits(42);
    EXPECT_STREQ(cell, "42");
}

} // namespace
} // namespace sondrix
