// Writes the small example files of examples/: one made-up file for each
// kind of file that Sondrix reads, a PowerPacker-packed one and one it does
// not know, so that `make run` has something to show on a machine without a
// music collection. The files hold the headers, names and song messages of
// their formats and little else: samples are empty, patterns few and short.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

#include "tools/adlib_images.h"
#include "tools/byte_image.h"
#include "tools/packer_images.h"

namespace {

using namespace std::string_view_literals;
using sondrix::ByteImage;
using sondrix::ByteOrder;
using Names = std::vector<std::string>;

// Lines joined by a line-end character, as the message readers cut them.
std::string joined(const Names& lines, char line_end) {
    // The separator goes in front of each line but the first, so n lines give n - 1 line ends and
    // none closes the text. An empty entry leaves two line ends in a row, and an empty list gives
    // an empty string.
    std::string text;
    for (size_t i = 0; i < lines.size(); ++i)
        text += (i ? std::string(1, line_end) : "") + lines[i];
    return text;
}

// Lines of a fixed width, each padded with the given character.
std::string fixed_lines(const Names& lines, size_t width, char pad) {
    // The result is exactly lines.size() * width characters: three lines at width 36 give 108.
    // Callers rely on this to fill fixed header areas and to compute a comment length without
    // measuring the text.
    std::string text;
    for (const std::string& line : lines) {
        // The cut has to come before the padding: width - cell.size() is unsigned, and a longer
        // cell would wrap it round to a huge pad count.
        std::string cell = line.substr(0, width);
        text += cell + std::string(width - cell.size(), pad);
    }
    return text;
}

// Run-length code with marker 0xFF: marker, value, count stands for count
// copies of value. Runs of four and more are coded, and the marker itself.
std::string run_length_packed(const std::string& text) {
    std::string packed;
    for (size_t i = 0; i < text.size();) {
        // The run starts at 1 for the character itself and stops at 255, the largest count that
        // fits the one count byte. A run of 300 equal characters is therefore coded as 255 and
        // then 45.
        size_t run = 1;
        while (i + run < text.size() && text[i + run] == text[i] && run < 255) ++run;
        // A code takes three bytes, so it saves space only from a run of four on. The marker is
        // coded even when it stands alone, because a bare 0xFF would read as the start of a code.
        // The cast matters where char is signed: there the byte 0xFF compares as -1.
        if (run >= 4 || uint8_t(text[i]) == 0xFF) {
            // Twelve tildes become the three bytes FF 7E 0C.
            packed += {'\xFF', text[i], char(run)};
        } else {
            packed.append(run, text[i]);
        }
        // Both branches have used up the whole run, and run is at least 1, so the loop moves on in
        // each round.
        i += run;
    }
    return packed;
}

// The order list 0, 1, ..., n-1 played over patterns, for n entries.
std::string order_list(size_t n, uint8_t patterns) {
    // The bytes cycle through the pattern numbers: n = 5 with 2 patterns gives 0, 1, 0, 1, 0.
    // patterns must not be 0, since it is the divisor. The string holds real zero bytes, which
    // survive because ByteImage::text takes a view with a length and does not stop at a zero.
    std::string orders;
    for (size_t i = 0; i < n; ++i) orders += char(i % patterns);
    return orders;
}

// ---------------------------------------------------------------- Amiga

// 31-sample records of 30 bytes from offset 20: name (22), length in words
// (2, big-endian), finetune, volume, loop start and loop length in words.
constexpr size_t amiga_records = 20, amiga_record_size = 30, amiga_volume_at = 25;
// The name fills bytes 0 to 21, so the length is at 22, the finetune at 24, the volume at 25, the
// loop start at 26 and the loop length at 28, which completes the 30 bytes.
constexpr size_t amiga_loop_length_at = 28;

// Writes only the records that have a name; the unused ones turn into zero bytes when the caller
// writes the song length behind them. Names are not cut here, so they must fit the 22 characters
// before the length field.
void amiga_samples(ByteImage& m, const Names& samples) {
    for (size_t i = 0; i < samples.size(); ++i) {
        // The third sample, i = 2, starts at 20 + 30 * 2 = 80, with its volume at 105 and its loop
        // length at 108.
        size_t record = amiga_records + amiga_record_size * i;
        m.text(record, samples[i]).u8(record + amiga_volume_at, 64);
        // The sample length stays 0, so no sample data has to follow the patterns; only the loop
        // length gets a value, of one word.
        m.u16be(record + amiga_loop_length_at, 1);
    }
}

// Song length, restart byte and 128 orders follow the sample records; the
// 31-sample kinds put their tag after the orders.
ByteImage amiga_module(const std::string& title, const std::string& tag, uint8_t positions,
                       size_t channels, const Names& samples) {
    // The offsets follow from the records: 20 + 31 * 30 = 950 for the song length, and 952 + 128
    // orders = 1080 for the tag. With its four characters the tag ends at 1084, where the patterns
    // begin.
    constexpr size_t song_length = 950, restart = 951, orders = 952, tag_at = 1080;
    constexpr size_t patterns = 1084, rows = 64, note_size = 4;
    ByteImage m;
    m.text(0, title);
    amiga_samples(m, samples);
    // The order list names just patterns 0 and 1, which matches the two patterns reserved at the
    // end. A higher pattern number here needs more pattern space there.
    m.u8(song_length, positions).u8(restart, 127).text(orders, order_list(positions, 2));
    m.text(tag_at, tag);
    // The pattern size depends on the channel count: 4 channels take 2 * 64 * 4 * 4 = 2048 bytes
    // and give a file of 3132, 8 channels give 5180. reserve returns a reference to m, so the
    // caller gets a copy of the image.
    return m.reserve(patterns + 2 * rows * channels * note_size);
}

// The layout without a tag. Only 15 sample records fit before the song length, 20 + 15 * 30 = 470,
// and the patterns follow the 128 orders directly at 600. The record layout is the same as in the
// larger kind, so amiga_samples serves both.
ByteImage soundtracker() {
    constexpr size_t song_length = 470, restart = 471, orders = 472, patterns = 600;
    constexpr size_t pattern_size = 1024;
    ByteImage m;
    m.text(0, "old school");
    amiga_samples(m, {"st-01:drum", "st-01:bass", "st-02:harpsichord", "st-02:flute"});
    m.u8(song_length, 12).u8(restart, 120).text(orders, order_list(12, 2));
    // Two patterns of 64 rows, 4 channels and 4 bytes a note, all zero: the file ends at 600 +
    // 2048 = 2648.
    return m.reserve(patterns + 2 * pattern_size);
}

// --------------------------------------------------------- Scream Tracker

ByteImage scream_tracker_2() {
    constexpr size_t tracker = 20, eof = 28, type = 29, version = 30, tempo = 32;
    constexpr size_t pattern_count = 33, global_volume = 34;
    // 31 instruments of 32 bytes: file name (12, then a zero byte), disk,
    // 2 reserved, length, loop start, loop end, volume, reserved, C3 rate.
    constexpr size_t instruments = 48, instrument_size = 32, loop_end_at = 20;
    constexpr size_t volume_at = 22, c3_rate_at = 24;
    // The areas touch without gaps: 48 + 31 * 32 = 1040 for the orders, and 1040 + 64 = 1104 for
    // the patterns.
    constexpr size_t orders = 1040, order_count = 64, patterns = 1104, pattern_size = 1024;
    constexpr uint8_t end_of_song = 99;
    const Names names = {"marimba.smp", "kalimba.smp", "shaker.smp", "bongo.smp", "sitar.smp"};

    ByteImage m;
    m.text(0, "Island Morning").text(tracker, "!Scream!").u8(eof, 0x1A).u8(type, 2);
    // The version is kept as two separate bytes, 2 and 21, and not as one 16-bit number.
    m.u8(version, 2).u8(version + 1, 21).u8(tempo, 0x60).u8(pattern_count, 2);
    m.u8(global_volume, 64);
    // The loop covers the 31 records and not just the five named ones, since unused records carry
    // a loop end and a rate too. Names and volumes go only where there is a name.
    for (size_t i = 0; i < 31; ++i) {
        size_t record = instruments + instrument_size * i;
        if (i < names.size()) m.text(record, names[i]).u8(record + volume_at, 64);
        m.u16le(record + loop_end_at, 0xFFFF).u16le(record + c3_rate_at, 8363);
    }
    // The fill must come first, because it covers the whole list: then six orders 0, 1, 0, 1, 0, 1
    // replace its start and 58 end marks remain. In the other sequence the fill would wipe out the
    // orders.
    m.fill(orders, order_count, end_of_song).text(orders, order_list(6, 2));
    return m.reserve(patterns + 2 * pattern_size);
}

// Pointers here are paragraph numbers, that is file offsets divided by 16. The position of a
// header or pattern is known only once the parts before it are in place, so the tables are
// reserved first and each entry is filled in when its target is about to be added.
ByteImage scream_tracker_3() {
    constexpr size_t eof = 28, type = 29, order_count = 32, instrument_count = 34;
    constexpr size_t pattern_count = 36, tracker_version = 40, file_format = 42, mark = 44;
    constexpr size_t global_volume = 48, speed = 49, tempo = 50, master_volume = 51;
    constexpr size_t channel_settings = 64, orders = 96, paragraph = 16;
    // Instrument header, 80 bytes: type, file name (12), ..., length (4),
    // volume at 28, C2 rate at 32, name (28) at 48, "SCRS" at 76.
    constexpr size_t file_name_at = 1, volume_at = 28, c2_rate_at = 32, name_at = 48;
    constexpr size_t scrs_at = 76, instrument_size = 80;
    constexpr uint8_t no_channel = 255;
    const Names names = {"Rhodes Mk I", "Upright Bass", "Brushed Snare", "Vinyl Crackle",
                         "Muted Trumpet"};
    const Names files = {"RHODES.SMP", "UPRIGHT.SMP", "BRUSH.SMP", "CRACKLE.SMP", "TRUMPET.SMP"};
    // 254 plays nothing, 255 ends the song; an even count.
    const std::string order_bytes{"\x00\x01\x00\x01\xFE\x02\xFF\xFF"sv};

    ByteImage m;
    m.text(0, "Late Night Lounge").u8(eof, 0x1A).u8(type, 16);
    // The count is 8. The sv suffix on the literal keeps its length; taken as a plain C string, it
    // would end at its first byte, which is 0.
    m.u16le(order_count, uint16_t(order_bytes.size())).u16le(instrument_count, 5);
    m.u16le(pattern_count, 3).u16le(tracker_version, 0x1320).u16le(file_format, 2);
    m.text(mark, "SCRM").u8(global_volume, 64).u8(speed, 6).u8(tempo, 125);
    // The 32 channels are switched off as a block here, so that the loop below only has to set the
    // ones in use.
    m.u8(master_volume, 0xB0).fill(channel_settings, 32, no_channel);
    // The six channels get the settings 0, 1, 2, 8, 9 and 10: the second half skips ahead by 5.
    for (uint8_t c = 0; c < 6; ++c) m.u8(channel_settings + c, c < 3 ? c : uint8_t(c + 5));
    m.text(orders, order_bytes);

    // The tables follow the orders without padding: the instrument pointers start at 96 + 8 = 104
    // and the pattern pointers at 104 + 2 * 5 = 114.
    size_t instrument_pointers = orders + order_bytes.size();
    size_t pattern_pointers = instrument_pointers + 2 * names.size();
    // The tables end at 120, and the alignment moves the end to 128, so the first instrument
    // header gets a whole paragraph number. Without it the division by 16 would drop a remainder
    // and the pointer would aim before the header.
    m.reserve(pattern_pointers + 2 * 3).align(paragraph);
    for (size_t i = 0; i < names.size(); ++i) {
        size_t header = m.size();
        // The first header at 128 gets number 8, the next at 208 gets 13. A header is 80 bytes,
        // five paragraphs, so the later ones stay aligned without a further step.
        m.u16le(instrument_pointers + 2 * i, uint16_t(header / paragraph));
        m.u8(header, 1).text(header + file_name_at, files[i]).u8(header + volume_at, 64);
        m.u32le(header + c2_rate_at, 8363).text(header + name_at, names[i]);
        m.text(header + scrs_at, "SCRS").reserve(header + instrument_size);
    }
    // Three empty patterns: a packed length, then 64 row ends.
    constexpr uint16_t empty_pattern = 2 + 64;
    for (size_t p = 0; p < 3; ++p) {
        // A pattern takes 66 bytes, which is no multiple of 16, so each one needs its own
        // alignment. The three start at 528, 608 and 688, which are paragraphs 33, 38 and 43.
        m.align(paragraph);
        m.u16le(pattern_pointers + 2 * p, uint16_t(m.size() / paragraph));
        // The stored length counts its own two bytes, 66 in all, so only 64 zero bytes are left to
        // add, one for each row end.
        m.add_u16le(empty_pattern).add_zeros(empty_pattern - 2);
    }
    return m;
}

// Scream Tracker 1.10: ST2's head up to the version, a sub-header with the
// counts, then the instrument records and the order list.
ByteImage scream_tracker_1() {
    constexpr size_t tracker = 20, eof = 28, type = 29, version = 30;
    constexpr size_t instrument_count = 32, order_count = 34, pattern_count = 36, tempo = 40;
    constexpr size_t channels = 41, rows = 42;
    constexpr size_t instruments = 48, instrument_size = 32, volume_at = 22;
    constexpr size_t instrument_slots = 32,
                     orders = instruments + instrument_slots * instrument_size;
    constexpr size_t orders_stored = 64, pattern_size = 1024;
    constexpr uint8_t end_of_song = 99;
    const Names names = {"piano.jv", "strings.jv", "drums.jv", "bass.jv"};

    ByteImage m;
    m.text(0, "First Scream").text(tracker, "PCSTV1.0").u8(eof, 0x1A).u8(type, 1);
    m.u8(version, 1).u8(version + 1, 10).u16le(instrument_count, instrument_slots);
    m.u16le(order_count, orders_stored).u16le(pattern_count, 2).u8(tempo, 50);
    m.u8(channels, 4).u16le(rows, 64);
    for (size_t i = 0; i < names.size(); ++i)
        m.text(instruments + instrument_size * i, names[i])
            .u8(instruments + instrument_size * i + volume_at, 64);
    m.fill(orders, orders_stored, end_of_song).text(orders, order_list(5, 2));
    return m.reserve(orders + orders_stored + 2 * pattern_size);
}

// Samples are reached in two steps: the file header holds the paragraph number of a table, and the
// table holds the paragraph numbers of the sample headers. As in scream_tracker_3, each target
// must start on a multiple of 16.
ByteImage stmik() {
    constexpr size_t tracker = 20, eof = 28, type = 29, pattern_pointer_table = 32;
    constexpr size_t sample_pointer_table = 34, channel_table = 36, pattern_count = 48;
    constexpr size_t sample_count = 50, order_count = 52, mark = 60, header_size = 64;
    constexpr size_t paragraph = 16, sample_size = 80, file_name_at = 1, volume_at = 28;
    constexpr size_t name_at = 48, scrs_at = 76;
    const Names names = {"Bright Bell", "Saw Lead", "Deep Kick", "Hand Clap"};
    const Names files = {"BELL.SMP", "SAWLEAD.SMP", "KICK.SMP", "CLAP.SMP"};

    ByteImage m;
    m.text(0, "Starlight Arcade").text(tracker, "!Scream!").u8(eof, 0x1A).u8(type, 1);
    m.u16le(pattern_count, 1).u16le(sample_count, uint16_t(names.size()));
    // The reserve brings the image to 64 bytes, a whole number of paragraphs, so the table that
    // follows can be pointed at with the number 4.
    m.u16le(order_count, 9).text(mark, "SCRM").reserve(header_size);
    // The sample pointer table: one paragraph number per sample.
    m.u16le(sample_pointer_table, uint16_t(m.size() / paragraph));
    // The table's offset is kept because the loop returns to it after m has grown. The four
    // entries take 8 bytes, and the alignment then puts the first sample header at 80, which is
    // paragraph 5.
    size_t table = m.size();
    m.add_zeros(2 * names.size()).align(paragraph);
    for (size_t i = 0; i < names.size(); ++i) {
        size_t header = m.size();
        // The slot already exists, so this write does not change the size of m, and the header
        // taken above is still the end of the image.
        m.u16le(table + 2 * i, uint16_t(header / paragraph));
        m.u8(header, 1).text(header + file_name_at, files[i]).u8(header + volume_at, 64);
        m.text(header + name_at, names[i]).text(header + scrs_at, "SCRS");
        m.reserve(header + sample_size);
    }
    // The pattern pointer table and the channel table stay empty.
    m.u16le(pattern_pointer_table, uint16_t(m.size() / paragraph)).add_zeros(paragraph);
    // The samples end at 400, so the pattern table is paragraph 25 and this one is 26. The 16 zero
    // bytes added after each table keep the next one apart and aligned.
    m.u16le(channel_table, uint16_t(m.size() / paragraph)).add_zeros(paragraph);
    return m;
}

// ------------------------------------------------------------- Composer 669

// The 669 layouts: a 108-byte song text of three 36-character lines, the
// counts, 128 orders, tempos and breaks, then 25-byte sample records (name
// (13), length, loop start, loop end) and patterns of 64 rows of 8 notes.
ByteImage composer_669(const std::string& mark, const Names& message, const Names& samples) {
    // The areas follow one another: 2 + 3 * 36 = 110 for the counts, 113 + 128 = 241 for the
    // tempos, 241 + 128 = 369 for the breaks and 369 + 128 = 497 for the sample records.
    constexpr size_t song_text = 2, line_width = 36, sample_count = 110, pattern_count = 111;
    constexpr size_t loop_order = 112, orders = 113, tempos = 241, breaks = 369;
    constexpr size_t sample_records = 497, record_size = 25, name_size = 13;
    constexpr size_t loop_end_at = 21, pattern_size = 64 * 8 * 3;
    constexpr uint8_t end_of_song = 0xFF, last_row = 63;
    constexpr uint8_t patterns = 2;

    ByteImage m;
    // The message has to be three lines, since only 108 bytes lie between the mark and the counts.
    // Longer lines are cut to 36 characters and shorter ones are filled with blanks.
    m.text(0, mark).text(song_text, fixed_lines(message, line_width, ' '));
    m.u8(sample_count, uint8_t(samples.size())).u8(pattern_count, patterns).u8(loop_order, 0);
    // First the end marks, then the four orders 0, 1, 0, 1 over them, which leaves 124 marks
    // behind the song.
    m.fill(orders, 128, end_of_song).text(orders, order_list(4, patterns));
    // Only the entries of the two patterns in use get a tempo and a break; the other 126 of each
    // list stay 0.
    m.fill(tempos, patterns, 4).fill(breaks, patterns, last_row);
    for (size_t i = 0; i < samples.size(); ++i) {
        size_t record = sample_records + record_size * i;
        // Cutting at 12 leaves the 13th byte of the name field 0, so a name is terminated even
        // when it is too long for the field.
        m.text(record, samples[i].substr(0, name_size - 1));
        // This field ends at 21 + 4 = 25, so writing it also brings the record to its full size.
        m.u32le(record + loop_end_at, 0xFFFFF);
    }
    // The patterns have no fixed offset: they move with the sample count, to 597 for four samples
    // and to 572 for three.
    size_t first_pattern = sample_records + record_size * samples.size();
    // An empty note is 0xFF, no command 0xFF.
    return m.fill(first_pattern, patterns * pattern_size, 0xFF);
}

// ----------------------------------------------------------- Fasttracker 2

ByteImage fasttracker_2() {
    constexpr size_t song_name = 17, eof = 37, tracker = 38, version = 58, header_size = 60;
    constexpr size_t song_length = 64, restart = 66, channels = 68, pattern_count = 70;
    constexpr size_t instrument_count = 72, flags = 74, tempo = 76, bpm = 78, orders = 80;
    constexpr uint32_t header_size_value = 276; // from offset 60: to the first pattern
    constexpr uint32_t instrument_size = 263, sample_header_size = 40;
    constexpr uint8_t patterns = 2, song_positions = 12;
    // The sample count in the file is taken from the length of the list, so adding a name here is
    // enough to add a sample.
    struct Instrument {
        std::string name;
        Names samples;
    };
    const std::vector<Instrument> instruments = {
        {"Warm Piano", {"piano low", "piano high"}},
        {"Fretless Bass", {"fretless"}},
        {"Brush Kit", {"kick soft", "brush snare", "ride bell"}},
        {"Glass Pad", {"glass pad"}},
    };

    ByteImage m;
    m.text(0, "Extended Module: ").text(song_name, "Harbour Lights").u8(eof, 0x1A);
    m.text(tracker, "FastTracker v2.00   ").u16le(version, 0x0104);
    // The header size counts from its own field at 60 and not from the start of the file: 60 + 276
    // = 336, which is also the end of the 256 order bytes that start at 80.
    m.u32le(header_size, header_size_value).u16le(song_length, song_positions);
    m.u16le(restart, 0).u16le(channels, 8).u16le(pattern_count, patterns);
    m.u16le(instrument_count, uint16_t(instruments.size())).u16le(flags, 1);
    m.u16le(tempo, 6).u16le(bpm, 125).text(orders, order_list(song_positions, patterns));
    // Patterns and instruments are appended from here on, so the image must first reach the end of
    // the header. Without this the first pattern would land right behind the twelve orders.
    m.reserve(header_size + header_size_value);
    // Empty patterns: header length, packing type, 64 rows, no packed data.
    for (int p = 0; p < patterns; ++p) m.add_u32le(9).add_u8(0).add_u16le(64).add_u16le(0);
    for (const Instrument& instrument : instruments) {
        size_t header = m.size();
        m.add_u32le(instrument_size).add_field(instrument.name, 22).add_u8(0);
        m.add_u16le(uint16_t(instrument.samples.size())).add_u32le(sample_header_size);
        // The fields written so far take 4 + 22 + 1 + 2 + 4 = 33 bytes, and the rest up to 263
        // stays 0. The sample headers must start exactly there, because the instrument states this
        // size itself.
        m.reserve(header + instrument_size);
        // Sample headers: length, loop start, loop length, volume,
        // finetune, type, panning, relative note, reserved, name (22).
        for (const std::string& sample : instrument.samples) {
            // These 15 bytes, the 3 on the next line and the 22 of the name make the 40 announced
            // as sample_header_size. The length of 0 means that no sample data follows the
            // headers.
            m.add_u32le(0).add_u32le(0).add_u32le(0).add_u8(64).add_u8(0).add_u8(0);
            m.add_u8(128).add_u8(0).add_u8(0).add_field(sample, 22);
        }
    }
    return m;
}

// ------------------------------------------------------------ Multitracker

ByteImage multitracker() {
    constexpr size_t version = 3, song_name = 4, track_count = 24, last_pattern = 26;
    constexpr size_t last_order = 27, comment_length = 28, sample_count = 30;
    constexpr size_t beats_per_track = 32, channel_count = 33, pan_positions = 34;
    constexpr size_t header_size = 66, sample_size = 37, name_size = 22, volume_at = 35;
    constexpr size_t order_list_size = 128, track_size = 192, comment_line = 40;
    constexpr uint8_t channels = 4, tracks = 2;
    const Names samples = {"Twinkle Harp", "Soft Flute", "Pizzicato", "Tom Low", "Tom High"};
    const Names comment = {"Lullaby for a rainy afternoon.", "Composed on a 386 with a GUS.",
                           "Greetings to everybody in #trax!"};

    ByteImage m;
    m.text(0, "MTM").u8(version, 0x10).text(song_name, "Rainy Afternoon");
    // Two of these fields hold the highest number and not a count: last pattern 0 is one pattern,
    // last order 3 is four positions.
    m.u16le(track_count, tracks).u8(last_pattern, 0).u8(last_order, 3);
    // Three lines of 40 give 120. fixed_lines pads to the same width at the end of this function,
    // so the stored length and the comment agree.
    m.u16le(comment_length, uint16_t(comment_line * comment.size()));
    m.u8(sample_count, uint8_t(samples.size())).u8(beats_per_track, 64);
    m.u8(channel_count, channels);
    // Even channels get 3 and odd ones 12. The 32 values fill the header up to 34 + 32 = 66.
    for (uint8_t c = 0; c < 32; ++c) m.u8(pan_positions + c, c % 2 ? 12 : 3);
    m.reserve(header_size);
    for (const std::string& sample : samples) {
        size_t record = m.size();
        // add_field brings the record to 22 bytes, the volume at 35 stretches it to 36 and the
        // reserve adds the last one.
        m.add_field(sample, name_size).u8(record + volume_at, 64).reserve(record + sample_size);
    }
    // The pad character is also zero, so the whole list of 128 orders names pattern 0, the only
    // one in the file.
    m.add_field(std::string(4, '\0'), order_list_size);
    // Two tracks are stored, and the pattern below refers to them by numbers from 1: the four
    // channels get 1, 2, 1, 2 and the unused ones 0. A higher track number needs a larger track
    // count here and in the header.
    m.add_zeros(track_size * tracks);
    // One pattern: 32 track numbers, tracks 1 and 2 on the four channels.
    for (uint16_t c = 0; c < 32; ++c) m.add_u16le(uint16_t(c < channels ? 1 + c % 2 : 0));
    // The comment: lines of 40 characters padded with zero bytes.
    return m.add(fixed_lines(comment, comment_line, '\0'));
}

// -------------------------------------------------------------- SBStudio 2

ByteImage sbstudio() {
    constexpr size_t channels_at = 4; // in "SOIN"
    const Names samples = {"Steel Drum", "Conga Slap", "Rain Stick", "Whistle"};

    ByteImage m;
    // The mark and a 4-byte value make 8 bytes; from there on the file is a plain row of chunks.
    m.text(0, "PACG").u32le(4, 0);
    // The chunk length is the bare text length, 15 here, with no terminator. add_chunk adds no
    // padding either, so the next chunk may start at an odd offset.
    m.add_chunk("SONA", "Carnival Parade");
    m.add_chunk("SOAU", "Maria Lindqvist");
    // The chained calls return a reference to the temporary image, which lives until the end of
    // the statement. That is long enough for add_chunk to copy its bytes, but such a reference
    // must not be kept for later.
    m.add_chunk("SOIN", ByteImage().u16le(0, 125).u8(2, 6).u8(channels_at, 6).reserve(8));
    // Ten positions over the patterns 0, 1 and 2, two bytes each, so the chunk holds 20 bytes.
    ByteImage orders;
    for (uint16_t i = 0; i < 10; ++i) orders.add_u16le(i % 3);
    m.add_chunk("SOOR", orders);
    // Each sample is a group of three chunks: an empty one, the name and the information. The
    // group is not nested in a parent chunk, so only the sequence tells which name goes with which
    // information.
    for (size_t i = 0; i < samples.size(); ++i) {
        m.add_chunk("SND ", "");
        m.add_chunk("SNNA", samples[i]);
        // The samples are numbered from 0 in this chunk. The reserve fills it to 8 bytes after the
        // volume at 4.
        m.add_chunk("SNIN", ByteImage().u16le(0, uint16_t(i)).u16le(2, 8363).u8(4, 64).reserve(8));
    }
    return m.add_chunk("END ", "");
}

// ------------------------------------------------------------- Digitrakker

ByteImage digitrakker() {
    constexpr uint8_t version = 0x11;
    // "IN": song name (32), composer (20), order count, restart, global
    // volume, speed, tempo, 32 channel settings, the orders, channel names.
    constexpr size_t composer_at = 32, order_count_at = 52, global_volume_at = 56;
    // The 32 channel settings from 59 end at 91, where the orders begin.
    constexpr size_t speed_at = 57, tempo_at = 58, channel_settings_at = 59, orders_at = 91;
    constexpr uint8_t channel_off = 0x80, centre = 64, channels = 6, song_positions = 8;
    struct Instrument {
        uint8_t number;
        std::string name;
        std::vector<uint8_t> samples;
    };
    const std::vector<Instrument> instruments = {
        {1, "Nylon Guitar", {1, 2}},
        {2, "Cello Ensemble", {3}},
        {3, "Frame Drum", {4, 5}},
    };
    const Names samples = {"nylon pluck", "nylon strum", "cello sustain", "frame low", "frame rim"};

    ByteImage info;
    info.text(0, "Desert Caravan").text(composer_at, "Omar Haddad");
    info.u16le(order_count_at, song_positions).u8(global_volume_at, 255).u8(speed_at, 6);
    info.u8(tempo_at, 125).fill(channel_settings_at, 32, channel_off);
    // This overwrites the first 6 of the 32 settings just filled with the off value, so it must
    // come second.
    info.fill(channel_settings_at, channels, centre);
    // The orders are the last part with a fixed offset: they end at 91 + 8 = 99, and the channel
    // names are appended right there. Anything written further back before that loop would push
    // the names out of place.
    info.text(orders_at, order_list(song_positions, 2));
    for (uint8_t c = 0; c < channels; ++c) info.add_field("chan " + std::to_string(c + 1), 8);

    // Per instrument: number, sample count, name (32), then 14 bytes per
    // sample that begin with its sample number.
    ByteImage ii;
    ii.add_u8(uint8_t(instruments.size()));
    for (const Instrument& instrument : instruments) {
        // The number is stored explicitly and the sample count comes from the list, so the list
        // length and the entries written below cannot disagree.
        ii.add_u8(instrument.number).add_u8(uint8_t(instrument.samples.size()));
        ii.add_field(instrument.name, 32);
        for (uint8_t s : instrument.samples) ii.add_u8(s).add_u8(119).add_u8(255).add_zeros(11);
    }
    // Sample records of 59 bytes: number, name (32), file name (8), C4
    // rate, length, loop start, loop length, volume, flags.
    ByteImage is;
    is.add_u8(uint8_t(samples.size()));
    for (size_t i = 0; i < samples.size(); ++i) {
        // Numbering starts at 1 to match the sample lists of the instruments, where the third
        // instrument uses 4 and 5. This line writes 1 + 32 + 8 + 4 = 45 bytes and the next one 14,
        // which makes the 59 of a record.
        is.add_u8(uint8_t(i + 1)).add_field(samples[i], 32).add_field("", 8).add_u32le(8363);
        is.add_u32le(0).add_u32le(0).add_u32le(0).add_u8(255).add_u8(0);
    }

    ByteImage m;
    m.text(0, "DMDL").u8(4, version);
    // The first chunk starts at offset 5, right after the version byte. The identifiers have two
    // characters here, so a chunk head is 6 bytes long and not 8; add_chunk writes whatever
    // identifier length it is given.
    m.add_chunk("IN", info);
    m.add_chunk("ME", joined({"Desert Caravan - a slow walk through the dunes.",
                              "Tracked in Digitrakker 3, six channels.", "Have a good trip!"},
                             '\r'));
    m.add_chunk("II", ii);
    return m.add_chunk("IS", is);
}

// ------------------------------------------------------------- MED/OctaMED

ByteImage med() {
    // MMD0 header (52 bytes): the song, block array and expansion offsets.
    constexpr size_t module_length = 4, song_at = 8, block_array_at = 16, expansion_at = 32;
    // The parts are laid out as header, song, expansion with its texts, then the block array.
    // Offsets are noted in local variables while the image grows and are written into the header
    // at the end. The numbers are big-endian.
    constexpr size_t header_size = 52;
    // Song (788 bytes): 31 sample entries of 8 (volume at 6), block count,
    // song length, play sequence, tempo, flags, track volumes, sample count.
    constexpr size_t sample_entry = 8, sample_volume_at = 6, block_count = 504;
    constexpr size_t song_length = 506, play_sequence = 508, tempo = 764, flags = 767;
    constexpr size_t track_volumes = 770, master_volume = 786, sample_count = 787;
    constexpr size_t song_size = 788;
    // Expansion: annotation (offset, length), instrument information
    // (offset, entries, entry size), channel split, song name (offset, length).
    constexpr size_t annotation_at = 12, instrument_info_at = 20, entries_at = 24;
    constexpr size_t entry_size_at = 26, song_name_at = 44, song_name_length_at = 48;
    constexpr size_t expansion_size = 80, entry_size = 40;
    constexpr uint8_t tracks = 4, lines = 64, positions = 6;
    const Names instruments = {"Amiga Strings", "Tubular Bells", "Acid Bass", "Hard Kick",
                               "Open Hat"};
    const std::string annotation = "Made in OctaMED on a rainy Sunday in Malmo.";
    const std::string song_name = "Neon Boulevard";

    ByteImage m;
    // A placeholder: the real song offset is written at the end of the function. The reserve fixes
    // the header size, so that the song starts at 52.
    m.text(0, "MMD0").u32le(song_at, 0).reserve(header_size);
    size_t song = m.size();
    for (size_t i = 0; i < instruments.size(); ++i)
        m.u8(song + sample_entry * i + sample_volume_at, 64);
    m.u16be(song + block_count, 1).u16be(song + song_length, positions);
    // The six positions of the play sequence name block 0, the single block added further down.
    m.fill(song + play_sequence, positions, 0).u16be(song + tempo, 125).u8(song + flags, 0);
    m.fill(song + track_volumes, 16, 64).u8(song + master_volume, 64);
    m.u8(song + sample_count, uint8_t(instruments.size())).reserve(song + song_size);

    size_t expansion = m.size();
    // The expansion's fixed part, at 840 to 919, is set aside before the texts are appended, since
    // they must not overlap it. Its fields are filled in once the offsets of the texts are known.
    m.reserve(expansion + expansion_size);
    size_t info = m.size();
    // add_field cuts or pads to 40 bytes, so name i lies at info + 40 * i and the expansion needs
    // only the start, the number of entries and the entry size.
    for (const std::string& name : instruments) m.add_field(name, entry_size);
    size_t annotation_text = m.size();
    // The annotation is 43 characters long and gets a zero byte, so the stored length below is 44.
    m.add(annotation).add_u8(0);
    size_t song_name_text = m.size();
    // The alignment moves the end from 1179 to 1180, so the block array of 32-bit offsets starts
    // on a multiple of 4.
    m.add(song_name).add_u8(0).align(4);
    m.u32be(expansion + annotation_at, uint32_t(annotation_text));
    m.u32be(expansion + annotation_at + 4, uint32_t(annotation.size() + 1));
    m.u32be(expansion + instrument_info_at, uint32_t(info));
    m.u16be(expansion + entries_at, uint16_t(instruments.size()));
    m.u16be(expansion + entry_size_at, entry_size);
    m.u32be(expansion + song_name_at, uint32_t(song_name_text));
    m.u32be(expansion + song_name_length_at, uint32_t(song_name.size() + 1));

    // One block: track count, last line, three bytes per note.
    size_t block_array = m.size();
    // The array has one entry, and the block comes right behind it, hence the offset block_array +
    // 4. The line field holds the last line number, 63 for 64 lines.
    m.add_u32be(uint32_t(block_array + 4)).add_u8(tracks).add_u8(lines - 1);
    m.add_zeros(3 * tracks * lines);
    m.u32be(song_at, uint32_t(song)).u32be(block_array_at, uint32_t(block_array));
    // The module length has to be taken last, when nothing more is appended: 1184 + 2 + 3 * 4 * 64
    // = 1954. The header slots already exist, so filling them does not change the size.
    m.u32be(expansion_at, uint32_t(expansion)).u32be(module_length, uint32_t(m.size()));
    return m;
}

// --------------------------------------------------------- Extreme Tracker

ByteImage extreme_tracker() {
    constexpr size_t version = 7, channel_byte = 9, sample_count = 10, pattern_count = 11;
    constexpr size_t song_length = 13, sample_headers = 18, sample_header_size = 17;
    constexpr uint8_t channels = 8;
    // The song message keeps 0x81 for a blank and 0xCC for a line end.
    auto message_text = [](const Names& lines) {
        std::string text = joined(lines, '\xCC');
        // Each blank is replaced by one byte, so the length stays the same. The line ends that
        // joined put in are not blanks and pass through untouched.
        for (char& c : text)
            if (c == ' ') c = '\x81';
        return text;
    };
    const Names samples = {"Ocean Waves", "Gull Cry", "Marimba", "Wood Block", "Sub Bass"};
    const Names channel_names = {"waves", "gulls", "lead", "lead echo",
                                 "perc",  "bass",  "pad",  "pad echo"};
    const Names pattern_names = {"shore", "tide", "calm"};
    const std::string message = message_text(
        {"Seaside Dreams", "a quiet tune for the end of summer", "written with Extreme Tracker"});

    ByteImage m;
    // The channel byte holds the count less one, 7 for eight channels.
    m.text(0, "Extreme").u16le(version, 0x0100).u8(channel_byte, channels - 1);
    m.u8(sample_count, uint8_t(samples.size()))
        .u16le(pattern_count, uint16_t(pattern_names.size()));
    // The sample headers stay zero, but their space of 17 bytes each has to be there: the names
    // begin behind them, at 18 + 17 * 5 = 103.
    m.u16le(song_length, 7).reserve(sample_headers + sample_header_size * samples.size());
    // From here on no offsets are stored. Each string begins where the one before it ends, so the
    // sequence of title, samples, channels and patterns is fixed, and the number of names must
    // match the counts in the header.
    m.add_pascal("Seaside Dreams");
    for (const std::string& name : samples) m.add_pascal(name);
    for (const std::string& name : channel_names) m.add_pascal(name);
    for (const std::string& name : pattern_names) m.add_pascal(name);
    return m.add_u16le(uint16_t(message.size())).add(message);
}

// ----------------------------------------------------------- Velvet Studio

ByteImage velvet_studio() {
    // After the song name: version (2), then 13 bytes of which the first is
    // the instrument count, 3 and 4 the position count, 8 the channels.
    constexpr size_t instrument_count_at = 0, pattern_count_at = 1, position_count_at = 3;
    constexpr size_t channel_count_at = 8, header_size = 13;
    constexpr size_t note_map_size = 120, instrument_tail = 5, channel_names = 32;
    constexpr uint8_t channels = 8, packed_with_runs = 1, description_head = 11;
    struct Instrument {
        std::string name;
        Names samples;
    };
    const std::vector<Instrument> instruments = {
        {"Velvet Strings", {"strings C3", "strings C5"}},
        {"Soft Kick", {"kick"}},
        {"Choir Ooh", {"choir ooh", "choir aah"}},
        {"Music Box", {"music box"}},
    };
    const Names channel_labels = {"strings", "strings 2", "kick", "choir", "choir 2", "box"};
    // The row of twelve tildes is the one run long enough to be coded, so this text exercises both
    // branches of run_length_packed.
    const std::string description =
        joined({"Velvet Night", "~~~~~~~~~~~~", "A slow waltz for strings and choir.",
                "Play it loud, play it late."},
               '\r');

    ByteImage m;
    m.text(0, "AMShdr").u8(6, 0x1A).add_pascal("Velvet Night").add_u16le(0x0202);
    // The song name before it has a variable length, so this header is built as an image of its
    // own, where the field offsets count from 0, and is then added as a whole.
    ByteImage header;
    header.u8(instrument_count_at, uint8_t(instruments.size())).u16le(pattern_count_at, 2);
    header.u16le(position_count_at, 9).u8(channel_count_at, channels).reserve(header_size);
    m.add(header);
    for (const Instrument& instrument : instruments) {
        // The name is length-prefixed and not padded, so instruments differ in size and can only
        // be found by reading the ones before them.
        m.add_pascal(instrument.name).add_u8(uint8_t(instrument.samples.size()));
        m.add_zeros(note_map_size);
        // Volume, panning and vibrato envelopes: 5 head bytes, the fifth the
        // point count, then 3 bytes per point. Only the volume one has points.
        m.add_zeros(4).add_u8(2).add_zeros(2 * 3).add_zeros(4).add_u8(0).add_zeros(4).add_u8(0);
        m.add_zeros(instrument_tail);
        // Empty samples: the name and a length of 0, nothing more.
        for (const std::string& sample : instrument.samples) m.add_pascal(sample).add_u32le(0);
    }
    m.add_pascal("Anna Kowalska");
    // The loop writes 32 names whatever the number of labels: after the six labels come 26 empty
    // names, each a single zero length byte.
    for (size_t c = 0; c < channel_names; ++c)
        m.add_pascal(c < channel_labels.size() ? channel_labels[c] : "");
    // The description: packed size with this head, length, packing.
    std::string packed = run_length_packed(description);
    // The first number includes the 11 head bytes, 4 + 4 + 1 + 1 + 1, and the second is the length
    // before packing. The text has 89 characters and packs to 80, so the two numbers are 91 and
    // 89.
    m.add_u32le(uint32_t(description_head + packed.size())).add_u32le(uint32_t(description.size()));
    return m.add_u8(0).add_u8(0).add_u8(packed_with_runs).add(packed);
}

// --------------------------------------------------------- Impulse Tracker

ByteImage impulse_tracker() {
    constexpr size_t song_name = 4, highlight = 30, order_count = 32, instrument_count = 34;
    constexpr size_t sample_count = 36, pattern_count = 38, created_with = 40;
    constexpr size_t compatible_with = 42, flags = 44, special = 46, global_volume = 48;
    constexpr size_t mix_volume = 49, speed = 50, tempo = 51, separation = 52;
    constexpr size_t message_length = 54, message_offset = 56, channel_panning = 64;
    constexpr size_t channel_volume = 128, orders = 192;
    constexpr uint16_t stereo = 1 << 0, uses_instruments = 1 << 2, linear_slides = 1 << 3;
    constexpr uint16_t has_message = 1 << 0;
    constexpr uint8_t channel_off = 128 + 32, centre = 32, channels = 6;
    // Instrument header (554 bytes): "IMPI", file name (12), name (26) at
    // 32. Sample header (80 bytes): "IMPS", file name (12), global volume,
    // flags, volume, name (26) at 20.
    constexpr size_t instrument_size = 554, instrument_name_at = 32, sample_size = 80;
    constexpr size_t sample_global_volume_at = 16, sample_volume_at = 18;
    constexpr size_t sample_name_at = 20, file_name_at = 4;
    const Names instruments = {"Grand Piano", "Jazz Guitar", "Brass Section"};
    const Names samples = {"piano soft", "piano hard", "guitar clean", "trumpet", "trombone"};
    // Seven bytes, two of them zero; the sv suffix keeps the length that a plain C string would
    // lose at the first byte.
    const std::string order_bytes{"\x00\x01\x02\x01\xFE\x00\xFF"sv};
    const std::string message = joined({"Midnight Express", "", "Tracked in Impulse Tracker 2.14.",
                                        "Samples recorded at home, be kind to them."},
                                       '\r');

    ByteImage m;
    m.text(0, "IMPM").text(song_name, "Midnight Express").u16le(highlight, 0x1004);
    m.u16le(order_count, uint16_t(order_bytes.size()));
    m.u16le(instrument_count, uint16_t(instruments.size()));
    m.u16le(sample_count, uint16_t(samples.size())).u16le(pattern_count, 3);
    m.u16le(created_with, 0x0214).u16le(compatible_with, 0x0200);
    // The flags combine to 1 + 4 + 8 = 13. Bit 0 of the special field goes with the message length
    // and offset set further down.
    m.u16le(flags, stereo | uses_instruments | linear_slides).u16le(special, has_message);
    m.u8(global_volume, 128).u8(mix_volume, 48).u8(speed, 6).u8(tempo, 125);
    m.u8(separation, 128).fill(channel_panning, 64, channel_off);
    // The first six channels replace the off value written for the whole table, so the two fills
    // cannot change places.
    m.fill(channel_panning, channels, centre).fill(channel_volume, 64, 64);
    m.text(orders, order_bytes);
    // The three tables follow the orders without alignment, with 4 bytes per pointer: instruments
    // at 199, samples at 211 and patterns at 231. Unlike in scream_tracker_3 the pointers are
    // plain byte offsets.
    size_t instrument_pointers = orders + order_bytes.size();
    size_t sample_pointers = instrument_pointers + 4 * instruments.size();
    size_t pattern_pointers = sample_pointers + 4 * samples.size();
    m.reserve(pattern_pointers + 4 * 3); // empty patterns: pointers of 0

    // The offset is read before the message is added and is 243, the end of the tables. The length
    // leaves out the zero byte that follows the text.
    m.u32le(message_offset, uint32_t(m.size())).u16le(message_length, uint16_t(message.size()));
    m.add(message).add_u8(0);
    // Size before writing, then pointer, then header: the pointer slot lies inside the reserved
    // table, so filling it leaves header equal to the end of the image.
    for (size_t i = 0; i < instruments.size(); ++i) {
        size_t header = m.size();
        m.u32le(instrument_pointers + 4 * i, uint32_t(header));
        m.text(header, "IMPI").text(header + instrument_name_at, instruments[i]);
        m.reserve(header + instrument_size);
    }
    for (size_t i = 0; i < samples.size(); ++i) {
        size_t header = m.size();
        m.u32le(sample_pointers + 4 * i, uint32_t(header));
        m.text(header, "IMPS")
            .text(header + file_name_at, "SAMPLE" + std::to_string(i + 1) + ".WAV");
        m.u8(header + sample_global_volume_at, 64).u8(header + sample_volume_at, 64);
        // The sample length and data pointer stay 0, as the headers have no sample data behind
        // them. The reserve keeps the next header 80 bytes on.
        m.text(header + sample_name_at, samples[i]).reserve(header + sample_size);
    }
    return m;
}

// --------------------------------------------------- General Digital Music

ByteImage general_digital_music() {
    constexpr size_t header_size = 157, song_name = 4, musician = 36, eof = 68, pan_map = 81;
    constexpr size_t speed = 114, original_format = 116, tables = 118;
    constexpr size_t sample_header = 62;
    constexpr uint8_t channels = 6, converted_from_s3m = 3, patterns = 1;
    const Names samples = {"warm pad", "sub bass", "glass bell", "brush snare"};
    const std::string text = joined(
        {"Converted with 2GDM from a Scream Tracker 3 tune.", "Six channels of a slow evening."},
        '\r');
    ByteImage m(header_size);
    m.text(0, "GDM\xFE").text(song_name, "Evening Tide").text(musician, "Unknown");
    m.text(eof, "\r\n\x1A").text(71, "GMFS").u8(75, 1).fill(pan_map, 32, 255);
    for (size_t c = 0; c < channels; ++c) m.u8(pan_map + c, c % 2 ? 12 : 3);
    m.u8(speed, 6).u8(speed + 1, 125).u16le(original_format, converted_from_s3m);
    // Order list, pattern, sample headers, (no sample data), message.
    const std::string orders = order_list(4, patterns);
    m.u32le(tables, uint32_t(m.size())).u8(tables + 4, uint8_t(orders.size() - 1)).add(orders);
    m.u32le(tables + 5, uint32_t(m.size())).u8(tables + 9, patterns - 1);
    m.add_u16le(2 + 64).add_zeros(64); // 64 empty rows
    m.u32le(tables + 10, uint32_t(m.size())).u8(tables + 18, uint8_t(samples.size() - 1));
    for (const std::string& sample : samples) m.add_field(sample, sample_header);
    m.u32le(tables + 14, uint32_t(m.size()));
    m.u32le(tables + 19, uint32_t(m.size())).u32le(tables + 23, uint32_t(text.size())).add(text);
    return m;
}

// --------------------------------------------------------------- DSMI AMF

ByteImage dsmi_amf() {
    constexpr uint8_t version = 14, channels = 4, orders = 2;
    constexpr size_t sample_header = 65;
    const Names samples = {"Rhodes", "Fretless", "Kick", "Rim"};
    ByteImage m;
    m.add("AMF").add_u8(version).add_field("Pinball Night", 32);
    m.add_u8(uint8_t(samples.size())).add_u8(orders).add_u16le(1).add_u8(channels);
    m.add_zeros(32).add_u8(125).add_u8(6); // pans, tempo, speed
    for (uint8_t o = 0; o < orders; ++o) {
        m.add_u16le(64);
        for (uint8_t c = 0; c < channels; ++c) m.add_u16le(c == 0 ? 1 : 0);
    }
    for (const std::string& sample : samples) {
        size_t at = m.size();
        m.add_zeros(sample_header).text(at + 1, sample);
    }
    m.add_u16le(1); // the track map: track 1 is stored track 1
    m.add_u16le(1).add_u8(0).add_u8(0).add_u8(0x81).add_u8(6); // one event: speed 6
    return m;
}

// ---------------------------------------------------------- Imago Orpheus

ByteImage imago_orpheus() {
    constexpr size_t counts = 32, speed = 48, signature = 60, channel_records = 64;
    constexpr size_t order_list = 576, instrument_header = 384, sample_count = 378;
    constexpr size_t sample_header = 64;
    constexpr uint8_t channels = 8, off = 2;
    struct Instrument {
        std::string name;
        Names samples;
    };
    const std::vector<Instrument> instruments = {
        {"Strings Ensemble", {"STRLOW.WAV", "STRHIGH.WAV"}},
        {"Analog Brass", {"BRASS.WAV"}},
        {"Drum Kit", {"KICK.WAV", "SNARE.WAV", "HAT.WAV"}},
    };
    ByteImage m(order_list + 256);
    m.text(0, "Glass Cathedral").u16le(counts, 2).u16le(counts + 2, 1);
    m.u16le(counts + 4, uint16_t(instruments.size()));
    m.u8(speed, 6).u8(speed + 1, 125).u8(speed + 2, 64).u8(speed + 3, 48).text(signature, "IM10");
    for (size_t c = 0; c < 32; ++c) m.u8(channel_records + 16 * c + 15, c < channels ? 0 : off);
    m.fill(order_list, 256, 255).u8(order_list, 0).u8(order_list + 1, 0);
    m.add_u16le(4 + 64).add_u16le(64).add_zeros(64); // one pattern of 64 empty rows
    for (const Instrument& i : instruments) {
        size_t at = m.size();
        m.add_zeros(instrument_header).text(at, i.name).text(at + sample_count + 2, "II10");
        m.u16le(at + sample_count, uint16_t(i.samples.size()));
        for (const std::string& sample : i.samples) {
            size_t header = m.size();
            m.add_zeros(sample_header).text(header, sample).text(header + 60, "IS10");
        }
    }
    return m;
}

// --------------------------------------------------- Epic MegaGames PSM

ByteImage epic_psm() {
    constexpr size_t sample_header = 96, sample_name = 13, sample_number = 52;
    const Names samples = {"flipper.st", "bumper.st", "tilt.st", "ramp.st"};
    ByteImage list; // the play list: speed, tempo, two orders of pattern P0
    list.add_u16le(4).add_u8(0x07).add_u8(6).add_u8(0x08).add_u8(125);
    list.add_u8(0x01).add("P0  ").add_u8(0x01).add("P0  ").add_u8(0x00);
    ByteImage song;
    song.add_field("MAINSONG", 9, ' ')
        .add_u8(1)
        .add_u8(4)
        .add_chunk("OPLH", list, ByteOrder::little);
    ByteImage pattern; // 64 empty rows, each only its size
    pattern.add_u32le(4 + 4 + 2 + 64 * 2).add("P0  ").add_u16le(64);
    for (int row = 0; row < 64; ++row) pattern.add_u16le(2);
    ByteImage m;
    m.add("PSM ").add_u32le(0).add("FILE");
    m.add_chunk("TITL", "Midnight Pinball"sv, ByteOrder::little);
    m.add_chunk("SDFT", "MAINSONG"sv, ByteOrder::little);
    m.add_chunk("SONG", song, ByteOrder::little).add_chunk("PBOD", pattern, ByteOrder::little);
    for (size_t i = 0; i < samples.size(); ++i) {
        ByteImage header(sample_header);
        header.text(sample_name, samples[i]).u16le(sample_number, uint16_t(i));
        m.add_chunk("DSMP", header, ByteOrder::little);
    }
    m.u32le(4, uint32_t(m.size() - 12));
    return m;
}

// ---------------------------------------------------- ASYLUM Music Format

ByteImage asylum_amf() {
    constexpr size_t counts = 32, orders_at = 38, samples_at = 294, sample_record = 37;
    constexpr size_t patterns_at = samples_at + 64 * sample_record, pattern_size = 64 * 8 * 4;
    const Names samples = {"Regret Bass", "Industrial Hit", "Choir Ahh", "Klaxon"};
    ByteImage m(patterns_at + pattern_size);
    m.text(0, "ASYLUM Music Format V1.0");
    m.u8(counts, 6).u8(counts + 1, 125).u8(counts + 2, uint8_t(samples.size()));
    m.u8(counts + 3, 1).u8(counts + 4, 3).text(orders_at, order_list(3, 1));
    for (size_t i = 0; i < samples.size(); ++i) m.text(samples_at + sample_record * i, samples[i]);
    return m;
}

// ------------------------------------------------- Epic MegaGames PSM16

ByteImage epic_psm16() {
    constexpr size_t header_size = 146, song_name = 4, line_end = 63, version = 65;
    constexpr size_t speed = 67, counts = 70, offsets = 82, sample_header = 64;
    const Names samples = {"jazz kit", "upright bass", "vibes", "muted horn"};
    const std::string comment = joined({"Silverball lounge", "Converted by MASI."}, '\r');
    ByteImage m(header_size);
    m.text(0, "PSM\xFE").text(song_name, "Silver Lounge").u8(line_end, 0x1A).u8(version, 0x10);
    m.u8(speed, 6).u8(speed + 1, 125).u16le(counts, 2).u16le(counts + 2, 2).u16le(counts + 4, 1);
    m.u16le(counts + 6, uint16_t(samples.size())).u16le(counts + 8, 4).u16le(counts + 10, 4);
    m.add("PORD").u32le(offsets, uint32_t(m.size())).add_u8(0).add_u8(0);
    m.add("PPAT").u32le(offsets + 8, uint32_t(m.size()));
    m.add_u16le(4 + 64).add_u8(64).add_u8(4).add_zeros(64 + 12); // 64 empty rows, padded
    m.add("PSAH").u32le(offsets + 12, uint32_t(m.size()));
    for (size_t i = 0; i < samples.size(); ++i) {
        size_t at = m.size();
        m.add_zeros(sample_header).text(at + 13, samples[i]).u16le(at + 45, uint16_t(i + 1));
    }
    m.u32le(offsets + 16, uint32_t(m.size())).add_u16le(uint16_t(comment.size())).add(comment);
    return m;
}

// --------------------------------------------------------------- DSIK DSM

ByteImage dsik_dsm() {
    constexpr size_t song_size = 192, restart = 34, speed = 46, orders_at = 64;
    constexpr size_t sample_size = 64, sample_name = 36;
    const Names samples = {"Grand Piano", "Nylon Guitar", "Shaker", "Low Tom"};
    ByteImage song(song_size);
    song.text(0, "Desert Sunrise")
        .u16le(restart + 2, 2)
        .u16le(restart + 4, uint16_t(samples.size()));
    song.u16le(restart + 6, 1).u16le(restart + 8, 4).u8(speed, 6).u8(speed + 1, 125);
    song.text(orders_at, order_list(2, 1));
    ByteImage pattern; // 64 empty rows behind their length
    pattern.add_u16le(2 + 64).add_zeros(64);
    ByteImage m;
    m.add("RIFF").add_u32le(0).add("DSMF").add_chunk("SONG", song, ByteOrder::little);
    m.add_chunk("PATT", pattern, ByteOrder::little);
    for (const std::string& sample : samples) {
        ByteImage header(sample_size);
        header.text(sample_name, sample);
        m.add_chunk("INST", header, ByteOrder::little);
    }
    m.u32le(4, uint32_t(m.size() - 8));
    return m;
}

// ------------------------------------------------------ Farandole Composer

ByteImage farandole() {
    constexpr size_t song_name = 4, eof = 44, header_length = 47, version = 49;
    constexpr size_t channel_flags = 50, song_text_length = 96, song_text = 98;
    // Behind the song text: 256 orders, pattern count, song length, loop
    // position and 256 pattern lengths.
    constexpr size_t order_list_size = 256, pattern_lengths_count = 256;
    constexpr uint8_t channels = 8, song_positions = 5;
    // The size covers two lead bytes and 4 rows of 16 channels with 4 bytes each: 2 + 256 = 258.
    // The rows span 16 channels even though only eight are switched on.
    constexpr uint16_t pattern_rows = 4, pattern_size = 2 + pattern_rows * 16 * 4;
    // Sample records: name (32), length, finetune, volume, loop start,
    // loop end, type, loop mode: 48 bytes.
    constexpr size_t sample_record = 48, sample_volume_at = 37;
    const Names samples = {"Hammond Organ", "Slap Bass", "Tambourine", "Cowbell"};
    const std::string text = joined({"Sunday Funk", "A little groove made with Farandole Composer.",
                                     "Sixteen channels, but eight are plenty."},
                                    '\r');

    ByteImage m;
    m.text(0, "FAR\xFE").text(song_name, "Sunday Funk").text(eof, "\r\n\x1A");
    m.u8(version, 0x10).fill(channel_flags, channels, 1);
    // The text is the last part with a fixed offset. What follows is appended, so the text length
    // decides where the orders begin.
    m.u16le(song_text_length, uint16_t(text.size())).text(song_text, text);
    ByteImage orders;
    // Five orders naming pattern 0 are laid over the 0xFF filling, so the fill has to run first.
    orders.fill(0, order_list_size, 0xFF).text(0, std::string(song_positions, '\0'));
    m.add(orders).add_u8(1).add_u8(song_positions).add_u8(0);
    // One real length and 255 zeros: the table keeps its 256 entries although only one pattern
    // exists.
    m.add_u16le(pattern_size).add_zeros(2 * (pattern_lengths_count - 1));
    // The header length is known only here, after the variable text and the tables and before the
    // first pattern byte. Moving this line below the pattern would count the pattern into the
    // header.
    m.u16le(header_length, uint16_t(m.size()));
    // The two lead bytes are part of pattern_size, so 256 zero bytes complete the pattern. The
    // first one holds the row count less one.
    m.add_u8(pattern_rows - 1).add_u8(4).add_zeros(pattern_size - 2);
    // The sample map: one bit per sample present.
    m.add_u8(uint8_t((1u << samples.size()) - 1)).add_zeros(7);
    // The records come in the sequence of the map's bits: four samples give (1 << 4) - 1 = 0x0F,
    // and four records follow. The one-byte map value holds for up to eight samples.
    for (const std::string& sample : samples) {
        size_t record = m.size();
        m.add_field(sample, 32).u8(record + sample_volume_at, 15).reserve(record + sample_record);
    }
    return m;
}

// ----------------------------------------------------------- Ultra Tracker

ByteImage ultra_tracker() {
    constexpr size_t song_name = 15, text_lines = 47, song_text = 48, line_width = 32;
    // Version 4 sample records (66 bytes): name (32), file name (12), loop
    // start, loop end, size start, size end, volume, flags, C2 rate, finetune.
    constexpr size_t record_size = 66, file_name_at = 32, volume_at = 60;
    constexpr size_t order_list_size = 256;
    constexpr uint8_t end_of_orders = 255, channels = 4, patterns = 1;
    const Names samples = {"Clean Guitar", "Muted Guitar", "Fat Snare", "Kick 909", "Crash"};
    const Names files = {"CLEANGTR.WAV", "MUTEGTR.WAV", "SNARE.WAV", "KICK909.WAV", "CRASH.WAV"};
    const Names text = {"Highway at Dawn", "a road trip in four channels", "(c) 1995 Kai Moreno"};

    ByteImage m;
    m.text(0, "MAS_UTrack_V004").text(song_name, "Highway at Dawn");
    // The line count lets the text area vary: three lines of 32 end at 48 + 96 = 144, where the
    // sample count is appended.
    m.u8(text_lines, uint8_t(text.size())).text(song_text, fixed_lines(text, line_width, ' '));
    m.add_u8(uint8_t(samples.size()));
    for (size_t i = 0; i < samples.size(); ++i) {
        size_t record = m.size();
        m.add_field(samples[i], 32).text(record + file_name_at, files[i]);
        // The volume at 60 leaves the sizes and loops before it 0, and the reserve completes the
        // 66 bytes, so the next record starts in the right place.
        m.u8(record + volume_at, 255).reserve(record + record_size);
    }
    ByteImage orders;
    // Six positions play pattern 0, and the remaining 250 entries keep the end mark.
    orders.fill(0, order_list_size, end_of_orders).text(0, std::string(6, '\0'));
    // Both counts are stored less one: 3 for four channels and 0 for the single pattern.
    m.add(orders).add_u8(channels - 1).add_u8(patterns - 1);
    for (uint8_t c = 0; c < channels; ++c) m.add_u8(c % 2 ? 12 : 3);
    // Each track of the pattern: one repeat code for 64 empty rows.
    for (uint8_t c = 0; c < channels; ++c) m.add_u8(0xFC).add_u8(64).add_zeros(5);
    return m;
}

// ------------------------------------------------------- Disorder Tracker 2

ByteImage disorder_tracker() {
    constexpr size_t header_size_at = 4, version = 5, song_name = 6, channel_count = 54;
    constexpr size_t bpm = 58, speed = 59, panning = 60, sample_count = 92;
    constexpr size_t pattern_count = 93, order_count = 94;
    constexpr uint8_t header_size = 96, channels = 8, song_positions = 4;
    // Sample header: "PLS", 0x1A, header size, version, name (32), file
    // name (12), and the rest of the 71 bytes.
    constexpr size_t sample_header_size = 71, sample_name_at = 6, sample_file_at = 38;
    constexpr size_t pattern_header_size = 32, pattern_name_at = 7;
    const Names samples = {"Analog Brass", "Disco Strings", "Clap Stack", "Bass Drum 808",
                           "Tambourine"};
    const Names files = {"BRASS.WAV", "STRINGS.WAV", "CLAP.WAV", "BD808.WAV", "TAMB.WAV"};

    ByteImage m;
    m.text(0, "PLM\x1A").u8(header_size_at, header_size).u8(version, 0x10);
    m.text(song_name, "Mirror Ball").u8(channel_count, channels).u8(bpm, 120).u8(speed, 6);
    m.fill(panning, channels, 7).u8(sample_count, uint8_t(samples.size()));
    m.u8(pattern_count, 1).u16le(order_count, song_positions).reserve(header_size);
    // Orders: x position (2), channel, pattern.
    for (uint16_t o = 0; o < song_positions; ++o) m.add_u16le(uint16_t(o * 64)).add_u8(0).add_u8(0);
    // The header of 96 bytes and four orders of 4 bytes put the pattern pointer at 112. The five
    // sample pointers follow at 116, and the table ends at 136.
    size_t pattern_pointers = m.size();
    size_t sample_pointers = pattern_pointers + 4;
    // The space for one pattern pointer and the sample pointers is taken now, so that later writes
    // into it do not move the end of the image.
    m.add_zeros(4 + 4 * samples.size());
    size_t pattern = m.size();
    // The pointer goes into its reserved slot, while add_u32le writes at the end of the image,
    // which is the start of the pattern header.
    m.u32le(pattern_pointers, uint32_t(pattern)).add_u32le(pattern_header_size);
    m.add_u8(64).add_u8(channels).text(pattern + pattern_name_at, "groove");
    m.reserve(pattern + pattern_header_size);
    for (size_t i = 0; i < samples.size(); ++i) {
        size_t header = m.size();
        m.u32le(sample_pointers + 4 * i, uint32_t(header));
        // A sample header states its own size, 71, so headers that follow each other must be
        // filled up to exactly that by the reserve below.
        m.text(header, "PLS\x1A").u8(header + 4, uint8_t(sample_header_size)).u8(header + 5, 0x10);
        m.text(header + sample_name_at, samples[i]).text(header + sample_file_at, files[i]);
        m.reserve(header + sample_header_size);
    }
    return m;
}

// --------------------------------------------------------------- Oktalyzer

ByteImage oktalyzer() {
    constexpr size_t sample_slots = 36, record_size = 32, volume_at = 29;
    // The channel count has to agree with the CMOD chunk: the entries 0, 0, 1, 1 stand for 1 + 1 +
    // 2 + 2 = 6 channels. It also sets the size of the pattern.
    constexpr uint16_t rows = 16, channels = 6;
    const Names samples = {"Amiga Choir", "Chip Lead", "Slap Bass",   "Snare Tight",
                           "Kick Deep",   "Hi Hat",    "Synth Brass", "Arpeggio"};

    ByteImage m;
    m.text(0, "OKTASONG");
    // Channel pairs: two single channels, then two split pairs.
    m.add_chunk("CMOD", ByteImage().u16be(0, 0).u16be(2, 0).u16be(4, 1).u16be(6, 1),
                ByteOrder::big);
    ByteImage records;
    for (size_t i = 0; i < sample_slots; ++i) {
        size_t record = record_size * i;
        // The reserve runs for each of the 36 slots, named or not, so the chunk always has 36 * 32
        // = 1152 bytes.
        records.reserve(record + record_size);
        if (i < samples.size()) records.text(record, samples[i]).u8(record + volume_at, 64);
    }
    // The chunk lengths are big-endian in this format; add_chunk defaults to little-endian, so the
    // order is passed with each chunk.
    m.add_chunk("SAMP", records, ByteOrder::big);
    m.add_chunk("SPEE", ByteImage().u16be(0, 6), ByteOrder::big);
    m.add_chunk("SLEN", ByteImage().u16be(0, 1), ByteOrder::big);
    m.add_chunk("PLEN", ByteImage().u16be(0, 4), ByteOrder::big);
    m.add_chunk("PATT", ByteImage().reserve(128), ByteOrder::big);
    ByteImage pattern;
    // The row count takes 2 bytes, then come 4 bytes for each note: 2 + 4 * 16 * 6 = 386.
    pattern.u16be(0, rows).reserve(2 + 4 * rows * channels);
    return m.add_chunk("PBOD", pattern, ByteOrder::big);
}

// --------------------------------------------------------- DigiBooster Pro

ByteImage digibooster_pro() {
    constexpr size_t instrument_size = 50, sample_at = 30, volume_at = 32;
    constexpr uint16_t rows = 16, patterns = 1, channels = 8;
    const Names instruments = {"Warm Pad", "Sub Bass", "Rim Shot", "Glass Bell", "Air Choir"};

    ByteImage m;
    m.text(0, "DBM0").u8(4, 2).u8(5, 0x21).reserve(8);
    m.add_chunk("NAME", ByteImage().text(0, "Northern Lights").reserve(44), ByteOrder::big);
    m.add_chunk("INFO",
                ByteImage()
                    .u16be(0, uint16_t(instruments.size()))
                    .u16be(2, uint16_t(instruments.size()))
                    .u16be(4, 1)
                    .u16be(6, patterns)
                    .u16be(8, channels),
                ByteOrder::big);
    m.add_chunk("SONG",
                ByteImage().text(0, "Northern Lights").u16be(44, 2).u16be(46, 0).u16be(48, 0),
                ByteOrder::big);
    ByteImage records;
    for (size_t i = 0; i < instruments.size(); ++i) {
        size_t record = instrument_size * i;
        records.text(record, instruments[i]).u16be(record + sample_at, uint16_t(i + 1));
        records.u16be(record + volume_at, 64).reserve(record + instrument_size);
    }
    m.add_chunk("INST", records, ByteOrder::big);
    // Each row empty: only its end byte.
    ByteImage pattern;
    pattern.u16be(0, rows).u32be(2, rows).reserve(6 + rows);
    return m.add_chunk("PATT", pattern, ByteOrder::big);
}

// ------------------------------------------------------------ DIGI Booster

ByteImage digi_booster() {
    constexpr size_t channels_at = 25, last_order_at = 47, orders = 48, song_name = 610;
    constexpr size_t sample_names = 642, name_width = 30, patterns = 1572;
    constexpr uint8_t channels = 8;
    const Names samples = {"ocean wave", "gull cry", "deep bass", "bell tree"};

    ByteImage m;
    m.bytes(0, {'D', 'I', 'G', 'I', ' ', 'B', 'o', 'o', 's', 't',
                'e', 'r', ' ', 'm', 'o', 'd', 'u', 'l', 'e', 0});
    m.text(20, "V1.6").u8(24, 0x16).u8(channels_at, channels);
    m.u8(last_order_at, 1).u8(orders, 0).u8(orders + 1, 0);
    m.text(song_name, "Low Tide");
    for (size_t i = 0; i < samples.size(); ++i) m.text(sample_names + name_width * i, samples[i]);
    return m.reserve(patterns + 4 * 64 * channels);
}

// ----------------------------------------------------------------- SoundFX

ByteImage soundfx() {
    constexpr size_t samples = 15, mark = samples * 4, records = mark + 20, record_size = 30;
    constexpr size_t orders = records + samples * record_size, patterns = orders + 130;
    constexpr uint16_t standard_timer = 14565;
    const Names names = {"sfx-bass", "sfx-snare", "sfx-strings", "sfx-flute"};

    ByteImage m;
    for (size_t i = 0; i < names.size(); ++i) m.u32be(4 * i, 2);
    m.text(mark, "SONG").u16be(mark + 4, standard_timer);
    for (size_t i = 0; i < names.size(); ++i) m.text(records + record_size * i, names[i]);
    m.u8(orders, 2).u8(orders + 1, 0).u8(orders + 2, 0).u8(orders + 3, 1);
    return m.reserve(patterns + 2 * 1024 + names.size() * 4);
}

// ------------------------------------------------------- MED before MMD0

// MED 1.12's MED2: 31 names of 40 bytes after an unused one, the
// instruments' volumes and loops, the block count, 100 orders, the song
// length and the tempo, then plain 4-channel blocks.
ByteImage med2() {
    constexpr size_t names = 44, name_size = 40, blocks = names + 31 * name_size + 32 + 64 + 64;
    constexpr size_t orders = blocks + 2, length = orders + 100, tempo = length + 2;
    constexpr size_t first_block = tempo + 2 + 2 + 2 + 4 + 16, block_size = 4 + 1024;
    constexpr uint16_t standard_tempo = 33;
    const Names instruments = {"Piano.L", "Bass.Fretless", "Drum.Kit", "Strings.Slow"};

    ByteImage m;
    m.text(0, "MED").u8(3, 2);
    for (size_t i = 0; i < instruments.size(); ++i) m.text(names + name_size * i, instruments[i]);
    m.u16be(blocks, 2).u8(orders, 0).u8(orders + 1, 1).u16be(length, 2);
    m.u16be(tempo, standard_tempo);
    return m.reserve(first_block + 2 * block_size);
}

// ---------------------------------------------------------- ProTracker 3.6

// The IFF form: chunk lengths count their 8-byte heads, the first one
// "MODL" as well; PTDT holds a whole module.
ByteImage protracker_36(const ByteImage& module) {
    constexpr size_t info_size = 64, tempo_at = 40, flags_at = 42;
    constexpr uint16_t timer_tempo = 0x100;
    ByteImage m;
    m.text(0, "FORM").text(8, "MODL");
    auto chunk = [&m](const char* id, const ByteImage& data, uint32_t extra) {
        m.add(id).add_u32be(uint32_t(data.size() + 8 + extra)).add(data);
    };
    chunk("VERS", ByteImage().text(4, "PT3.61"), 4);
    ByteImage info;
    info.text(0, "Iff Anthem").u16be(tempo_at, 125).u16be(flags_at, timer_tempo).reserve(info_size);
    chunk("INFO", info, 0);
    chunk("CMNT",
          ByteImage().text(0, "Ann Author").text(32, "Saved by ProTracker 3.61").reserve(72), 0);
    chunk("PTDT", module, 0);
    return m.u32be(4, uint32_t(m.size() - 8));
}

// --------------------------------------------------------- SoundTracker 2.6

// The song name and sample records of a 31-sample module, the song length
// and the track count, four track numbers per pattern, "MTN\0" at 1464,
// then tracks of one channel's 64 cells.
ByteImage soundtracker_26(const Names& samples) {
    constexpr size_t song_length = 950, track_count = 951, track_table = 952;
    constexpr size_t mark = 1464, tracks = 1468, track_size = 256;
    constexpr uint8_t patterns = 2, channels = 4;
    ByteImage m;
    m.text(0, "mnemotron");
    amiga_samples(m, samples);
    m.u8(song_length, patterns).u8(track_count, patterns * channels - 1);
    for (uint8_t t = 0; t < patterns * channels; ++t) m.u8(track_table + t, t);
    m.bytes(mark, {'M', 'T', 'N', 0});
    return m.reserve(tracks + patterns * channels * track_size);
}

// ------------------------------------------------------------ Poly Tracker

ByteImage poly_tracker() {
    constexpr size_t eof = 28, version = 29, order_count = 32, sample_count = 34;
    constexpr size_t pattern_count = 36, channel_count = 38, mark = 44;
    constexpr size_t channel_settings = 64, orders = 96, pattern_pointers = 352;
    // The order area of 256 bytes from 96 ends at 352, and the pattern pointers fill the header
    // from there to 608, which is 38 paragraphs.
    constexpr size_t header_size = 608, paragraph = 16;
    // Sample headers (80 bytes): type, file name (12), volume, C4 rate, ...,
    // name (28) at 48, "PTMS" at 76.
    constexpr size_t sample_size = 80, file_name_at = 1, volume_at = 13, c4_rate_at = 14;
    constexpr size_t name_at = 48, ptms_at = 76;
    constexpr uint8_t channels = 8, song_positions = 6;
    const Names samples = {"Crystal Bell", "Fuzz Guitar", "Tight Snare",
                           "Deep Kick",    "Ambient Pad", "Choir Pad"};
    const Names files = {"BELL.SMP", "FUZZ.SMP",   "SNARE.SMP",
                         "KICK.SMP", "AMBPAD.SMP", "CHOIR.SMP"};

    ByteImage m;
    m.text(0, "Polygon Skies").u8(eof, 0x1A).u16le(version, 0x0203);
    m.u16le(order_count, song_positions).u16le(sample_count, uint16_t(samples.size()));
    m.u16le(pattern_count, 1).u16le(channel_count, channels).text(mark, "PTMF");
    for (uint8_t c = 0; c < channels; ++c) m.u8(channel_settings + c, c % 2 ? 12 : 3);
    // The fill marks the 256 order bytes as unused, and six zeros then select the single pattern
    // for the positions of the song.
    m.fill(orders, 256, 0xFF).text(orders, std::string(song_positions, '\0'));
    m.reserve(header_size);
    // The headers start at 608 and are 80 bytes long, so they end on a multiple of 16 for any
    // number of samples, here at 1088.
    for (size_t i = 0; i < samples.size(); ++i) {
        size_t header = m.size();
        m.u8(header, 1).text(header + file_name_at, files[i]).u8(header + volume_at, 64);
        m.u16le(header + c4_rate_at, 8363).text(header + name_at, samples[i]);
        m.text(header + ptms_at, "PTMS").reserve(header + sample_size);
    }
    // One empty pattern: 64 row ends.
    m.align(paragraph).u16le(pattern_pointers, uint16_t(m.size() / paragraph));
    // The pattern starts at 1088 and its pointer holds 68. No length is stored with it, just the
    // 64 zero bytes.
    return m.add_zeros(64);
}

// --------------------------------------------------------------- X-Tracker

ByteImage xtracker() {
    constexpr size_t version = 4, tracker = 5, song_name = 13, composer = 43, date = 63;
    constexpr size_t first_chunk = 66, message_line = 40;
    constexpr uint8_t channels = 8;
    const Names samples = {"Velvet Bass", "Lush Strings", "Dry Snare", "Round Kick"};
    const Names message = {"Twilight Drive", "composed with X-Tracker", "thanks for listening"};

    ByteImage m;
    m.text(0, "DDMF").u8(version, 8).text(tracker, "XTRACKER").text(song_name, "Twilight Drive");
    m.text(composer, "Lena Hartmann").u8(date, 14).u8(date + 1, 2).u8(date + 2, 98);
    // The last date byte is at 65, so the header ends at 66 and the chunks start there.
    m.reserve(first_chunk);
    // The message: one byte, then lines of 40 characters padded with zeros.
    m.add_chunk("CMSG", ByteImage().add_u8(0).add(fixed_lines(message, message_line, '\0')));
    // The sequence: loop start, loop end, then the pattern of each position.
    ByteImage sequence;
    // The loop end is the index of the last position, 5 for six positions, so it has to change
    // together with the loop below.
    sequence.add_u16le(0).add_u16le(5);
    for (uint16_t p = 0; p < 6; ++p) sequence.add_u16le(p % 2);
    m.add_chunk("SEQU", sequence);
    // The chunk states two patterns, the highest number used in the sequence plus one, and holds
    // no pattern data after the channel count.
    m.add_chunk("PATT", ByteImage().u16le(0, 2).u8(2, channels));
    // Per sample: name length, name, then 30 bytes of sample information.
    ByteImage sample_info;
    sample_info.add_u8(uint8_t(samples.size()));
    // Names are not padded, so an entry takes 1 + length + 30 bytes: a name of nine characters
    // gives 40.
    for (const std::string& name : samples) sample_info.add_pascal(name).add_zeros(30);
    m.add_chunk("SMPI", sample_info);
    return m.add_chunk("ENDE", "");
}

// ------------------------------------------------------------------ MikMod

ByteImage mikmod() {
    // Version 5: version character, channels, song length (2), then three
    // 2-byte values of which the third is the instrument count; the song
    // name's 2-byte length at 306.
    constexpr size_t version = 3, channel_count = 4, song_length = 5;
    constexpr size_t instrument_count = 13, song_name_length = 306;
    constexpr size_t instrument_head = 208, sample_head = 19;
    struct Instrument {
        std::string name;
        Names samples;
    };
    const std::vector<Instrument> instruments = {
        {"Electric Piano", {"epiano soft", "epiano bright"}},
        {"Funky Bass", {"bass finger"}},
        {"Drum Kit", {"kick", "snare", "hihat"}},
    };
    const std::string comment = joined({"Converted with MikCvt.", "Enjoy the groove!"}, '\r');

    ByteImage m;
    // The version is written as the character '5' and not as the number, so the file begins with
    // the text UN05.
    m.text(0, "UN0").u8(version, '5').u8(channel_count, 6).u16le(song_length, 10);
    // The reserve places the next append at 306, where the length of the song name belongs.
    m.u16le(instrument_count, uint16_t(instruments.size())).reserve(song_name_length);
    m.add_pascal16("City Lights").add_pascal16("Jonas Berg").add_pascal16(comment);
    for (const Instrument& instrument : instruments) {
        // The sample count stands in front of the 208 zero bytes and the name behind them. The
        // samples then follow inside their instrument, each with 19 zero bytes before its name.
        m.add_u8(uint8_t(instrument.samples.size())).add_zeros(instrument_head);
        m.add_pascal16(instrument.name);
        for (const std::string& sample : instrument.samples)
            m.add_zeros(sample_head).add_pascal16(sample);
    }
    return m;
}

// --------------------------------------------------------- Digital Tracker

ByteImage digital_tracker() {
    // The header after its first 8 bytes: type, stereo mode, bit depth,
    // reserved, speed, tempo, forced sample rate (14 bytes), the song name.
    constexpr size_t name_width = 20, speed = 14, tempo = 16, song_name = 22;
    constexpr uint16_t channels = 4, positions = 3;
    // Sample records of 50 bytes: 18 bytes, the name (22), 10 bytes.
    constexpr size_t sample_record = 50, sample_name = 18;
    const Names samples = {"falcon kick", "falcon snare", "pad strings"};
    const std::string text = "Falcon Nights\r\nmade on an Atari Falcon 030\r\n";

    ByteImage m;
    m.text(0, "D.T.").u32be(4, 14 + name_width).u8(10, 0xFF).u8(11, 8);
    m.u16be(speed, 6).u16be(tempo, 125).reserve(song_name).add_field("Falcon Nights", name_width);
    ByteImage order;
    order.add_u16be(positions).add_u16be(0).add_zeros(4).add(order_list(positions, 1));
    m.add_chunk("S.Q.", order, ByteOrder::big);
    m.add_chunk("PATT", ByteImage().add_u16be(channels).add_u16be(1).add_zeros(4), ByteOrder::big);
    ByteImage song_text;
    song_text.add_u16be(2).add_u32be(uint32_t(text.size())).add_zeros(6).add(text);
    m.add_chunk("TEXT", song_text, ByteOrder::big);
    ByteImage records;
    records.add_u16be(uint16_t(samples.size()));
    for (const std::string& sample : samples) {
        size_t at = records.size();
        records.reserve(at + sample_record).text(at + sample_name, sample);
    }
    m.add_chunk("INST", records, ByteOrder::big);
    ByteImage pattern;
    pattern.add_u32be(0xFFFFFFFF).add_u16be(0).add_u16be(64).add_zeros(64 * channels * 4);
    return m.add_chunk("DAPT", pattern, ByteOrder::big);
}

// -------------------------------------------------------- Digital Symphony

ByteImage digital_symphony() {
    // Magic, version, channels, orders (2), tracks (2), text length (3).
    constexpr uint8_t channels = 4;
    constexpr uint16_t orders = 2, tracks = 4;
    constexpr uint8_t no_data = 0x80, stored = 0;
    constexpr size_t sample_slots = 63, track_size = 256, sample_head = 8;
    const Names samples = {"acorn bass", "archie drums", "risc strings"};
    const std::string text = joined({"Archimedes Dreams", "a tune for the Acorn"}, '\n');

    ByteImage m;
    m.text(0, "\x02\x01\x13\x13\x14\x12\x01\x0B").u8(8, 1).u8(9, channels);
    m.u16le(10, orders).u16le(12, tracks);
    m.u8(14, uint8_t(text.size())).u8(15, uint8_t(text.size() >> 8)).u8(16, 0);
    // Each named sample has a head but no data; the slots after them none.
    for (size_t i = 0; i < sample_slots; ++i) {
        if (i < samples.size())
            m.add_u8(uint8_t(samples[i].size())).add_zeros(3);
        else
            m.add_u8(no_data);
    }
    const std::string title = "Archimedes Dreams";
    m.add_u8(uint8_t(title.size())).add(title).add(std::string(8, '\xFF'));
    m.add_u8(stored);
    for (uint16_t i = 0; i < orders * channels; ++i) m.add_u16le(i % tracks);
    m.add_u8(stored).add_zeros(tracks * track_size);
    for (const std::string& sample : samples) m.add(sample).add_zeros(sample_head);
    return m.add_u8(stored).add(text);
}

// ------------------------------------------------------------ MadTracker 2

ByteImage madtracker_2() {
    // Header: version, tracker, song name, then orders, restart, patterns,
    // channels, samples per tick, ticks per line, lines per beat, flags,
    // instruments, samples; the order list at 126, the drum flag at 382.
    constexpr size_t version = 8, tracker = 10, song_name = 42, counts = 106, orders = 126;
    constexpr uint16_t channels = 4, rows = 16, positions = 2;
    const Names instruments = {"Warm Pad", "Slap Bass"};
    const Names samples = {"pad c3", "bass e1", "bass a1"};
    const std::string message = "Made with MadTracker 2\r\nfor a rainy evening";

    ByteImage m;
    m.text(0, "MT20").u16le(version, 0x0203).text(tracker, "MadTracker 2.0");
    m.text(song_name, "Rain on Glass").u16le(counts, positions).u16le(counts + 4, 1);
    m.u16le(counts + 6, channels).u16le(counts + 8, 882).u8(counts + 10, 6).u8(counts + 11, 4);
    m.u16le(counts + 16, uint16_t(instruments.size())).u16le(counts + 18, uint16_t(samples.size()));
    m.reserve(orders + 256).add_u16le(0);
    ByteImage extra;
    extra.add_chunk("MSG\0"sv, ByteImage().add_u8(0).add(message));
    m.add_u32le(uint32_t(extra.size())).add(extra);
    m.add_u16le(rows).add_u32le(rows * channels * 7).add_zeros(rows * channels * 7);
    for (size_t i = 0; i < 255; ++i)
        m.add_field(i < instruments.size() ? instruments[i] : "", 32).add_u32le(0);
    for (size_t i = 0; i < 256; ++i)
        m.add_field(i < samples.size() ? samples[i] : "", 32).add_u32le(0);
    return m;
}

// -------------------------------------------------------------------- CDFM

ByteImage cdfm() {
    // Speed, restart, 32 sample names (13) and records (16), 32 FM names
    // (13) and patches (11), 256 orders, 128 pattern offsets and lengths.
    constexpr size_t sample_names = 2, fm_names = 930, fm_patches = 1346, orders = 1698;
    constexpr size_t offsets = 1954, lengths = offsets + 512;
    const Names samples = {"KICK.SAM", "SNARE.SAM"};
    const Names fm = {"ORGAN", "BRASS", "BELL"};
    const std::string pattern = "\x40\x20\x60"; // 32 rows, then the end

    ByteImage m(offsets + 1024);
    m.u8(0, 6);
    for (size_t i = 0; i < samples.size(); ++i) m.text(sample_names + 13 * i, samples[i]);
    for (size_t i = 0; i < fm.size(); ++i)
        m.text(fm_names + 13 * i, fm[i]).u8(fm_patches + 11 * i + 1, 0x21);
    m.fill(orders, 256, 0xFF).u8(orders, 0).u8(orders + 1, 0);
    for (size_t p = 0; p < 128; ++p) m.u32le(lengths + 4 * p, uint32_t(pattern.size()));
    return m.add(pattern);
}

// ----------------------------------------------------- Soundtracker Pro II

ByteImage soundtracker_pro_2() {
    // Version 1: version, orders, pattern length, the order list, speed,
    // its fraction, timer, flags, reserved, 50 MIDI bytes, samples and the
    // size of their records; each record its number, then the file name
    // (31), a byte, the name (30) and 20 bytes, then its loop count.
    constexpr size_t record = 82;
    const Names samples = {"chip lead", "chip bass", "noise hat"};
    ByteImage m(204);
    m.text(0, "STP3").u16be(4, 1).u8(6, 2).u8(7, 16).u16be(136, 6).u16be(140, 3546);
    m.u16be(148, 50).u16be(200, uint16_t(samples.size())).u16be(202, record);
    for (size_t i = 0; i < samples.size(); ++i) {
        m.add_u16be(uint16_t(i + 1));
        size_t at = m.size();
        m.reserve(at + record).text(at, "df0:samples/x").text(at + 32, samples[i]).add_u16be(0);
    }
    m.add_u16be(0).add_u16be(16).add_u16be(4).add_zeros(16 * 4 * 4);
    return m.add_u16be(0xFFFF);
}

// --------------------------------------------------------- Graoumf Tracker

ByteImage graoumf_tracker() {
    // Version 3: song name, a comment of 160, samples, rows, channels,
    // orders, restart; 64-byte sample records, 256 orders, the patterns.
    constexpr uint16_t rows = 16, channels = 4;
    const Names samples = {"808 kick", "808 snare", "analog bass"};
    ByteImage m(206);
    m.text(0, "GTK").u8(3, 3).text(4, "Falcon Dreams").text(36, "written on a Falcon 030");
    m.u16be(196, uint16_t(samples.size())).u16be(198, rows).u16be(200, channels).u16be(202, 2);
    for (const std::string& sample : samples) m.add_field(sample, 64);
    m.add_zeros(512);
    return m.add_zeros(rows * channels * 4);
}

// -------------------------------------------------------------- FM Tracker

ByteImage fm_tracker() {
    // Tracker name, song name, eight channels of a name (8) and a patch
    // (11), the last row, order and pattern, then the orders, the delays,
    // the pattern numbers and the patterns.
    const Names channels = {"Bass", "Lead", "Chord 1", "Chord 2", "Kick", "Snare", "HiHat", "FX"};
    ByteImage m(218);
    m.text(0, "FMTracker\x01\x01"sv).text(11, "FM Tracker").text(31, "Adlib Nights");
    for (size_t c = 0; c < channels.size(); ++c)
        m.text(63 + 19 * c, channels[c]).u8(63 + 19 * c + 9, 0x21);
    m.u8(215, 31).u8(216, 1).u8(217, 0);
    m.add_u8(0).add_u8(0).add_u8(4).add_u8(4).add_u8(0);
    for (int c = 0; c < 8; ++c) m.add_u8(0x80 | 31);
    return m;
}

// --------------------------------------------------------------- Symphonie

ByteImage symphonie() {
    // "SymM", version 1, the channel hunk; then hunks of a type and a value
    // or a block: track length, tempo, positions, events, instruments,
    // sequences and the song text.
    constexpr uint32_t channels = 4, track_length = 16;
    const Names instruments = {"Strings", "Choir", "Timpani"};
    const std::string text = "Symphonie\nfor the Amiga";
    auto hunk = [](ByteImage& m, int32_t type, const ByteImage& data) {
        m.add_u32be(uint32_t(type)).add_u32be(uint32_t(data.size())).add(data);
    };
    ByteImage m;
    m.text(0, "SymM").u32be(4, 1).u32be(8, 0xFFFFFFFF).u32be(12, channels);
    m.add_u32be(uint32_t(-2)).add_u32be(track_length).add_u32be(uint32_t(-6)).add_u32be(100);
    ByteImage position;
    position.reserve(32).u16be(4, 1).u16be(12, track_length).u16be(14, 6);
    hunk(m, -10, position);
    ByteImage events;
    for (uint32_t i = 0; i < track_length * channels; ++i)
        events.add_u8(0).add_u8(0xFF).add_u16be(0);
    hunk(m, -13, events);
    ByteImage list;
    for (const std::string& name : instruments) list.add_field(name, 256);
    hunk(m, -14, list);
    hunk(m, -15, ByteImage().add_u16be(0).add_u16be(1).add_zeros(12));
    hunk(m, -16, ByteImage().add(text));
    return m;
}

// ------------------------------------------------------------- Audio files

// A RIFF WAVE file: 8-bit mono PCM at 8000 Hz, one second of silence.
ByteImage wave() {
    constexpr uint16_t pcm = 1, channels = 1, bits = 8;
    constexpr uint32_t rate = 8000, seconds = 1;
    // One byte per sample block and 8000 blocks a second make 8000 data bytes.
    constexpr uint32_t block = channels * bits / 8, data = rate * block * seconds;
    ByteImage format;
    // With the two fields on the next line the chunk has 2 + 2 + 4 + 4 + 2 + 2 = 16 bytes, the
    // usual size for PCM.
    format.add_u16le(pcm).add_u16le(channels).add_u32le(rate).add_u32le(rate * block);
    format.add_u16le(block).add_u16le(bits);
    // The form type WAVE and both chunks are collected first, because the RIFF length must cover
    // them: 4 + 24 + 8008 = 8036.
    ByteImage body;
    body.add("WAVE");
    body.add_chunk("fmt ", format);
    // Unsigned 8-bit PCM has its middle at 0x80, so silence is this value and not 0. The data
    // length is even, so the chunk needs no pad byte, which add_chunk would not add.
    body.add_chunk("data", ByteImage().fill(0, data, 0x80));
    ByteImage w;
    return w.add_chunk("RIFF", body);
}

// An MPEG-1 Layer III stream of 32 kbit/s frames at 32 kHz, one second,
// with an ID3 tag at the end.
ByteImage mpeg() {
    // A Layer III frame of MPEG-1 holds 1152 samples, so 28 frames last 28 * 1152 / 32000 = 1.008
    // seconds.
    constexpr size_t frame = 144, frames = 28; // 144 * 32000 / 32000
    constexpr uint8_t header[] = {0xFF, 0xFB, 0x18, 0x00};
    constexpr size_t title = 3, artist = 33, album = 63, year = 93, comment = 97, genre = 127;
    ByteImage a;
    for (size_t f = 0; f < frames; ++f)
        for (size_t b = 0; b < sizeof header; ++b) a.u8(f * frame + b, header[b]);
    // The loop writes only the four header bytes of each frame. Later headers fill the gaps with
    // zeros, but the last frame ends after its header, and this completes it to 28 * 144 = 4032
    // bytes.
    a.reserve(frames * frame);
    size_t tag = a.size();
    // The tag has to be the last 128 bytes of the file, since readers look for it by counting back
    // from the end. Its fields have fixed widths, and the unused bytes stay 0.
    a.text(tag, "TAG").text(tag + title, "Example Stream").text(tag + artist, "Sondrix");
    a.text(tag + album, "Examples").text(tag + year, "2026");
    a.text(tag + comment, "made by make_examples").u8(tag + genre, 8);
    return a.reserve(tag + 128);
}

// A module packed with PowerPacker: mark, efficiency table, packed data and
// the unpacked length in the last three bytes.
ByteImage powerpacker() {
    ByteImage p;
    // Four bytes of mark and four of table; the 256 bytes after them come from a formula and are
    // not the output of a packer. As 37 is odd, each byte value occurs exactly once among them.
    p.text(0, "PP20").u8(4, 9).u8(5, 10).u8(6, 11).u8(7, 11);
    for (uint32_t i = 0; i < 256; ++i) p.add_u8(uint8_t(i * 37 + 11));
    // The shift leaves the lowest byte 0, so in big-endian order the length 2108 = 0x083C is
    // stored as 00 08 3C, followed by one zero byte.
    return p.add_u32be(2108u << 8);
}

// ---------------------------------------------------------------- coded

// A zlib stream of stored blocks (no compression needed to make one): the
// header, blocks of at most 65535 bytes, the Adler-32 of the data.
ByteImage zlib_stored(const ByteImage& data) {
    ByteImage z;
    z.add_u8(0x78).add_u8(0x01);
    size_t at = 0;
    do {
        const size_t n = std::min<size_t>(data.size() - at, 65535);
        const bool last = at + n == data.size();
        z.add_u8(last ? 1 : 0).add_u16le(uint16_t(n)).add_u16le(uint16_t(~n));
        z.add(std::vector<uint8_t>(data.data.begin() + long(at), data.data.begin() + long(at + n)));
        at += n;
    } while (at < data.size());
    uint32_t a = 1, b = 0;
    for (uint8_t c : data.data) {
        a = (a + c) % 65521;
        b = (b + a) % 65521;
    }
    return z.add_u32be(b << 16 | a);
}

// Jazz Jackrabbit 2: the Galaxy Sound System's RIFF "AMFF" file, deflated
// behind the "MUSE" header. One pattern of 64 rows sets the speed to 4.
ByteImage j2b() {
    const Names instruments = {"jungle drum", "marimba", "flute"};
    ByteImage main_chunk(73 + 4);
    main_chunk.text(0, "Jungle Rhythm").u8(65, 4).u8(66, 6).u8(67, 125);
    ByteImage orders;
    orders.add_u8(2).add_u8(0).add_u8(0).add_u8(0);
    ByteImage rows;
    rows.add_u8(63).add_u8(0x80).add_u8(4).add_u8(15);
    for (int r = 0; r < 64; ++r) rows.add_u8(0);
    ByteImage pattern;
    pattern.add_u8(0).add_u32le(uint32_t(rows.size())).add(rows);
    ByteImage chunks;
    chunks.add_chunk("MAIN", main_chunk).add_chunk("ORDR", orders).add_chunk("PATT", pattern);
    for (size_t i = 0; i < instruments.size(); ++i) {
        ByteImage ins(225);
        ins.u8(1, uint8_t(i)).text(2, instruments[i]).u8(30, 1);
        ByteImage sample(64);
        sample.text(0, "SAMP").text(8, instruments[i] + " sample");
        chunks.add_chunk("INST", ins.add(sample));
    }
    ByteImage riff;
    riff.add("RIFF").add_u32le(uint32_t(chunks.size() + 4)).add("AMFF").add(chunks);
    ByteImage packed = zlib_stored(riff);
    ByteImage j;
    j.add("MUSE").add_u32be(0xDEADBABE).add_u32le(uint32_t(24 + packed.size()));
    j.add_u32le(0).add_u32le(uint32_t(packed.size())).add_u32le(uint32_t(riff.size()));
    return j.add(packed);
}

// MO3's LZ scheme with literals only: a control byte of eight 0 bits, then
// the eight bytes they stand for.
ByteImage mo3_literals(const ByteImage& music) {
    ByteImage p;
    p.add_u8(music.data[0]);
    for (size_t i = 1; i < music.size(); ++i) {
        if ((i - 1) % 8 == 0) p.add_u8(0);
        p.add_u8(music.data[i]);
    }
    return p;
}

// An MO3 of an XM: song name and message, the header, one pattern of 64
// rows on one shared track that sets the speed to 3, two instruments with a
// sample each (version 5: each name followed by a file name).
ByteImage mo3() {
    const Names instruments = {"Chiptune Lead", "Square Bass"};
    ByteImage m;
    m.add("Pocket Chip").add_u8(0);
    m.add(joined({"Pocket Chip", "made small with MO3"}, '\r')).add_u8(0);
    ByteImage header(422);
    header.u8(0, 4).u16le(1, 2).u16le(5, 1).u16le(7, 1).u16le(9, 2).u16le(11, 2);
    header.u8(13, 6).u8(14, 125).u32le(15, 0x20001);
    m.add(header).add_u8(0).add_u8(0);
    for (int c = 0; c < 4; ++c) m.add_u16le(0);
    m.add_u16le(64).add_u32le(4).add_u8(0x11).add_u8(0x12).add_u8(3).add_u8(0);
    for (const std::string& name : instruments)
        m.add(name).add_u8(0).add(name + ".xi").add_u8(0).add_zeros(826);
    for (const std::string& name : instruments)
        m.add(name + " wave").add_u8(0).add(name + ".wav").add_u8(0).add_zeros(41);
    ByteImage packed = mo3_literals(m);
    ByteImage f;
    f.add("MO3").add_u8(5).add_u32le(uint32_t(m.size())).add_u32le(uint32_t(packed.size()));
    return f.add(packed);
}

// Plain text without any module mark, so the examples include a file that is not a module.
ByteImage unknown_file() {
    return ByteImage().add("Track list for the party tape\n"
                           "1. Harbour Lights\n2. Late Night Lounge\n3. Neon Boulevard\n");
}

// Replaces a file of the same name. It does not create the directory: if that is missing, opening
// fails, the write does nothing and the result is false.
bool write(const std::string& dir, const std::string& name, const ByteImage& image) {
    // Binary mode keeps bytes that look like line ends, common in these images, from being
    // translated on systems that do so for text files.
    std::ofstream out(dir + "/" + name, std::ios::binary);
    out.write(reinterpret_cast<const char*>(image.data.data()),
              static_cast<std::streamsize>(image.size()));
    return static_cast<bool>(out);
}

} // namespace

