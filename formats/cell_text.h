// A cell's text made piece by piece, as printf would write it, without a
// printf call: a collection's run fills thousands of audio files' cells.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

namespace sondrix {

// Written into cell, cut at width - 1 characters; once made, the rest of
// the cell is zeros.
class CellText {
  public:
    CellText(char* cell, size_t width) : cell_(cell), width_(width) {}
    // Inline: every name of a collection's files is written through one.
    ~CellText() { std::memset(cell_ + length_, 0, width_ - length_); }
    CellText(const CellText&) = delete;
    CellText& operator=(const CellText&) = delete;

    CellText& operator<<(std::string_view text) { // "%s"
        append(text.data(), text.size());
        return *this;
    }
    CellText& operator<<(uint64_t number); // "%u"
    // "%*s": text right-aligned in width columns.
    CellText& right_aligned(std::string_view text, size_t width) {
        if (text.size() < width) pad(width - text.size());
        return *this << text;
    }
    CellText& two_digits(unsigned number); // "%02u"

  private:
    void append(const char* bytes, size_t n) {
        size_t take = std::min(n, width_ - 1 - length_);
        if (take == 0) return;
        std::memcpy(cell_ + length_, bytes, take);
        length_ += take;
    }
    void pad(size_t blanks) {
        size_t take = std::min(blanks, width_ - 1 - length_);
        std::memset(cell_ + length_, ' ', take);
        length_ += take;
    }

    char* cell_;
    size_t width_;
    size_t length_ = 0;
};

} // namespace sondrix
