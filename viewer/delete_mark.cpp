/*
 * Covers the file name in the information panel with a deletion mark, and later clears the mark
 * and writes the name from ModuleInfo again.
 */
#include "viewer/delete_mark.h"

#include <cstring>

namespace sondrix {

namespace {

constexpr int name_column = 13;
constexpr int name_row = 4;
// Wider than the longest file name, up to "Songlength: ".
constexpr char deleted_mark[] = "**  Deleted **                          ";
static_assert(sizeof deleted_mark - 1 == 40);
constexpr int refilled_last_column = 30;
constexpr size_t file_name_width = 39;

} // namespace

void show_deleted_mark(TextScreen& s) {
    s.set_write_position(name_column, name_row);
    s.write_text(deleted_mark);
}

void remove_deleted_mark(TextScreen& s, const ModuleInfo& info) {
    // The mark's visible text ends in column 26; the rest of it is blanks.
    s.fill(name_column, name_row, refilled_last_column, name_row, s.colour(colour_title));
    s.set_write_position(name_column, name_row);
    s.write_text(std::string_view(info.file_name, strnlen(info.file_name, file_name_width)));
}

} // namespace sondrix
