// A cell's text made piece by piece, as printf would write it, without a
// printf call: a collection's run fills thousands of audio files' cells.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace sondrix {

// Written into cell, cut at width - 1 characters; once made, the rest of
// the cell is zeros.
class CellText {
  public:
    CellText(char* cell, size_t width) : cell_(cell), width_(width) {}
    ~CellText();
    CellText(const CellText&) = delete;
    CellText& operator=(const CellText&) = delete;

    CellText& operator<<(std::string_view text); // "%s"
    CellText& operator<<(uint64_t number);       // "%u"
    // "%*s": text right-aligned in width columns.
    CellText& right_aligned(std::string_view text, size_t width);
    CellText& two_digits(unsigned number); // "%02u"

  private:
    void append(const char* bytes, size_t n);

    char* cell_;
    size_t width_;
    size_t length_ = 0;
};

} // namespace sondrix
