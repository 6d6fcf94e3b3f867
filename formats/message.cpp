/*
 * Turns the stored message a MessageLocator points to into lines ready for display.
 * load_song_message reads or unpacks the bytes into one buffer, then split_fixed or
 * split_at_line_ends cuts it and records where each line starts. message_line hands out single
 * lines as pointers into that buffer, without copying. The line count and width live in the
 * locator and the line starts in the SongMessage, so the two must stay paired from loading on.
 * place_text_line comes before loading: it fills a locator for a single short text.
 */
#include "formats/message.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "formats/digital_symphony_packing.h"
#include "formats/reader.h"
#include "formats/symphonie_packing.h"

namespace sondrix {

namespace {

constexpr size_t packed_piece = 4096;

// Expands the stored runs into text; written tells how many bytes came out.
bool read_packed(Reader& stream, const MessageLocator& loc, uint32_t length, char* text,
                 uint32_t& written_out) {
    std::vector<uint8_t> piece;
    try {
        piece.resize(std::min<size_t>(loc.packed_size, packed_piece) + 1);
    } catch (const std::bad_alloc&) {
        return false;
    }
    // Kept outside the loop, so a run code cut by the end of one piece goes on in the next.
    RunState runs;
    size_t written = 0;
    uint32_t left = loc.packed_size;
    while (left > 0 && written < length) {
        size_t got = stream.read(piece.data(), std::min<size_t>(left, packed_piece));
        if (got == 0) break;
        written += expand_runs(reinterpret_cast<uint8_t*>(text) + written, length - written,
                               piece.data(), got, 0xFF, runs);
        left -= static_cast<uint32_t>(got);
    }
    written_out = static_cast<uint32_t>(written);
    return true;
}

// Lines of line_width characters, each followed by a terminator.
void split_fixed(MessageLocator& loc, uint32_t length, std::vector<char>& text,
                 SongMessage& message) {
    // Needs a second buffer, since each terminator pushes the later lines one byte further: 100
    // bytes at width 40 start at 0, 41 and 82, with 103 as the end. The zero fill supplies the
    // terminators.
    std::vector<char> out(text.size(), '\0');
    uint32_t width = loc.line_width;
    uint32_t pos = 0;
    uint32_t remaining = length;
    int count = 0;
    do {
        uint32_t n = std::min(width, remaining);
        std::memcpy(out.data() + message.line_start[count], text.data() + pos, n);
        pos += n;
        remaining -= n;
        ++count;
        message.line_start[count] = message.line_start[count - 1] + n + 1;
    } while (remaining > 0 && count < max_message_lines);
    text.swap(out);
    loc.line_count = static_cast<uint16_t>(count);
}

// Cuts in place: line ends and the blanks chosen for wrapping become zero bytes, so no text moves.
// At width 10, "hello world" has its last blank at index 5, so the second line starts at 6. An
// empty text still counts as one empty line.
void split_at_line_ends(MessageLocator& loc, uint32_t length, std::vector<char>& text,
                        SongMessage& message) {
    const bool cr_lf = loc.line_end == line_end_cr_lf;
    auto end_char = cr_lf ? '\r' : static_cast<char>(loc.line_end);
    if (loc.blank_char != 0x20)
        std::replace(text.begin(), text.begin() + length, static_cast<char>(loc.blank_char), ' ');
    const uint32_t width = loc.line_width;
    uint32_t pos = 0;
    uint32_t remaining = length;
    int count = 0;
    do {
        char* window = text.data() + pos;
        uint32_t n = std::min(width, remaining);
        for (uint32_t j = 0; j < n; ++j) {
            if (window[j] == end_char) {
                window[j] = '\0';
                n = j + 1;
                // The line feed after the carriage return ends the same line.
                if (cr_lf && n < remaining && window[n] == '\n') window[n++] = '\0';
                break;
            }
        }
        // A blank just behind a full window lets all width characters stay on the line. With no
        // blank at all the line is cut at the width without a terminator, and message_line's limit
        // ends it.
        if (n == width) {
            // Break at the last blank, the one just after the window too.
            for (uint32_t j = n + 1; j-- > 0;) {
                if (window[j] == ' ') {
                    window[j] = '\0';
                    n = j + 1;
                    break;
                }
            }
        }
        for (uint32_t p = n + 1; p < width && p < remaining && window[p] == '\0'; ++p) ++n;
        n = std::min(n, remaining);
        // line_start has max_message_lines + 1 entries, so count must not pass the maximum; text
        // beyond that line is not shown.
        if (++count > max_message_lines) {
            count = max_message_lines;
            break;
        }
        pos += n;
        remaining -= n;
        message.line_start[count] = pos;
    } while (remaining > 0);
    loc.line_count = static_cast<uint16_t>(count);
}

} // namespace

// With marker 0xFF the bytes FF 41 03 become "AAA". The value byte isn't tested against the
// marker, so FF FF 01 gives a single FF, and a count of 0 writes nothing. A run that overfills dst
// is clipped and its rest dropped, not carried over in state.
size_t expand_runs(uint8_t* dst, size_t dst_size, const uint8_t* src, size_t src_size,
                   uint8_t marker, RunState& state) {
    size_t out = 0;
    for (size_t i = 0; i < src_size && out < dst_size; ++i) {
        uint8_t b = src[i];
        if (state.pending == 1) {
            state.value = b;
            state.pending = 2;
        } else if (state.pending == 2) {
            size_t run = std::min<size_t>(b, dst_size - out);
            std::memset(dst + out, state.value, run);
            out += run;
            state.pending = 0;
        } else if (b == marker) {
            state.pending = 1;
        } else {
            dst[out++] = b;
        }
    }
    return out;
}

// The locator changes only once the text proves to hold something other than blanks, so earlier
// values survive a failed seek or an empty text. With the width equal to the length, split_fixed
// makes exactly one line.
void place_text_line(Reader& stream, MessageLocator& loc, uint64_t offset, uint32_t width) {
    constexpr uint32_t widest = 255;
    uint8_t text[widest];
    width = std::min(width, widest);
    if (offset > UINT32_MAX || !stream.seek(offset)) return;
    size_t got = stream.read(text, width);
    size_t shown = static_cast<size_t>(std::find(text, text + got, 0) - text);
    if (std::all_of(text, text + shown, [](uint8_t c) { return c == ' '; })) return;
    loc.offset = static_cast<uint32_t>(offset);
    loc.length = static_cast<uint32_t>(shown);
    loc.line_end = -1;
    loc.line_width = static_cast<uint8_t>(std::max<size_t>(shown, 1));
}

MessageLoad load_song_message(Reader& stream, MessageLocator& loc, SongMessage& message) {
    free_song_message(message);
    loc.line_count = 0;
    if (loc.line_width == 0) loc.line_width = 1; // a width of 0 would never end a line
    uint32_t length = std::min(loc.length, max_message_length);
    bool fixed = loc.line_end == -1;
    // Fixed lines need room for a terminator each, up to length / line_width + 1 of them. In the
    // other mode the spare bytes let split_at_line_ends look one byte past the text.
    size_t size = length + 2 + (fixed ? length / loc.line_width : 0);
    std::vector<char>& text = message.text;
    try {
        text.assign(size, '\0');
    } catch (const std::bad_alloc&) {
        return MessageLoad::out_of_memory;
    }
    // Plain and run-packed text is read from this position; the other two unpackers are given the
    // offset themselves.
    stream.seek(loc.offset);
    // A message cut off by the end of the file ends where its bytes end,
    // rather than in lines made of bytes the file never had.
    if (loc.packed == message_packing::none) {
        length = static_cast<uint32_t>(stream.read(text.data(), length));
    } else if (loc.packed == message_packing::dsym_lzw ||
               loc.packed == message_packing::symphonie_runs) {
        std::vector<uint8_t> unpacked;
        try {
            if (loc.packed == message_packing::dsym_lzw)
                unpack_dsym_lzw(stream, loc.offset, length, &unpacked);
            else
                unpacked =
                    unpack_symphonie_block(stream, symphonie_block(stream, loc.offset), length);
        } catch (const std::bad_alloc&) {
            free_song_message(message);
            return MessageLoad::out_of_memory;
        }
        length = static_cast<uint32_t>(std::min<size_t>(length, unpacked.size()));
        if (length > 0) std::memcpy(text.data(), unpacked.data(), length);
    } else if (!read_packed(stream, loc, length, text.data(), length)) {
        free_song_message(message);
        return MessageLoad::out_of_memory;
    }
    text[length] = '\0';
    message.line_start[0] = 0;
    if (fixed)
        split_fixed(loc, length, text, message);
    else
        split_at_line_ends(loc, length, text, message);
    message.loaded = true;
    return MessageLoad::loaded;
}

void free_song_message(SongMessage& message) {
    // Lines are only ever set with the text made: nothing to clear, as for
    // most files.
    if (!message.loaded && message.text.capacity() == 0) return;
    message.loaded = false;
    // Swapping with an empty vector gives the memory back, which clear() would not do.
    std::vector<char>().swap(message.text);
    std::memset(message.line_start, 0, sizeof message.line_start);
}

// The result points into message.text and lasts only until the next load or free. Use its length,
// as a line cut at the full width may have no zero byte behind it.
MessageLine message_line(const SongMessage& message, const MessageLocator& loc, int i) {
    if (i < 0 || i >= loc.line_count || i > max_message_lines) return {"", 0};
    size_t start = message.line_start[i];
    if (start >= message.text.size()) return {"", 0};
    const char* p = message.text.data() + start;
    size_t limit = std::min<size_t>(loc.line_width, message.text.size() - start);
    return {p, strnlen(p, limit)};
}

} // namespace sondrix