// AHX ("THX") and HivelyTracker ("HVL"): positions of tracks per channel,
// tracks of 3-byte (AHX) or 1- and 5-byte (HVL) cells, instruments with
// empty play lists, then the song and instrument names, each ending in a
// zero byte.
ByteImage hively(bool hvl, const std::string& title, uint8_t channels, const Names& instruments) {
    constexpr uint8_t track_length = 16, positions = 6;
    ByteImage m;
    m.text(0, hvl ? "HVL" : "THX").u8(3, 0).u16be(6, positions);
    if (hvl) m.u8(8, static_cast<uint8_t>((channels - 4) << 2)).u8(14, 100);
    m.u8(10, track_length).u8(11, 1).u8(12, static_cast<uint8_t>(instruments.size()));
    m.reserve(hvl ? 16 : 14);
    for (uint8_t p = 0; p < positions; ++p)
        for (uint8_t c = 0; c < channels; ++c)
            m.add_u8(static_cast<uint8_t>(c == 0 ? p % 2 : 0)).add_u8(0);
    for (uint8_t track = 0; track < 2; ++track)
        for (uint8_t row = 0; row < track_length; ++row) {
            // A note on every fourth row of track 1, and speed 5 on its first.
            bool note = track == 1 && row % 4 == 0;
            uint8_t effect = track == 1 && row == 0 ? 0xF : 0, param = effect ? 5 : 0;
            if (!hvl)
                m.add_u8(note ? 25 << 2 : 0).add_u8(note ? 0x10 | effect : effect).add_u8(param);
            else if (!note && !effect)
                m.add_u8(0x3F);
            else
                m.add_u8(note ? 25 : 0)
                    .add_u8(note ? 1 : 0)
                    .add_u8(uint8_t(effect << 4))
                    .add_u8(param)
                    .add_u8(0);
        }
    for (size_t i = 0; i < instruments.size(); ++i) m.add_u8(64).add_zeros(21);
    m.u16be(4, static_cast<uint16_t>(m.size()));
    m.add(title).add_u8(0);
    for (const std::string& name : instruments) m.add(name).add_u8(0);
    return m;
}

