// The --list form: one line per file with the path, the kind, channels,
// song length, size and song name (and the MD5 with --hash), the same data
// as the JSON, or the columns --fields names. For a terminal the columns
// are aligned; rows are held back in blocks so that a block's columns line
// up, and no block's columns are narrower than the block's before.
// Otherwise the fields are separated by tabs, with no header, for cut, awk
// and spreadsheets.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace sondrix {

struct CatalogueEntry;

// The columns --fields can choose, by the names of the JSON's fields:
// "path", "type", "tracker", "duration_seconds" (or "duration")...
struct ListColumn;
// The column of a name, or none.
const ListColumn* list_column(std::string_view name);
// Every name, comma-separated, for the usage error.
std::string list_column_names();

// How the list is made: the columns (none: path, kind, channels, song
// length, size, song name, and the MD5 with --hash), with -r each archive
// member named with the archive's path, and how the aligned columns are
// measured: in cells of the screen, or in characters where each shows as
// one '?' (a terminal outside UTF-8).
struct ListChoice {
    enum class Width { cells, characters };
    bool aligned = false;
    bool with_hash = false;
    std::vector<const ListColumn*> columns = {};
    bool folders = false;
    Width width = Width::cells;
};

class ListTable {
  public:
    static constexpr size_t block_rows = 256;

    explicit ListTable(const ListChoice& choice);

    // The text ready to be written, possibly none while a block fills.
    std::string add(const CatalogueEntry& entry);
    // The same for a row made by append_list_row.
    std::string add_row(std::string_view fields);
    // What is still held back.
    std::string finish();

  private:
    using Row = std::vector<std::string>;
    std::string aligned_block();
    size_t width_of(std::string_view text) const;

    ListChoice choice_;
    bool header_written_ = false;
    std::vector<Row> held_;
    std::vector<size_t> widths_;
};

// The row of an entry, its fields separated by tabs, as the workers make
// it: the table then lines the rows up on the main thread.
void append_list_row(std::string& out, const CatalogueEntry& entry, const ListChoice& choice);

// The cells text takes on a terminal: two for a wide (East Asian) or
// emoji character, none for a combining mark or a zero-width character, one
// for the others.
size_t display_cells(std::string_view utf8);

// Text made safe for a line of the list: UTF-8 kept, bytes that are not
// UTF-8 as U+FFFD, and every control character (tabs and line ends among
// them) as '?'.
std::string printable_text(std::string_view text);

} // namespace sondrix
