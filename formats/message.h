// Where a file's song message lies and how it is cut into lines, and the
// loaded text itself.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace sondrix {

class Reader;

// How a message is stored: as it is, in runs with the marker 255, in
// Digital Symphony's LZW, or in a Symphonie block (the offset is then its
// length field's). Other values read as runs.
namespace message_packing {
constexpr uint8_t none = 0;
constexpr uint8_t runs = 1;
constexpr uint8_t dsym_lzw = 2;
constexpr uint8_t symphonie_runs = 3;
} // namespace message_packing

constexpr int16_t line_end_cr_lf = 0x0D0A;

struct MessageLocator {
    uint32_t length = 0;      // bytes of text after unpacking
    uint32_t offset = 0;      // file offset of the stored text; 0: no message
    uint32_t packed_size = 0; // stored bytes when packed
    uint8_t packed = 0;       // a MessagePacking
    int16_t line_end = 13;    // -1: fixed-width lines; line_end_cr_lf: CR LF pairs
    uint8_t blank_char = 0x20;
    uint8_t line_width = 80;
    uint16_t line_count = 0;
};

constexpr int max_message_lines = 200;
constexpr uint32_t max_message_length = 65535;

struct SongMessage {
    bool loaded = false;
    std::vector<char> text;
    // Start of each line in text, plus the position just past the last.
    uint32_t line_start[max_message_lines + 1] = {};
};

enum class MessageLoad { loaded, out_of_memory };

// A text of one line of at most `width` bytes, shown as the song message:
// where a format keeps its author's name, for which the report has no
// field of its own. Nothing is placed for a text of blanks and zero bytes.
void place_text_line(Reader& stream, MessageLocator& loc, uint64_t offset, uint32_t width);

// Loads and splits the message.
MessageLoad load_song_message(Reader& stream, MessageLocator& locator, SongMessage& message);
void free_song_message(SongMessage& message);

// Expands marker/value/count runs from src into dst[0..dst_size); returns
// the number of bytes written. Stops at either end, never past it. The
// state carries a run code split across two calls.
struct RunState {
    int pending = 0; // bytes of a run code still to come: 0, 1 (value) or 2 (count)
    uint8_t value = 0;
};
size_t expand_runs(uint8_t* dst, size_t dst_size, const uint8_t* src, size_t src_size,
                   uint8_t marker, RunState& state);

// Line i of a loaded message: its bytes up to its terminator, at most
// line_width of them.
struct MessageLine {
    const char* text;
    size_t length;
};
MessageLine message_line(const SongMessage& message, const MessageLocator& locator, int i);

} // namespace sondrix
