#include "platform/console.h"

#include <array>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <langinfo.h>
#include <unistd.h>

#include "formats/charset.h"
#include "platform/tty_guard.h"

namespace sondrix {

namespace {

constexpr size_t flush_threshold = 64 * 1024;

bool is_control(unsigned char c) {
    return (c < 0x20 && c != '\n' && c != '\t') || c == 0x7F || (c >= 0x80 && c < 0xA0);
}

} // namespace

Charset charset_of_locale() {
    const char* codeset = nl_langinfo(CODESET);
    return codeset != nullptr && std::strcmp(codeset, "UTF-8") == 0 ? Charset::utf8
                                                                    : Charset::passthrough;
}

std::string convert_for_output(std::string_view bytes, Charset charset, bool terminal) {
    // A file or pipe outside UTF-8 takes the bytes as they are.
    if (charset == Charset::passthrough && !terminal) return std::string(bytes);
    // Each code's UTF-8 form, worked out once rather than for every byte.
    struct Glyph {
        char bytes[4];
        uint8_t length;
    };
    static const auto glyphs = [] {
        std::array<Glyph, 256> table{};
        for (size_t c = 0; c < table.size(); ++c) {
            std::string s;
            if (c == '\n' || c == '\t')
                s = static_cast<char>(c);
            else
                append_utf8(s, cp437_to_unicode[c]);
            std::memcpy(table[c].bytes, s.data(), s.size());
            table[c].length = static_cast<uint8_t>(s.size());
        }
        return table;
    }();
    std::string out;
    if (charset == Charset::utf8) {
        // Room for the 4 bytes copied for each, whatever its length.
        out.resize(bytes.size() * sizeof(Glyph::bytes));
        char* end = out.data();
        for (char ch : bytes) {
            const Glyph& g = glyphs[static_cast<unsigned char>(ch)];
            std::memcpy(end, g.bytes, sizeof g.bytes);
            end += g.length;
        }
        out.resize(static_cast<size_t>(end - out.data()));
        return out;
    }
    out.reserve(bytes.size());
    for (char ch : bytes) {
        auto c = static_cast<unsigned char>(ch);
        if (terminal && is_control(c)) {
            out += '?';
        } else {
            out += ch;
        }
    }
    return out;
}

ConsoleStream::ConsoleStream(int fd, Charset charset, bool unbuffered)
    : fd_(fd), charset_(charset), terminal_(isatty(fd) == 1), unbuffered_(unbuffered) {}

ConsoleStream::~ConsoleStream() {
    flush();
}

void ConsoleStream::write(std::string_view bytes) {
    if (failed_) return;
    buffer_ += convert_for_output(bytes, charset_, terminal_);
    // A terminal sees each piece at once; files and pipes get big writes.
    if (terminal_ || unbuffered_ || buffer_.size() >= flush_threshold) flush();
}

bool ConsoleStream::flush() {
    size_t done = 0;
    while (!failed_ && done < buffer_.size()) {
        ssize_t n = ::write(fd_, buffer_.data() + done, buffer_.size() - done);
        if (n > 0) {
            done += static_cast<size_t>(n);
        } else if (n < 0 && errno == EINTR) {
            continue;
        } else if (n < 0 && errno == EPIPE) {
            // The reader has gone, as with `sondrix -c ... | head`: end
            // quietly, like any Unix filter.
            restore_terminal_now();
            std::_Exit(0);
        } else {
            failed_ = true;
            error_ = n < 0 ? std::strerror(errno) : "nothing written";
        }
    }
    buffer_.clear();
    return !failed_;
}

} // namespace sondrix
