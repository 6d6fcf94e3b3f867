// The --list form: one line per file with the path, the kind, channels,
// song length, size and song name (and the MD5 with --hash), the same data
// as the JSON. For a terminal the columns are aligned; rows are held back
// in blocks so that a block's columns line up, and no block's columns are
// narrower than the block's before. Otherwise the fields are separated by
// tabs, with no header, for cut, awk and spreadsheets.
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
// length, size, song name, and the MD5 with --hash), and with -r each
// archive member named with the archive's path.
struct ListChoice {
    bool aligned = false;
    bool with_hash = false;
    std::vector<const ListColumn*> columns;
    bool folders = false;
};

class ListTable {
  public:
    static constexpr size_t block_rows = 256;

    explicit ListTable(const ListChoice& choice);

    // The text ready to be written, possibly none while a block fills.
    std::string add(const CatalogueEntry& entry);
    // What is still held back.
    std::string finish();

  private:
    using Row = std::vector<std::string>;
    Row row_of(const CatalogueEntry& entry) const;
    std::string aligned_block();

    bool aligned_;
    bool folders_;
    std::vector<const ListColumn*> columns_;
    bool header_written_ = false;
    std::vector<Row> held_;
    std::vector<size_t> widths_;
};

// Text made safe for a line of the list: UTF-8 kept, bytes that are not
// UTF-8 as U+FFFD, and every control character (tabs and line ends among
// them) as '?'.
std::string printable_text(std::string_view text);

} // namespace sondrix
