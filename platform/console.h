// Standard output and standard error as the driver's OutputStreams: CP437
// bytes are converted for the locale, and a terminal never gets control
// bytes taken from a file.
#pragma once

#include <string>

#include "driver/ports.h"

namespace sondrix {

enum class Charset { utf8, passthrough };

// Where bytes come from: the program's own texts carry the line structure;
// on a terminal every byte taken from a file is a character, even a line end.
enum class Origin { program, file };

// What a stream is for: the report, whose reader going away ends the run
// quietly, or the notices, written at once, which only stop when theirs goes.
enum class StreamRole { report, notices };

// Reads the locale's codeset; call once after setlocale.
Charset charset_of_locale();

// Puts /dev/null onto any of the descriptors 0, 1 and 2 that is closed, so
// that no file opened later (the terminal, say) takes its number. Opened
// read-only: writes to a closed output fail and are reported as such.
void fill_closed_standard_streams();

// The conversion alone, for one chunk of text.
std::string convert_for_output(std::string_view bytes, Charset charset, bool terminal,
                               Origin origin = Origin::program);

// The conversion of UTF-8 text, as write_utf8 does it.
std::string convert_utf8_for_output(std::string_view text, Charset charset, bool terminal);

class ConsoleStream final : public OutputStream {
  public:
    ConsoleStream(int fd, Charset charset, StreamRole role);
    ~ConsoleStream() override;
    void write(std::string_view bytes) override {
        if (plain_) return take_plain(bytes);
        take(bytes, Origin::program);
    }
    void write_field(std::string_view bytes) override {
        if (plain_) return take_plain(bytes);
        take(bytes, Origin::file);
    }
    void write_field_line(std::string_view bytes) override {
        if (!plain_) return OutputStream::write_field_line(bytes);
        if (!failed_) buffer_ += '\n';
        take_plain(bytes);
    }
    // In one piece, so that a notice is one write.
    void write_message_line(std::string_view text) override;
    void write_utf8(std::string_view text) override;
    bool shows_utf8() const override { return charset_ == Charset::utf8; }
    bool is_terminal() const override { return terminal_; }
    bool flush() override;
    std::string error_text() const override { return error_; }

  private:
    void take(std::string_view bytes, Origin origin);
    void after_taking(Origin origin);
    // Writes the buffer's first length bytes.
    void send(size_t length);
    void take_plain(std::string_view bytes) {
        if (failed_) return;
        buffer_.append(bytes);
        if (buffer_.size() >= flush_threshold) after_taking(Origin::program);
    }
    // Files and pipes get big writes.
    static constexpr size_t flush_threshold = 64 * 1024;

    int fd_;
    Charset charset_;
    bool terminal_;
    StreamRole role_;
    // The report to a file or pipe outside UTF-8: every byte as it is, and
    // sent in big writes; the many small pieces of a report go straight in.
    bool plain_;
    bool failed_ = false;
    std::string buffer_;
    std::string error_;
};

} // namespace sondrix