// Reality AdLib Tracker 2.1: the flags (speed 6), the description, named FM
// instruments of 24 bytes, the order list, then numbered patterns of the
// lines that hold notes, each note saying which of its parts follow.
ByteImage reality_adlib_tracker() {
    ByteImage m;
    m.text(0, "RAD by REALiTY!!").add_u8(0x21).add_u8(6);
    m.add("Organ Grinder").add_u8(1).add("an example for Sondrix").add_u8(0);
    const Names instruments = {"Church Organ", "Pluck Bass", "FM Snare"};
    for (size_t i = 0; i < instruments.size(); ++i) {
        m.add_u8(static_cast<uint8_t>(i + 1)).add_u8(static_cast<uint8_t>(instruments[i].size()));
        m.add(instruments[i]).add_u8(0).add_u8(0x11).add_u8(0x40).add_zeros(21);
    }
    m.add_u8(0).add_u8(4).add_u8(0).add_u8(1).add_u8(0).add_u8(1);
    for (uint8_t pattern = 0; pattern < 2; ++pattern) {
        ByteImage lines;
        for (uint8_t line = 0; line < 64; line += 8) {
            lines.add_u8(static_cast<uint8_t>(line == 56 ? 0x80 | line : line));
            // A note with an instrument on channel 0, and on 1 in pattern 1.
            uint8_t last = pattern == 0 ? 0x80 : 0;
            lines.add_u8(static_cast<uint8_t>(0x60 | last))
                .add_u8(static_cast<uint8_t>(0x31 + pattern * 2))
                .add_u8(static_cast<uint8_t>(1 + pattern));
            if (pattern == 1) lines.add_u8(0xE1).add_u8(0x25).add_u8(3);
        }
        m.add_u8(pattern).add_u16le(static_cast<uint16_t>(lines.size())).add(lines);
    }
    return m.add_u8(0xFF).add_u8(0xFF);
}

