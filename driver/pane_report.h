// The report laid out for a file manager's preview pane (--preview=WIDTH).
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "driver/ports.h"

namespace sondrix {

struct ModuleInfo;

// Below this width the fields go one per line and the names in one column.
constexpr size_t narrow_pane_width = 80;

// Passes a report on to out with every line cut to width characters and
// the control characters of the file's texts made harmless: a tab is a
// blank, a line end or any other control a '?', so that a text of the
// file can never start a line of its own. Every byte is one character, as
// the report's character sets have it.
class PaneOutput final : public OutputStream {
  public:
    PaneOutput(OutputStream& out, size_t width) : out_(out), width_(width) {}
    void write(std::string_view bytes) override { pass(bytes, Source::program); }
    void write_field(std::string_view bytes) override { pass(bytes, Source::file); }
    bool is_terminal() const override { return out_.is_terminal(); }
    bool flush() override { return out_.flush(); }
    std::string error_text() const override { return out_.error_text(); }

  private:
    enum class Source { program, file };
    void pass(std::string_view bytes, Source source);

    OutputStream& out_;
    size_t width_;
    size_t column_ = 0;
    std::string piece_;
};

// The narrow form: a line for each field (song name, type, channels,
// length, size, file name, the MD5 when given), then the names in one
// column under the headings of their lists.
void write_narrow_report_main(const ModuleInfo& info, OutputStream& out,
                              const std::string* md5_line);

} // namespace sondrix
