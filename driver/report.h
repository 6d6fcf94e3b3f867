// The plain-text report that console mode prints for each file.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "driver/examine.h"
#include "driver/ports.h"

namespace sondrix {

struct ModuleInfo;
struct MessageLocator;
class Reader;

// Console mode's way of showing a file: its report on the output stream.
// With_hash: the MD5 of the file on a line of its own after the rule.
// With a pane width: laid out for a preview pane that wide.
class ConsoleReport final : public FileShow {
  public:
    explicit ConsoleReport(OutputStream& out, bool with_hash = false,
                           std::optional<unsigned> pane_width = std::nullopt)
        : out_(out), hash_(with_hash), pane_width_(pane_width) {}
    ViewerAnswer show(OpenFile& file, Kind kind, MessageLocator& locator, ModuleInfo& info,
                      Deletable deletable) override;

  private:
    OutputStream& out_;
    bool hash_;
    std::optional<unsigned> pane_width_;
};

// Header, heading line and the name list rows, the file's own bytes
// written as fields; the MD5 line after the rule when one is given.
void write_console_report_main(const ModuleInfo& info, OutputStream& out,
                               std::optional<std::string_view> md5_line = std::nullopt);

// The text of the MD5 line: the digest, or why there is none.
std::string md5_line_text(OpenFile& file);

// The song message heading and its lines; loads the message and frees it.
void write_console_report_message(Reader& stream, MessageLocator& locator, ModuleInfo& info,
                                  OutputStream& out);

// The same two as plain text, every byte as it is.
std::string console_report_main(const ModuleInfo& info);
std::string console_report_message(Reader& stream, MessageLocator& locator, ModuleInfo& info);

// The five rows of the quick-info panel that a host invocation draws into
// the host's screen: rows 4 to 8 from column panel_column + 2, with the
// channel count in the host text colour of the colour set given.
std::vector<PanelText> quick_info_panel(const ModuleInfo& info, int panel_column,
                                        uint8_t host_text_attribute);

} // namespace sondrix