// The AdLib trackers read for their names: AMUSIC (names of 23 bytes in
// records of 34, the mark at 1062, 64 rows of nine 3-byte cells a
// pattern), Digital-FM (names of 11 characters behind a length byte, in
// records of 12) and Surprise! Adlib Tracker 2 (version 9: 31 instruments
// of 15 bytes, 29 names of 16 characters behind a length byte).
ByteImage amusic() {
    ByteImage m;
    m.text(0, "Basement Jam").text(24, "Sondrix examples");
    const Names names = {"Fuzz Guitar", "Rubber Bass", "Tin Drum"};
    for (size_t i = 0; i < names.size(); ++i) m.text(48 + 34 * i, names[i]);
    m.u8(932, 2).u8(933, 0).u8(934, 0).u8(935, 0).text(1062, "<o\xEFQU\xEERoR").u8(1071, 0x10);
    return m.reserve(1072 + 64 * 9 * 3);
}

ByteImage digital_fm() {
    ByteImage m;
    m.text(0, "DFM\x1A").u8(4, 0).u8(5, 0x63);
    const std::string title = "Moonlight Waltz";
    m.u8(6, static_cast<uint8_t>(title.size())).text(7, title).u8(39, 6);
    const Names names = {"Harpsichord", "Cello", "Oboe", "Timpani"};
    for (size_t i = 0; i < names.size(); ++i)
        m.u8(40 + 12 * i, static_cast<uint8_t>(names[i].size())).text(41 + 12 * i, names[i]);
    constexpr size_t orders = 40 + 32 * 12 + 32 * 11;
    m.u8(orders, 0).u8(orders + 1, 0).u8(orders + 2, 128).u8(orders + 128, 1).u8(orders + 129, 0);
    return m.reserve(orders + 130 + 64 * 9);
}

