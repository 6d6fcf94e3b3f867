/*
 * Empties the record of one file so that it can take the next, and fills its fixed-width text
 * cells.
 */
#include "formats/module_info.h"

#include <algorithm>
#include <cstring>

namespace sondrix {

void ModuleInfo::reset() {
    file_size = 0;
    std::memset(song_name, 0, sizeof song_name);
    std::memset(song_length_text, 0, sizeof song_length_text);
    current_descriptor = FormatDescriptor{};
    // The viewer may have shown fewer rows or a message's lines meanwhile.
    size_t used = std::max(rows_written_, static_cast<size_t>(std::max<int>(name_row_count, 0)));
    // name_row_count may exceed the rows there are, so the clearing is held to the size of
    // name_list.
    std::memset(name_list, 0, std::min<size_t>(used, name_list_rows) * sizeof(NameRow));
    rows_written_ = 0;
    name_row_count = 0;
    names_grouped = false;
    names.clear();
    free_song_message(message);
    stream = StreamDetails{};
    playing_time.reset();
    facts.clear();
}

void set_cell(char* cell, size_t width, const char* text) {
    // width must be at least 1, as one byte is kept for the terminator.
    size_t n = strnlen(text, width - 1);
    std::memcpy(cell, text, n);
    std::memset(cell + n, 0, width - n);
}

} // namespace sondrix
