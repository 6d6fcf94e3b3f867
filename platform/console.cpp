#include "platform/console.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <langinfo.h>
#include <unistd.h>

#include "platform/tty_guard.h"
#include "text/charset.h"

namespace sondrix {

namespace {

// The line structure of the program's own texts.
bool is_layout(unsigned char c) {
    return c == '\n' || c == '\t';
}

bool is_control(unsigned char c, Origin origin) {
    if (origin == Origin::program && is_layout(c)) return false;
    return c < 0x20 || c == 0x7F || (c >= 0x80 && c < 0xA0);
}

// The program's own texts keep their line ends and tabs; every other byte,
// and every byte from a file, shows as its glyph.
Utf8Table program_glyphs() {
    Utf8Table table = utf8_table(TextCharset::cp437);
    for (size_t c = 0; c < table.size(); ++c)
        if (is_layout(static_cast<unsigned char>(c)))
            table[c] = Utf8Char{{static_cast<char>(c)}, 1};
    return table;
}

const Utf8Table& glyphs_of(Origin origin) {
    static const Utf8Table program = program_glyphs();
    return origin == Origin::program ? program : utf8_table(TextCharset::cp437);
}

void append_converted(std::string& out, std::string_view bytes, Charset charset, bool terminal,
                      Origin origin) {
    // A file or pipe outside UTF-8 takes the bytes as they are.
    if (charset == Charset::passthrough && !terminal) {
        out.append(bytes);
        return;
    }
    // Files and pipes keep the exact report: line ends and tabs as they are.
    if (!terminal) origin = Origin::program;
    if (charset == Charset::utf8) {
        append_through(out, bytes, glyphs_of(origin));
        return;
    }
    for (char ch : bytes) out += is_control(static_cast<unsigned char>(ch), origin) ? '?' : ch;
}

void append_utf8_converted(std::string& out, std::string_view text, Charset charset,
                           bool terminal) {
    if (!terminal) {
        out.append(text);
        return;
    }
    for (size_t i = 0; i < text.size();) {
        auto c = static_cast<unsigned char>(text[i]);
        size_t length = std::max<size_t>(1, utf8_sequence_length(text, i));
        bool c1 = length == 2 && c == 0xC2 && static_cast<unsigned char>(text[i + 1]) < 0xA0;
        if ((c < 0x80 && is_control(c, Origin::program)) || c1 ||
            (c >= 0x80 && charset != Charset::utf8))
            out += '?';
        else
            out.append(text.data() + i, length);
        i += length;
    }
}

} // namespace

std::string convert_utf8_for_output(std::string_view text, Charset charset, bool terminal) {
    std::string out;
    append_utf8_converted(out, text, charset, terminal);
    return out;
}

Charset charset_of_locale() {
    const char* codeset = nl_langinfo(CODESET);
    return codeset != nullptr && std::strcmp(codeset, "UTF-8") == 0 ? Charset::utf8
                                                                    : Charset::passthrough;
}

void fill_closed_standard_streams() {
    for (int fd = 0; fd <= 2; ++fd) {
        if (::fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
        // The lowest free number is this one, as the lower ones are open.
        int null = ::open("/dev/null", O_RDONLY | O_NOCTTY);
        if (null >= 0 && null != fd) {
            ::dup2(null, fd);
            ::close(null);
        }
    }
}

std::string convert_for_output(std::string_view bytes, Charset charset, bool terminal,
                               Origin origin) {
    std::string out;
    append_converted(out, bytes, charset, terminal, origin);
    return out;
}

ConsoleStream::ConsoleStream(int fd, Charset charset, StreamRole role)
    : fd_(fd), charset_(charset), terminal_(isatty(fd) == 1), role_(role),
      plain_(charset == Charset::passthrough && !terminal_ && role == StreamRole::report) {}

ConsoleStream::~ConsoleStream() {
    flush();
}

void ConsoleStream::write_message_line(std::string_view text) {
    if (failed_) return;
    append_converted(buffer_, "\n", charset_, terminal_, Origin::program);
    take(text, Origin::file);
    if (terminal_) flush();
}

void ConsoleStream::write_utf8(std::string_view text) {
    if (failed_) return;
    append_utf8_converted(buffer_, text, charset_, terminal_);
    after_taking(Origin::program);
}

void ConsoleStream::take(std::string_view bytes, Origin origin) {
    if (failed_) return;
    append_converted(buffer_, bytes, charset_, terminal_, origin);
    after_taking(origin);
}

void ConsoleStream::after_taking(Origin origin) {
    // A terminal sees the program's pieces at once (a field is always
    // followed by some), notices go at once; files and pipes get big writes.
    bool at_once = (terminal_ && origin == Origin::program) || role_ == StreamRole::notices;
    if (at_once) {
        flush();
    } else if (buffer_.size() >= flush_threshold) {
        // Whole blocks only: the writes then fall at the same bytes however
        // the text came, so notices to the same file land in the same places
        // on one thread as on many.
        send(buffer_.size() - buffer_.size() % flush_threshold);
    }
}

bool ConsoleStream::flush() {
    send(buffer_.size());
    return !failed_;
}

void ConsoleStream::send(size_t length) {
    size_t done = 0;
    while (!failed_ && done < length) {
        ssize_t n = ::write(fd_, buffer_.data() + done, length - done);
        if (n > 0) {
            done += static_cast<size_t>(n);
        } else if (n < 0 && errno == EINTR) {
            continue;
        } else if (n < 0 && errno == EPIPE && role_ == StreamRole::report) {
            // The reader has gone, as with `sondrix -c ... | head`: end
            // quietly, like any Unix filter.
            restore_terminal_now();
            std::_Exit(0);
        } else {
            // Notices whose reader has gone just stop; the report goes on.
            failed_ = true;
            error_ = n < 0 ? std::strerror(errno) : "nothing written";
        }
    }
    if (failed_ || length == buffer_.size())
        buffer_.clear();
    else
        buffer_.erase(0, length);
}

} // namespace sondrix