ByteImage surprise_adlib_tracker() {
    constexpr size_t names_at = 5 + 31 * 15;
    ByteImage m;
    m.text(0, "SAdT").u8(4, 9);
    const Names names = {"\"Rainy Day\"", "by Sondrix", "square lead", "soft pad"};
    for (size_t i = 0; i < names.size(); ++i)
        m.u8(names_at + 17 * i, 16).add_field(names[i], 16, ' ');
    constexpr size_t info = names_at + 29 * 17 + 3 + 128;
    m.u16le(info, 1).u8(info + 2, 1).u8(info + 3, 0).u16le(info + 4, 125);
    return m.reserve(info + 6 + 512 + 64 * 9 + 2);
}

// EdLib D00 (version 4: the song name and the author in 32 bytes each)
// and XAD (the song name and the author in 36 bytes each, here the Hybrid
// player's 26 instruments with names of 7 bytes in records of 18).
ByteImage edlib_d00() {
    ByteImage m;
    m.text(0, "JCH\x26\x02\x66").u8(7, 4).u8(8, 70).u8(9, 1);
    m.text(11, "Neon Skyline").text(43, "Sondrix examples");
    return m.reserve(119);
}

ByteImage xad_hybrid() {
    ByteImage m;
    m.text(0, "XAD!").text(4, "Hybrid Heights").text(40, "Sondrix examples").u16le(76, 6);
    const Names names = {"chimes", "strings", "tomtom"};
    for (size_t i = 0; i < names.size(); ++i) m.text(80 + 18 * i, names[i]);
    return m.reserve(80 + 0x1D4 + 16);
}

