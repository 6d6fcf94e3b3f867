#include "formats/module_info.h"

#include <cstring>

namespace sondrix {

void ModuleInfo::reset() {
    file_size = 0;
    std::memset(song_name, 0, sizeof song_name);
    std::memset(song_length_text, 0, sizeof song_length_text);
    current_descriptor = FormatDescriptor{};
    std::memset(name_list, 0, sizeof name_list);
    name_row_count = 0;
    names.clear();
    free_song_message(message);
    stream = StreamDetails{};
    playing_time.reset();
}

void set_cell(char* cell, size_t width, const char* text) {
    size_t n = strnlen(text, width - 1);
    std::memcpy(cell, text, n);
    std::memset(cell + n, 0, width - n);
}

} // namespace sondrix
