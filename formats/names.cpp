#include "formats/names.h"

#include <algorithm>
#include <charconv>
#include <cstring>
#include <iterator>
#include <string>
#include <string_view>
#include <utility>

#include "formats/module_info.h"
#include "formats/reader.h"

namespace sondrix {

namespace {

// How the zero bytes inside a name read: as its end, or (two lists side by
// side) among its first width - 2 bytes as blanks, so that every character
// of the field shows.
enum class Zeros { end_the_name, read_as_blanks };

// One name as shown: the bytes the file had for it, up to the first zero.
// Read through a buffer on the stack, so that the many short and empty names
// take no allocation.
std::string read_name(Reader& file, const std::optional<NamePlace>& place, Zeros zeros) {
    if (!place) return {};
    constexpr size_t stack_width = 256;
    char stack[stack_width];
    std::string heap;
    char* bytes = stack;
    if (place->width > stack_width) {
        heap.resize(place->width);
        bytes = heap.data();
    }
    size_t got = file.read_at(place->offset, bytes, place->width);
    if (zeros == Zeros::read_as_blanks) {
        size_t keep = place->width >= 2 ? place->width - 2u : 0u;
        std::replace(bytes, bytes + std::min(keep, got), '\0', ' ');
    }
    return std::string(bytes, strnlen(bytes, got));
}

// The names of places, numbered from 1, added to list.
void read_numbered(Reader& file, const NameList& places, Zeros zeros,
                   std::vector<ListedName>& list) {
    list.reserve(list.size() + places.size());
    for (size_t i = 0; i < places.size(); ++i)
        list.push_back(ListedName{static_cast<int>(i + 1), read_name(file, places[i], zeros)});
}

// "%3i  %s", cut to the 40 characters of a cell; by hand, as snprintf was a
// tenth of a collection's run.
void write_numbered(char* cell, const ListedName& name) {
    char digits[12];
    auto [end, error] = std::to_chars(std::begin(digits), std::end(digits), name.number);
    size_t width = error == std::errc{} ? static_cast<size_t>(end - digits) : 0;
    size_t n = 0;
    for (size_t pad = width; pad < 3; ++pad) cell[n++] = ' ';
    std::memcpy(cell + n, digits, width);
    n += width;
    cell[n++] = ' ';
    cell[n++] = ' ';
    size_t take = std::min(cell_width - 1 - n, name.text.size());
    std::memcpy(cell + n, name.text.data(), take);
    std::memset(cell + n + take, 0, cell_width - n - take);
}

NameList table_places(const NameTable& table) {
    NameList places(table.count);
    // In 64 bits: a table far out must not wrap round into the header.
    for (size_t i = 0; i < places.size(); ++i)
        places[i] = NamePlace{table.first + uint64_t(i) * table.stride, table.width};
    return places;
}

// The left column takes the larger half, so it is never shorter.
void lay_out_one_list(Reader& file, const NameList& places, ModuleInfo& info) {
    NameListing& listing = info.names;
    listing.form = ListForm::one_list;
    read_numbered(file, places, Zeros::end_the_name, listing.samples);
    size_t count = listing.samples.size();
    size_t left = count - count / 2;
    for (size_t i = 0; i < count; ++i) {
        NameRow& row = info.write_row(i < left ? i : i - left);
        write_numbered(i < left ? row.left : row.right, listing.samples[i]);
    }
    info.name_row_count = static_cast<int16_t>(left);
}

void lay_out_side_by_side(Reader& file, const SideBySide& lists, ModuleInfo& info) {
    NameListing& listing = info.names;
    listing.form = ListForm::two_lists;
    listing.instruments.reserve(lists.instruments.size());
    for (size_t i = 0; i < lists.instruments.size(); ++i) {
        std::string name = read_name(file, lists.instruments[i], Zeros::read_as_blanks);
        listing.instruments.push_back(
            ListedInstrument{ListedName{static_cast<int>(i + 1), std::move(name)}, {}});
    }
    read_numbered(file, lists.samples, Zeros::read_as_blanks, listing.samples);
    size_t rows = std::min<size_t>(std::max(listing.instruments.size(), listing.samples.size()),
                                   name_list_rows);
    for (size_t i = 0; i < rows; ++i) {
        if (i < listing.instruments.size())
            write_numbered(info.write_row(i).left, listing.instruments[i].name);
        if (i < listing.samples.size()) write_numbered(info.write_row(i).right, listing.samples[i]);
    }
    info.name_row_count = static_cast<int16_t>(rows);
}

// An instrument's row, its samples beside it and in the rows below.
void lay_out_grouped(Reader& file, const GroupedNames& grouped, ModuleInfo& info) {
    NameListing& listing = info.names;
    listing.form = ListForm::two_lists;
    for (size_t i = 0; i < grouped.instruments().size(); ++i) {
        const GroupedInstrument& instrument = grouped.instruments()[i];
        ListedInstrument listed_instrument{
            ListedName{static_cast<int>(i + 1),
                       read_name(file, instrument.name, Zeros::end_the_name)},
            {}};
        read_numbered(file, instrument.samples, Zeros::end_the_name, listed_instrument.samples);
        listing.instruments.push_back(std::move(listed_instrument));
    }
    size_t row = 0;
    for (const ListedInstrument& instrument : listing.instruments) {
        if (row >= name_list_rows) break;
        write_numbered(info.write_row(row).left, instrument.name);
        for (size_t k = 0; k < instrument.samples.size() && row + k < name_list_rows; ++k)
            write_numbered(info.write_row(row + k).right, instrument.samples[k]);
        row += std::max<size_t>(instrument.samples.size(), 1);
    }
    info.name_row_count = static_cast<int16_t>(std::min<size_t>(row, name_list_rows));
}

void read_song_name(Reader& file, ModuleInfo& info) {
    const FormatDescriptor& d = info.current_descriptor;
    size_t length = std::min<size_t>(d.song_name_length & 0xFFFF, sizeof info.song_name - 1);
    if (length == 0) return;
    file.read_at(d.song_name_offset, info.song_name, length);
}

void set_song_length_text(ModuleInfo& info) {
    // "%i Patterns", without a printf call for every file.
    char* text = info.song_length_text;
    char* end = text + sizeof info.song_length_text;
    auto [digits_end, error] = std::to_chars(text, end, info.current_descriptor.song_length);
    constexpr std::string_view patterns = " Patterns";
    if (error != std::errc{} || static_cast<size_t>(end - digits_end) <= patterns.size()) {
        text[0] = '\0';
        return;
    }
    std::memcpy(digits_end, patterns.data(), patterns.size());
    digits_end[patterns.size()] = '\0';
}

} // namespace

void lay_out_names(Reader& file, const NamePlan& plan, ModuleInfo& info) {
    if (std::holds_alternative<OwnRows>(plan)) return;
    info.names.clear(); // keeps its room for the next file's names
    if (const auto* table = std::get_if<NameTable>(&plan))
        lay_out_one_list(file, table_places(*table), info);
    else if (const auto* list = std::get_if<NameList>(&plan))
        lay_out_one_list(file, *list, info);
    else if (const auto* lists = std::get_if<SideBySide>(&plan))
        lay_out_side_by_side(file, *lists, info);
    else if (const auto* grouped = std::get_if<GroupedNames>(&plan))
        lay_out_grouped(file, *grouped, info);
    read_song_name(file, info);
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

void report_unsupported_version(ModuleInfo& info) {
    set_cell(info.write_row(0).left, cell_width, "Unsupported module version");
}

} // namespace sondrix