// AdLib Tracker II: a module's header (version 11, 12 patterns) before its
// packed blocks, here left out; a tiny module's (version 11, 4 patterns,
// 64 rows, 12 channels).
ByteImage adlib_tracker_2() {
    ByteImage m;
    return m.text(0, "_A2module_").u8(14, 11).u8(15, 12).reserve(16 + 17 * 4);
}

ByteImage adlib_tracker_2_tiny() {
    ByteImage m;
    m.text(0, "_A2tiny_module_").u8(19, 11).u8(20, 4).u8(21, 50).u8(22, 6);
    return m.u16le(24, 64).u8(26, 12).reserve(23 + 111);
}

// DeFy Adlib Tracker (the song name and author in 20 bytes, 16 lines of
// description behind their lengths, instruments named behind their
// lengths), BoomTracker 4 (unpacked: 47 instruments of 32 bytes with the
// name at 12, the pattern count and second mark at 0x5E0, author, song
// name and orders), Master Tracker 2 (its counts in hex digits) and Bob's
// Adlib Music (its mark only).
ByteImage defy_adlib_tracker() {
    ByteImage m;
    m.text(0, "DeFy DTM ").u8(12, 0x10).text(13, "Night Drive").text(33, "Sondrix examples");
    m.u8(53, 1).u8(54, 1).u8(55, 15).text(56, "Sondrix example");
    for (size_t i = 1; i < 16; ++i) m.add_u8(0);
    m.add_pascal("soft piano").add_zeros(12).add_pascal("snare").add_zeros(12);
    return m.add_u8(0).add_u8(0x80).add_zeros(98).add_u16le(0);
}

