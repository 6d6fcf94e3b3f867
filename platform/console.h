// Standard output and standard error as the driver's OutputStreams: CP437
// bytes are converted for the locale, and a terminal never gets control
// bytes taken from a file.
#pragma once

#include <string>

#include "driver/ports.h"

namespace sondrix {

enum class Charset { utf8, passthrough };

// Reads the locale's codeset; call once after setlocale.
Charset charset_of_locale();

// The conversion alone, for one chunk of text.
std::string convert_for_output(std::string_view bytes, Charset charset, bool terminal);

class ConsoleStream final : public OutputStream {
  public:
    // An unbuffered stream (standard error) writes every piece at once.
    ConsoleStream(int fd, Charset charset, bool unbuffered = false);
    ~ConsoleStream() override;
    void write(std::string_view bytes) override;
    bool is_terminal() const override { return terminal_; }
    bool flush() override;
    std::string error_text() const override { return error_; }

  private:
    int fd_;
    Charset charset_;
    bool terminal_;
    bool unbuffered_;
    bool failed_ = false;
    std::string buffer_;
    std::string error_;
};

} // namespace sondrix
