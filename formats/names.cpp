#include "formats/names.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <string_view>

#include "formats/module_info.h"
#include "formats/reader.h"

namespace sondrix {

namespace {

// One name as read: the bytes that the file had for it. What is shown is
// the part before the first zero byte.
using Name = std::string;

Name read_name(Reader& file, uint64_t offset, size_t width) {
    std::string bytes(width, '\0');
    bytes.resize(file.read_at(offset, bytes.data(), width));
    return bytes;
}

std::string_view shown(const Name& name) {
    return std::string_view(name.data(), strnlen(name.data(), name.size()));
}

// "%3i  %s", cut to the 40 characters of a cell.
void write_numbered(char* cell, int number, std::string_view name) {
    char text[cell_width + 8];
    int n = std::snprintf(text, sizeof text, "%3i  ", number);
    size_t room = sizeof text - 1 - static_cast<size_t>(n);
    size_t take = std::min(room, name.size());
    std::memcpy(text + n, name.data(), take);
    text[static_cast<size_t>(n) + take] = '\0';
    set_cell(cell, cell_width, text);
}

void read_song_name(Reader& file, ModuleInfo& info) {
    const FormatDescriptor& d = info.current_descriptor;
    size_t length = std::min<size_t>(d.song_name_length & 0xFFFF, sizeof info.song_name - 1);
    if (length == 0) return;
    file.read_at(d.song_name_offset, info.song_name, length);
}

void set_song_length_text(ModuleInfo& info) {
    std::snprintf(info.song_length_text, sizeof info.song_length_text, "%i Patterns",
                  info.current_descriptor.song_length);
}

} // namespace

void read_single_list(Reader& file, ModuleInfo& info) {
    const FormatDescriptor& d = info.current_descriptor;
    std::vector<Name> names(d.name_count);
    for (size_t i = 0; i < names.size(); ++i) {
        if (d.name_width != 0 && d.first_name_offset != 0) {
            // In 64 bits: a table far out must not wrap round into the header.
            uint64_t offset = uint64_t(d.first_name_offset) + uint64_t(i) * d.name_stride;
            names[i] = read_name(file, offset, d.name_width);
        } else if (d.name_width != 0) {
            uint32_t offset = table_entry(info.name_offsets, i);
            if (offset != 0) names[i] = read_name(file, offset, d.name_width);
        } else {
            uint32_t offset = table_entry(info.name_offsets, i);
            if (offset != 0) names[i] = read_name(file, offset, table_entry(info.name_lengths, i));
        }
    }
    info.name_offsets.clear();
    info.name_lengths.clear();
    read_song_name(file, info);

    // The left column takes the larger half, so it is never shorter.
    size_t right = names.size() / 2;
    size_t left = names.size() - right;
    for (size_t i = 0; i < names.size(); ++i) {
        NameRow& row = info.name_list[i < left ? i : i - left];
        write_numbered(i < left ? row.left : row.right, static_cast<int>(i + 1), shown(names[i]));
    }
    info.name_row_count = static_cast<int16_t>(left);
    set_song_length_text(info);
}

void read_two_lists(Reader& file, ModuleInfo& info) {
    const FormatDescriptor& d = info.current_descriptor;
    std::vector<Name> instruments(d.name_count);
    std::vector<Name> samples(d.sample_count);
    uint32_t claimed_samples = 0;
    for (size_t i = 0; i < instruments.size(); ++i) {
        claimed_samples += table_entry(info.samples_per_instrument, i);
        uint32_t offset = table_entry(info.name_offsets, i);
        if (d.name_width != 0) {
            // Offset 0: an instrument the file does not list; it has no name.
            if (offset < info.file_size && offset > 0)
                instruments[i] = read_name(file, offset, d.name_width);
        } else {
            instruments[i] = read_name(file, offset, table_entry(info.instrument_name_lengths, i));
        }
    }
    for (size_t j = 0; j < samples.size(); ++j) {
        uint32_t offset = table_entry(info.sample_name_offsets, j);
        if (d.name_width != 0) {
            if (offset < info.file_size && offset > 0)
                samples[j] = read_name(file, offset, d.name_width);
        } else {
            samples[j] = read_name(file, offset, table_entry(info.name_lengths, j));
        }
    }
    info.name_lengths.clear();
    info.instrument_name_lengths.clear();
    info.name_offsets.clear();
    info.sample_name_offsets.clear();
    read_song_name(file, info);

    if (d.first_name_offset == separate_lists) {
        // Show every character of the name field: zeros among its first
        // name_width - 2 bytes read as blanks.
        auto widen = [&](std::vector<Name>& names) {
            size_t keep = d.name_width >= 2 ? d.name_width - 2u : 0u;
            for (Name& name : names)
                std::replace(name.begin(), name.begin() + std::min(keep, name.size()), '\0', ' ');
        };
        widen(instruments);
        widen(samples);
        for (size_t i = 0; i < instruments.size(); ++i)
            write_numbered(info.name_list[i].left, static_cast<int>(i + 1), shown(instruments[i]));
        for (size_t j = 0; j < samples.size(); ++j)
            write_numbered(info.name_list[j].right, static_cast<int>(j + 1), shown(samples[j]));
        info.name_row_count = static_cast<int16_t>(std::max(instruments.size(), samples.size()));
    } else {
        // A file that claims more samples than it lists still shows one
        // line per claimed sample.
        while (samples.size() < claimed_samples) samples.emplace_back("Corrupted file");
        size_t row = 0;
        size_t sample = 0;
        for (size_t i = 0; i < instruments.size() && row < name_list_rows; ++i) {
            write_numbered(info.name_list[row].left, static_cast<int>(i + 1),
                           shown(instruments[i]));
            size_t s = table_entry(info.samples_per_instrument, i);
            for (size_t k = 0; k < s; ++k, ++sample) {
                if (row + k < name_list_rows && sample < samples.size())
                    write_numbered(info.name_list[row + k].right, static_cast<int>(k + 1),
                                   shown(samples[sample]));
            }
            row += s == 0 ? 1 : s;
        }
        info.name_row_count = static_cast<int16_t>(std::min<size_t>(row, name_list_rows));
    }
    info.samples_per_instrument.clear();
    set_song_length_text(info);
}

size_t read_big_endian(void* dst, size_t item_size, size_t count, Reader& stream) {
    auto* out = static_cast<uint8_t*>(dst);
    uint8_t item[8];
    if (item_size == 0 || item_size > sizeof item) return 0;
    for (size_t i = 0; i < count; ++i) {
        if (!stream.read_exact(item, item_size)) return i;
        for (size_t b = 0; b < item_size; ++b) out[i * item_size + b] = item[item_size - 1 - b];
    }
    return count;
}

void alloc_offset_table(std::vector<uint32_t>& table, uint32_t count) {
    table.assign(std::min<uint32_t>(count & 0xFFFF, max_table_bytes / 4), 0);
}

void alloc_byte_table(std::vector<uint8_t>& table, uint32_t count) {
    table.assign(std::min<uint32_t>(count & 0xFFFF, max_table_bytes), 0);
}

void report_unsupported_version(ModuleInfo& info) {
    info.current_descriptor.name_count = 0;
    set_cell(info.name_list[0].left, cell_width, "Unsupported module version");
}

} // namespace sondrix