ByteImage boomtracker() {
    ByteImage m;
    m.text(0, "<CUD-FM-File>\x1A\xDE\xE0").u8(16, 1).u16le(17, 0x669 + 64 * 9 * 3);
    const Names names = {"Lead", "Bass", "Hihat"};
    for (size_t i = 0; i < names.size(); ++i) m.text(32 + 12 + 32 * i, names[i]);
    m.u8(32 + 0x5E0, 1).text(32 + 0x5E1, "CUD-FM-File - SEND A POSTCARD -");
    m.text(32 + 0x600, "Sondrix examples").text(32 + 0x614, "Harbour Lights");
    m.u8(32 + 0x628, 0).u8(32 + 0x629, 0xFF);
    return m.reserve(32 + 0x669 + 64 * 9 * 3);
}

ByteImage master_tracker() {
    ByteImage m;
    m.text(0, "MTRACK NC 03 00 00 00 03 00 428F 00001000").fill(41, 9, ' ');
    m.text(50, "Desert Road");
    const Names names = {"organ", "flute", "tom"};
    for (size_t i = 0; i < names.size(); ++i) m.text(50 + 20 + 256 + 64 * i, names[i]);
    return m.reserve(50 + 20 + 256 + 64 * 3 + 64 * 4 * 4);
}

// HSC-Tracker: 128 instruments, the orders (two, then the end mark) and
// one pattern; no mark, no names.
ByteImage hsc_tracker() {
    ByteImage m;
    m.u8(1536, 0).u8(1537, 0).u8(1538, 0xFF);
    return m.reserve(1536 + 51 + 1152);
}

// The same packed: the unpacked size, then runs of a count and a byte.
ByteImage hsc_packed() {
    const ByteImage song = hsc_tracker();
    ByteImage m;
    m.add_u16le(static_cast<uint16_t>(song.size()));
    for (size_t at = 0; at < song.size();) {
        size_t run = 1;
        while (run < 255 && at + run < song.size() && song.data[at + run] == song.data[at]) ++run;
        m.add_u8(static_cast<uint8_t>(run)).add_u8(song.data[at]);
        at += run;
    }
    return m;
}

// Twin TrackPlayer (a module of two orders and three named instruments,
// coded whole), Ken Silverman's KSM (three notes on track 0) and an IMPlay
// song (one note and the stop byte, two named timbres).
ByteImage twin_trackplayer() {
    using namespace sondrix::adlib_images;
    return twin_team_coded(
        twin_team_module("Disco Fever", {"Reset OPL2", "TomDrum", "Synthe 6"}, {0, 0}));
}

ByteImage ken_silverman_music() {
    return sondrix::adlib_images::ksm({{960, 0, 29}, {1000, 0, 31}, {1040, 0, 33}});
}

ByteImage implay_song() {
    const std::vector<uint8_t> events = {0, 0x90, 60, 100, 240, 0x80, 60, 0, 0, 0xFC};
    return sondrix::adlib_images::ims("Seoul Nights", events, 240, {"piano1", "bdrum2m"});
}

ByteImage bobs_adlib_music() {
    ByteImage m;
    return m.text(0, "CBMF").add_zeros(16);
}

