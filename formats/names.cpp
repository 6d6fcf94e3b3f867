#include "formats/names.h"

#include <algorithm>
#include <charconv>
#include <cstring>
#include <iterator>
#include <string>
#include <string_view>
#include <utility>

#include "formats/byte_source.h"
#include "formats/cell_text.h"
#include "formats/module_info.h"
#include "formats/reader.h"

namespace sondrix {

namespace {

// How the zero bytes inside a name read: as its end, or (two lists side by
// side) among its first width - 2 bytes as blanks, so that every character
// of the field shows.
enum class Zeros { end_the_name, read_as_blanks };

// Reads the names of a plan and writes each, numbered, into its cell; keeps
// them in the record's listing too when the record keeps one. A name is
// read through a buffer kept here, so that names take no allocation of
// their own unless they are kept.
class NameWriter {
  public:
    NameWriter(Reader& file, ModuleInfo& info)
        : file_(file), info_(info), keep_(info.name_keeping != NameKeeping::rows_only),
          rows_(info.name_keeping != NameKeeping::listing_only) {}

    NameListing& listing() { return info_.names; }
    bool keeps_listing() const { return keep_; }
    // The left or right cell of a row, or none past the last row.
    char* left(size_t row) {
        return rows_ && row < name_list_rows ? info_.write_row(row).left : nullptr;
    }
    char* right(size_t row) {
        return rows_ && row < name_list_rows ? info_.write_row(row).right : nullptr;
    }

    // The name at place written as number into cell (if any); added to
    // list when the listing is kept.
    void put(const std::optional<NamePlace>& place, Zeros zeros, int number, char* cell,
             std::vector<ListedName>* list) {
        if (!keep_ && cell == nullptr) return;
        std::string_view text = read(place, zeros);
        if (cell != nullptr) write_numbered(cell, number, text);
        if (keep_) list->push_back(ListedName{number, std::string(text)});
    }
    // The same for an instrument of two lists, which may own samples.
    void put_instrument(const std::optional<NamePlace>& place, Zeros zeros, int number,
                        char* cell) {
        if (!keep_ && cell == nullptr) return;
        std::string_view text = read(place, zeros);
        if (cell != nullptr) write_numbered(cell, number, text);
        if (keep_)
            listing().instruments.push_back(ListedInstrument{{number, std::string(text)}, {}});
    }
    // The samples list of the instrument put last, when the listing is kept.
    std::vector<ListedName>* last_instrument_samples() {
        return keep_ ? &listing().instruments.back().samples : nullptr;
    }

  private:
    // One name as shown: the bytes the file had for it, up to the first
    // zero.
    std::string_view read(const std::optional<NamePlace>& place, Zeros zeros) {
        if (!place) return {buffer_, 0}; // a view of no bytes, but of memory
        char* bytes = buffer_;
        if (place->width > sizeof buffer_) {
            long_name_.resize(place->width);
            bytes = long_name_.data();
        }
        size_t got = file_.read_at(place->offset, bytes, place->width);
        if (zeros == Zeros::read_as_blanks) {
            size_t keep = place->width >= 2 ? place->width - 2u : 0u;
            std::replace(bytes, bytes + std::min(keep, got), '\0', ' ');
        }
        return {bytes, strnlen(bytes, got)};
    }

    // "%3i  %s", cut to the 40 characters of a cell, without snprintf,
    // which was a tenth of a collection's run.
    static void write_numbered(char* cell, int number, std::string_view text) {
        char digits[12];
        char* end = std::to_chars(std::begin(digits), std::end(digits), number).ptr;
        constexpr size_t number_width = 3;
        CellText(cell, cell_width).right_aligned({digits, size_t(end - digits)}, number_width)
            << "  " << text;
    }

    Reader& file_;
    ModuleInfo& info_;
    bool keep_;
    bool rows_;
    char buffer_[256];
    std::string long_name_;
};

// count names, the place of each given by place_of(i). The left column
// takes the larger half, so it is never shorter.
template <typename PlaceOf>
void lay_out_one_list(NameWriter& names, size_t count, const PlaceOf& place_of, ModuleInfo& info) {
    NameListing& listing = names.listing();
    listing.form = ListForm::one_list;
    if (names.keeps_listing()) listing.samples.reserve(count);
    size_t left = count - count / 2;
    for (size_t i = 0; i < count; ++i) {
        char* cell = i < left ? names.left(i) : names.right(i - left);
        names.put(place_of(i), Zeros::end_the_name, static_cast<int>(i + 1), cell,
                  &listing.samples);
    }
    info.name_row_count = static_cast<int16_t>(std::min<size_t>(left, name_list_rows));
}

void lay_out_side_by_side(NameWriter& names, const SideBySide& lists, ModuleInfo& info) {
    NameListing& listing = names.listing();
    listing.form = ListForm::two_lists;
    size_t rows =
        std::min<size_t>(std::max(lists.instruments.size(), lists.samples.size()), name_list_rows);
    for (size_t i = 0; i < lists.instruments.size(); ++i)
        names.put_instrument(lists.instruments[i], Zeros::read_as_blanks, static_cast<int>(i + 1),
                             i < rows ? names.left(i) : nullptr);
    for (size_t i = 0; i < lists.samples.size(); ++i)
        names.put(lists.samples[i], Zeros::read_as_blanks, static_cast<int>(i + 1),
                  i < rows ? names.right(i) : nullptr, &listing.samples);
    info.name_row_count = static_cast<int16_t>(rows);
}

// An instrument's row, its samples beside it and in the rows below.
void lay_out_grouped(NameWriter& names, const GroupedNames& grouped, ModuleInfo& info) {
    names.listing().form = ListForm::two_lists;
    info.names_grouped = true;
    size_t row = 0;
    for (size_t i = 0; i < grouped.instruments().size(); ++i) {
        const GroupedInstrument& instrument = grouped.instruments()[i];
        names.put_instrument(instrument.name, Zeros::end_the_name, static_cast<int>(i + 1),
                             names.left(row));
        for (size_t k = 0; k < instrument.samples.size(); ++k)
            names.put(instrument.samples[k], Zeros::end_the_name, static_cast<int>(k + 1),
                      names.right(row + k), names.last_instrument_samples());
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
    NameWriter names(file, info);
    if (const auto* table = std::get_if<NameTable>(&plan)) {
        // In 64 bits: a table far out must not wrap round into the header.
        auto place_of = [table](size_t i) {
            return std::optional<NamePlace>(
                NamePlace{table->first + uint64_t(i) * table->stride, table->width});
        };
        lay_out_one_list(names, table->count, place_of, info);
    } else if (const auto* list = std::get_if<NameList>(&plan)) {
        lay_out_one_list(
            names, list->size(), [list](size_t i) -> const auto& { return (*list)[i]; }, info);
    } else if (const auto* lists = std::get_if<SideBySide>(&plan)) {
        lay_out_side_by_side(names, *lists, info);
    } else if (const auto* grouped = std::get_if<GroupedNames>(&plan)) {
        lay_out_grouped(names, *grouped, info);
    } else if (const auto* unpacked = std::get_if<UnpackedNames>(&plan)) {
        MemorySource bytes(unpacked->bytes);
        Reader from_bytes(bytes);
        NameWriter names_in_bytes(from_bytes, info);
        const NameList& places = unpacked->names;
        lay_out_one_list(
            names_in_bytes, places.size(), [&places](size_t i) -> const auto& { return places[i]; },
            info);
    }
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
