#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "formats/text.h"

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

} // namespace
} // namespace sondrix