// Liquid Tracker 1.00: the header, the panning, volume and order tables,
// then behind the header's length the "LP" patterns (here empty, an end
// byte each) and the "LDSS" instrument records. The early "NO" form: the
// counted song name, the counts, 256 orders and 63 records of 46 bytes.
ByteImage liquid_tracker() {
    constexpr uint16_t header_size = 109 + 4 * 2 + 4 * 2;
    ByteImage m;
    m.text(0, "Liquid Module:").text(14, "Deep Water").text(44, "Sondrix").u8(64, 0x1A);
    m.text(65, "LiquidTracker 1.50").u16le(85, 0x0100).u16le(87, 6).u16le(89, 125);
    m.u16le(95, 4).u16le(101, 1).u16le(103, 3).u16le(105, 2).u16le(107, header_size);
    m.reserve(header_size);
    m.add("LP").add_zeros(2).add_field("intro", 30).add_u16le(64).add_u32le(1).add_u32le(0);
    m.add_u8(0xC0);
    for (std::string_view name : {"Bubble Synth", "Sonar Ping", "Whale Song"}) {
        size_t at = m.size();
        m.add("LDSS").add_u16le(0x0101).add_field(name, 30).reserve(at + 0x90);
        m.u16le(at + 105, 0x90);
    }
    return m;
}

ByteImage liquid_tracker_no() {
    ByteImage m;
    m.text(0, std::string("NO\0\0", 4)).u8(4, 11).text(5, "Early Water").u8(34, 1).u8(36, 4);
    m.fill(43, 256, 0xFF).u8(43, 0).u8(44, 0);
    const Names names = {"Drip", "Splash", "Ripple"};
    for (size_t i = 0; i < names.size(); ++i)
        m.u8(299 + 46 * i, static_cast<uint8_t>(names[i].size())).text(300 + 46 * i, names[i]);
    return m.reserve(299 + 63 * 46 + 64 * 4 * 4);
}

// Funktracker: the packed date, the file size, the form with its channel
// count, the order list, the break list, 64 instrument records of 32 bytes
// and empty patterns of 64 rows of 3-byte cells.
ByteImage funktracker() {
    ByteImage m;
    m.text(0, "Funk").u8(5, 15 << 1).u8(6, 0x21).text(12, "F208");
    m.fill(17, 256, 0xFF).u8(17, 0).u8(18, 0);
    const Names names = {"wah guitar", "clavinet", "funk bass", "cowbell"};
    for (size_t i = 0; i < names.size(); ++i) m.text(401 + 32 * i, names[i]);
    m.reserve(401 + 64 * 32 + 64 * 8 * 3);
    return m.u32le(8, static_cast<uint32_t>(m.size()));
}

// Real Tracker: objects of an id, a 32-byte name and a header of the
// length they say; the module, one pattern of 64 empty rows, then two
// instruments, each with a sample of 64 silent bytes.
ByteImage real_tracker() {
    auto object = [](ByteImage& m, std::string_view id, std::string_view name,
                     const ByteImage& header, size_t data) {
        m.add(id).add_u8(0x20).add_field(name, 32).add_u8(0x1A).add_u16le(0x0112);
        m.add_u16le(static_cast<uint16_t>(header.size())).add(header).add_zeros(data);
    };
    ByteImage module;
    module.add_field("Real Tracker 1.12", 20).add_field("Sondrix", 32).add_u16le(1);
    module.add_u8(4).add_u8(2).add_u16le(1).add_u16le(1).add_u8(6).add_u8(125).add_zeros(32);
    module.add_u32le(2).add_zeros(32);
    ByteImage m;
    object(m, "RTMM", "Real Sunrise", module, 0);
    m.add_u16le(0);
    ByteImage pattern;
    pattern.add_u16le(0).add_u8(4).add_u16le(64).add_u32le(64);
    object(m, "RTND", "dawn", pattern, 64);
    for (auto [instrument, sample] :
         {std::pair{"Morning Bell", "bell.wav"}, std::pair{"Bird Song", "birds.wav"}}) {
        ByteImage header;
        header.add_u8(1).add_zeros(200);
        object(m, "RTIN", instrument, header, 0);
        ByteImage sample_header;
        sample_header.add_u16le(0).add_u8(64).add_u8(64).add_u32le(64).add_zeros(20);
        object(m, "RTSM", sample, sample_header, 64);
    }
    return m;
}

// Megatracker: the header's counts and pointers (big-endian), the song
// record with its name and length, the sequence and 80-byte instrument
// records.
ByteImage megatracker() {
    constexpr uint32_t song = 64, sequence = 112, records = 128;
    ByteImage m;
    m.text(0, "MGT").u8(3, 0x11).text(4, "\xBDMCS").u16be(8, 8).u16be(10, 1).u16be(12, 2);
    m.u16be(14, 1).u16be(18, 3).u32be(26, song).u32be(30, sequence).u32be(34, records);
    m.text(song, "Falcon Flight").u32be(song + 32, sequence).u16be(song + 36, 2);
    const Names names = {"DSP Strings", "Jet Engine", "Radar Blip"};
    for (size_t i = 0; i < names.size(); ++i) m.text(records + 80 * i, names[i]);
    return m.reserve(records + 80 * names.size());
}

// Quadra Composer: an IFF FORM of type EMOD whose EMIC chunk holds the
// song name, the tempo, 34-byte instrument records, the pattern records
// and the order list.
ByteImage quadra_composer() {
    ByteImage emic;
    emic.add_u16be(1).add_field("Quadra Mood", 20).add_field("Sondrix", 20).add_u8(125);
    const Names names = {"Amiga Choir", "Copper Bass", "Paula Snare"};
    emic.add_u8(static_cast<uint8_t>(names.size()));
    for (size_t i = 0; i < names.size(); ++i)
        emic.add_u8(static_cast<uint8_t>(i + 1))
            .add_u8(64)
            .add_u16be(0)
            .add_field(names[i], 20)
            .add_zeros(10);
    emic.add_u8(0).add_u8(1).add_u8(0).add_u8(63).add_zeros(24).add_u8(1).add_u8(0);
    ByteImage m;
    m.add("FORM").add_u32be(0).add("EMOD").add_chunk("EMIC", emic, ByteOrder::big);
    return m.u32be(4, static_cast<uint32_t>(m.size() - 8));
}

// Archimedes Tracker: "MUSX" chunks with little-endian lengths: the channel
// count, the song name, the song length and a "SAMP" chunk per sample
// whose "SNAM" field names it.
ByteImage archimedes_tracker() {
    ByteImage m;
    m.add("MUSX").add_u32le(0).add("MVOX").add_u32le(4).add_u32le(4);
    m.add("MNAM").add_u32le(32).add_field("Acorn Dreams", 32).add("MLEN").add_u32le(4).add_u32le(1);
    for (std::string_view name : {"st-01:vibes", "st-01:marimba", "st-02:steel drum"}) {
        ByteImage samp;
        samp.add("SNAM").add_u32le(20).add_field(name, 20);
        m.add("SAMP").add_u32le(static_cast<uint32_t>(samp.size())).add(samp);
    }
    return m.u32le(4, static_cast<uint32_t>(m.size() - 8));
}

// Coconizer: the channel byte, the song name ending in a carriage return,
// AMOS Music Bank: "AmBk" of type 3, "Music   ", three section offsets,
// the instrument records with their names, one song with its name and a
// first playlist of two entries, and an empty pattern section.
ByteImage amos_music_bank() {
    const Names names = {"st-00:piano", "st-00:bass", "st-00:snare"};
    ByteImage sections;
    sections.add_u16be(static_cast<uint16_t>(names.size()));
    for (const std::string& name : names) sections.add_zeros(16).add_field(name, 16);
    const auto songs = static_cast<uint32_t>(sections.size());
    sections.add_u16be(1).add_u32be(6);
    for (int c = 0; c < 4; ++c) sections.add_u16be(28);
    sections.add_u16be(17).add_u16be(0).add_field("Amos Parade", 16);
    sections.add_u16be(0).add_u16be(0).add_u16be(0xFFFE);
    const auto patterns = static_cast<uint32_t>(sections.size());
    sections.add_u16be(0);
    ByteImage m;
    m.add("AmBk").add_u16be(3).add_u16be(0).add_u32be(0).add("Music   ");
    m.add_u32be(12).add_u32be(12 + songs).add_u32be(12 + patterns).add(sections);
    return m;
}

// Fuchs Tracker: the 10-byte song name, the sample tables, the order
// list, "SONG" with one pattern, then "INST" with one sample.
ByteImage fuchs_tracker() {
    ByteImage m;
    m.text(0, "FUCHSMARCH").u32be(10, 16).u16be(14, 16).u16be(46, 64).u16be(110, 2);
    m.text(192, "SONG").u32be(196, 1024).reserve(200 + 1024);
    return m.add("INST").add_zeros(16);
}

// Magnetic Fields Packer: the sample records, the pattern count twice,
// and one pattern whose four tracks share one block of indexes.
ByteImage magnetic_fields_packer() {
    ByteImage m;
    // A sample of two words: the Heatseeker packer, of the same table, needs more.
    m.u16be(0, 2).u8(3, 64).u16be(6, 1).u8(248, 1).u8(249, 0x7F).u16be(378, 1).u16be(380, 1);
    return m.reserve(382 + 8 + 1024);
}

// Images Music System: Protracker's header without a tag, 0x3C at 1083,
// and one pattern of 3-byte cells.
ByteImage images_music_system() {
    ByteImage m;
    m.text(0, "Images Theme");
    const Names names = {"Synth Brass", "Tom Roll", "Hand Clap"};
    for (size_t i = 0; i < names.size(); ++i)
        m.text(20 + 30 * i, names[i]).u16be(20 + 30 * i + 22, 8).u8(20 + 30 * i + 25, 64);
    m.u8(950, 1).u8(1083, 0x3C);
    return m.reserve(1084 + 768);
}

// the counts and offsets, then 32-byte instrument records.
ByteImage coconizer() {
    ByteImage m;
    const Names names = {"harp", "bongos", "bass"};
    m.u8(0, 0x84).text(1, "Coconut Grove\r").u8(21, static_cast<uint8_t>(names.size()));
    m.u8(22, 1).u8(23, 1).u32le(24, 128).u32le(28, 256);
    for (size_t i = 0; i < names.size(); ++i) {
        size_t at = 32 + 32 * i;
        m.u32le(at, 1280).u32le(at + 4, 64).u32le(at + 8, 0).text(at + 20, names[i] + "\r");
    }
    return m.reserve(1280 + 64);
}

int main(int argc, char** argv) {
    std::string dir = argc > 1 ? argv[1] : "examples";
    const Names drums = {"bassdrum", "snare", "hihat closed", "hihat open", "bass",
                         "lead",     "pad",   "strings",      "choir",      "fx sweep"};
    const Names six = {"clean guitar", "organ", "slap bass", "bongo", "shaker", "brass stab"};
    struct {
        const char* name;
        ByteImage image;
    } files[] = {
        {"protracker.mod", amiga_module("four on the floor", "M.K.", 16, 4, drums)},
        {"startrekker.mod", amiga_module("star trek", "FLT4", 8, 4, drums)},
        {"octalyser.mod", amiga_module("atari octet", "CD81", 4, 8, drums)},
        {"northern.dbm", digibooster_pro()},
        {"lowtide.digi", digi_booster()},
        {"effects.sfx", soundfx()},
        {"early.med", med2()},
        {"mnemotron.st26", soundtracker_26(drums)},
        {"anthem.pt36", protracker_36(amiga_module("iff anthem", "PATT", 4, 4, drums))},
        // Digital Tracker's patterns begin four bytes after its tag.
        {"falcon.mod", amiga_module("falcon octet", "FA08", 4, 8, drums).reserve(1088 + 2048 * 2)},
        {"taketracker.mod", amiga_module("six voices", "6CHN", 24, 6, six)},
        {"soundtracker.mod", soundtracker()},
        {"island.stm", scream_tracker_2()},
        {"first.sts", scream_tracker_1()},
        {"lounge.s3m", scream_tracker_3()},
        {"arcade.stx", stmik()},
        {"sunday.669", composer_669("if",
                                    {"Sunday Drive", "    a lazy tune for a sunny day",
                                     "    by Tom Ashby, summer 1994"},
                                    {"PIANO.SAM", "BASS.SAM", "DRUMS.SAM", "VIBES.SAM"})},
        {"extended.669", composer_669("JN",
                                      {"Northern Lights", "    eight channels of aurora",
                                       "    extended 669 by Ilse Berg"},
                                      {"SYNTH.SAM", "BELLS.SAM", "SNARE.SAM"})},
        {"harbour.xm", fasttracker_2()},
        {"rainy.mtm", multitracker()},
        {"carnival.sb2", sbstudio()},
        {"caravan.mdl", digitrakker()},
        {"boulevard.med", med()},
        {"seaside.xt", extreme_tracker()},
        {"velvet.ams", velvet_studio()},
        {"midnight.it", impulse_tracker()},
        {"funk.far", farandole()},
        {"evening.gdm", general_digital_music()},
        {"pinball.amf", dsmi_amf()},
        {"cathedral.imf", imago_orpheus()},
        {"pinball.psm", epic_psm()},
        {"crusade.amf", asylum_amf()},
        {"silver.psm", epic_psm16()},
        {"sunrise.dsm", dsik_dsm()},
        {"highway.ult", ultra_tracker()},
        {"mirror.plm", disorder_tracker()},
        {"amiga.okt", oktalyzer()},
        {"polygon.ptm", poly_tracker()},
        {"twilight.dmf", xtracker()},
        {"city.uni", mikmod()},
        {"chip.ahx", hively(false, "square dance", 4, {"square lead", "noise hat", "saw bass"})},
        {"chip.hvl", hively(true, "seven voices", 7, {"pulse lead", "white noise", "triangle"})},
        {"deep.liq", liquid_tracker()},
        {"early.liq", liquid_tracker_no()},
        {"groove.fnk", funktracker()},
        {"sunrise.rtm", real_tracker()},
        {"falcon.mgt", megatracker()},
        {"mood.emod", quadra_composer()},
        {"acorn.arch", archimedes_tracker()},
        {"grove.coco", coconizer()},
        {"parade.abk", amos_music_bank()},
        {"theme.ims", images_music_system()},
        {"march.fuchs", fuchs_tracker()},
        {"field.mfp", magnetic_fields_packer()},
        {"organ.rad", reality_adlib_tracker()},
        {"basement.amd", amusic()},
        {"waltz.dfm", digital_fm()},
        {"drizzle.sa2", surprise_adlib_tracker()},
        {"falcon.dtm", digital_tracker()},
        {"archimedes.dsym", digital_symphony()},
        {"rain.mt2", madtracker_2()},
        {"organ.c67", cdfm()},
        {"chip.stp", soundtracker_pro_2()},
        {"falcon.gtk", graoumf_tracker()},
        {"adlib.fmt", fm_tracker()},
        {"orchestra.symmod", symphonie()},
        {"skyline.d00", edlib_d00()},
        {"heights.xad", xad_hybrid()},
        {"mario.a2m", adlib_tracker_2()},
        {"julia.a2t", adlib_tracker_2_tiny()},
        {"drive.dtm", defy_adlib_tracker()},
        {"harbour.cff", boomtracker()},
        {"desert.mtr", master_tracker()},
        {"arab.bam", bobs_adlib_music()},
        {"smoke.hsc", hsc_tracker()},
        {"smoke.hsp", hsc_packed()},
        {"fever.dmo", twin_trackplayer()},
        {"begin.ksm", ken_silverman_music()},
        {"seoul.ims", implay_song()},
        {"stream.mp3", mpeg()},
        {"silence.wav", wave()},
        {"jungle.j2b", j2b()},
        {"pocket.mo3", mo3()},
        {"packed.mod", powerpacker()},
        {"playlist.txt", unknown_file()},
    };
    bool ok = true;
    for (auto& f : files) ok = write(dir, f.name, f.image) && ok;
    // The ripped and packed Protracker forms, each as small as its test allows.
    for (auto& [name, image] : sondrix::packer_images::all_forms())
        ok = write(dir, name, image) && ok;
    if (!ok) std::fprintf(stderr, "make_examples: cannot write into %s\n", dir.c_str());
    return ok ? 0 : 1;
}
