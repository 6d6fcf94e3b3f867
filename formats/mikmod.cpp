// MikMod ("UN01", "UN02", "UN05"): names are stored with a 2-byte length in
// front, so the handler walks from name to name. Versions 1 and 2 have one
// plain list; version 5 has instruments that own samples and goes to the
// two-list reader's grouped layout.
#include "formats/grouped_lists.h"
#include "formats/handlers.h"
#include "formats/message.h"
#include "formats/module_info.h"
#include "formats/names.h"
#include "formats/pascal_strings.h"
#include "formats/reader.h"

namespace sondrix {

namespace {

// Header from offset 3: version character, channel count, then five
// 2-byte values.
constexpr uint64_t header_at = 3;
constexpr size_t header_size = 12;
constexpr size_t version_at = 0;
constexpr size_t channel_count_at = 1;
constexpr size_t song_length_at = 2;
constexpr size_t entry_count_at = 8;       // versions 1 and 2
constexpr size_t instrument_count_at = 10; // version 5

// Where the song name's characters begin; its 2-byte length stands before.
constexpr uint32_t song_name_at_v5 = 308;

constexpr uint64_t entry_head_size = 18;       // versions 1 and 2, before the name
constexpr uint64_t instrument_head_size = 208; // after the sample count byte
constexpr uint64_t sample_head_size = 19;

uint8_t low_byte(uint16_t v) {
    return static_cast<uint8_t>(v & 0xFF);
}

// Versions 1 and 2: the named entries, each behind an 18-byte head.
void read_entries(Reader& stream, ModuleInfo& info) {
    uint8_t count = info.current_descriptor.name_count;
    alloc_byte_table(info.name_lengths, count);
    alloc_offset_table(info.name_offsets, count);
    for (size_t i = 0; i < count; ++i) {
        stream.skip(entry_head_size);
        PascalString name = next_pascal_string(stream, LengthPrefix::word_le);
        set_entry(info.name_lengths, i, table_length(name.length));
        set_entry(info.name_offsets, i, table_offset(name.offset));
    }
}

void read_instruments(Reader& stream, ModuleInfo& info) {
    FormatDescriptor& d = info.current_descriptor;
    d.reader_selector = two_list_reader;
    GroupedLists lists(info, d.name_count, true);
    for (size_t i = 0; i < d.name_count; ++i) {
        uint8_t samples = 0;
        stream.u8(samples);
        stream.skip(instrument_head_size);
        PascalString name = next_pascal_string(stream, LengthPrefix::word_le);
        lists.instrument(i, table_offset(name.offset), table_length(name.length));
        for (uint8_t s = 0; s < samples; ++s) {
            stream.skip(sample_head_size);
            PascalString sample = next_pascal_string(stream, LengthPrefix::word_le);
            lists.sample(i, table_offset(sample.offset), table_length(sample.length));
        }
    }
}

} // namespace

void read_mikmod(Reader& stream, ModuleInfo& info, MessageLocator& locator) {
    FormatDescriptor& d = info.current_descriptor;
    uint8_t header[header_size] = {};
    stream.read_at(header_at, header, sizeof header);
    const bool version_5 = header[version_at] == '5';
    const bool has_comment = header[version_at] != '1';
    d.channel_count = header[channel_count_at];
    d.song_length = static_cast<int16_t>(get_u16le(header + song_length_at));
    if (version_5) {
        d.name_count = low_byte(get_u16le(header + instrument_count_at));
        d.song_name_offset = song_name_at_v5;
    } else {
        d.name_count = low_byte(get_u16le(header + entry_count_at));
    }

    // The song name, then one more string that is not shown.
    stream.seek(d.song_name_offset - 2);
    d.song_name_length = next_pascal_string(stream, LengthPrefix::word_le).length;
    skip_pascal_strings(stream, LengthPrefix::word_le, 1);

    if (has_comment) {
        PascalString comment = next_pascal_string(stream, LengthPrefix::word_le);
        if (comment.length > 0) {
            locator.length = comment.length;
            locator.offset = table_offset(comment.offset);
        }
    }

    if (version_5)
        read_instruments(stream, info);
    else
        read_entries(stream, info);
}

} // namespace sondrix
