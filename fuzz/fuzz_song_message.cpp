// The song message loader with every locator field chosen by the input:
// the first 16 bytes are the locator, the rest is the file.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "formats/byte_source.h"
#include "formats/message.h"
#include "formats/reader.h"

using namespace sondrix;

namespace {

constexpr size_t locator_size = 16;

uint32_t u32_at(const uint8_t* p) {
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < locator_size) return 0;
    MessageLocator loc;
    // Lengths are folded into a little past the file, so that the fuzzer
    // mostly tries messages the file can hold, and sometimes ones it cannot.
    uint64_t file_size = size - locator_size;
    loc.length = u32_at(data) % static_cast<uint32_t>(file_size * 2 + 70000);
    loc.offset = u32_at(data + 4) % static_cast<uint32_t>(file_size + 16);
    loc.packed_size = u32_at(data + 8) % static_cast<uint32_t>(file_size * 2 + 16);
    // Bits 0 and 3: stored, runs, Digital Symphony's LZW, a Symphonie block.
    loc.packed = static_cast<uint8_t>((data[12] & 1) | (data[12] >> 2 & 2));
    loc.line_end = data[13] == 0xFF   ? int16_t(-1)
                   : data[13] == 0xFE ? line_end_cr_lf
                                      : int16_t(data[13]);
    loc.blank_char = data[14];
    loc.line_width = data[15];
    // A full 32-bit value now and then, unfolded.
    if (data[12] & 2) loc.length = u32_at(data);
    if (data[12] & 4) loc.packed_size = u32_at(data + 8);

    MemorySource source(data + locator_size, size - locator_size);
    Reader stream(source);
    static SongMessage* message = new SongMessage;
    if (load_song_message(stream, loc, *message) == MessageLoad::loaded) {
        size_t total = 0;
        for (int i = 0; i < loc.line_count; ++i) {
            MessageLine line = message_line(*message, loc, i);
            for (size_t j = 0; j < line.length; ++j) total += static_cast<uint8_t>(line.text[j]);
        }
        // Past the last line there must be nothing.
        if (message_line(*message, loc, loc.line_count).length != 0) __builtin_trap();
        (void)total;
    }
    free_song_message(*message);
    return 0;
}
