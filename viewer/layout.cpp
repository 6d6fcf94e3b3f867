/*
 * Paints the standing parts of the viewer's screen at set coordinates, with columns and rows
 * counted from 1. The static frame fills the whole screen, so it has to come before the panel,
 * headings and key labels. The panel in turn fills the heading row, so headings go on after it.
 * Label texts live in a KeyLabels the caller keeps: a change by set_label shows at the next
 * draw_key_labels.
 */
#include "viewer/layout.h"

#include <cstdio>
#include <cstring>
#include <string>

namespace sondrix {

namespace {

constexpr char key_digits[] =
    "1       2       3       4       5       6       7       8       9       10    ";
constexpr int banner_half = 19;
constexpr int value_column_left = 13;
constexpr int song_name_width = 40;
constexpr int type_name_width = 24;
constexpr int file_name_width = 39;
constexpr int song_length_width = 16;
constexpr uint8_t red_background = 0x40;

std::string rules(size_t count) {
    return std::string(count, static_cast<char>(rule_char));
}

// At most width characters of a zero-terminated cell.
std::string_view cut(const char* text, size_t width) {
    return std::string_view(text, strnlen(text, width));
}

void write_at(TextScreen& s, int column, int row, std::string_view text) {
    s.set_write_position(column, row);
    s.write_text(text);
}

// Here key counts from 0. Labels sit right after their digits, 8 columns apart: key 0 gives column
// 2, key 8 gives 66, and key 9 gives 72 + 1 + 2 = 75, one further for the second digit of 10.
int label_column(int key) {
    return 8 * key + key / 9 + 2;
}

} // namespace

void set_label(KeyLabels& labels, int key, int choice) {
    const char* text = "";
    if (key == 3 && choice >= 0)
        text = choice == 0 ? "Messag" : "Instr.";
    else if (key == 5 && choice >= 0)
        text = choice == 0 ? "Short" : "Long";
    else if (key != 3 && key != 5)
        return;
    // Here key counts from 1. Zeroing the whole entry and copying at most six characters keeps the
    // terminator and leaves nothing of a longer old text.
    char* label = labels.normal[key - 1];
    std::memset(label, 0, label_size);
    std::memcpy(label, text, strnlen(text, label_size - 1));
}

void draw_key_labels(TextScreen& s, Mouse& mouse, const KeyLabels& labels, int set) {
    mouse.hide();
    // The digit string has blanks where the labels go, so it is written first and also wipes the
    // previous set.
    write_at(s, 1, s.rows(), key_digits);
    if (set == labels_normal || set == labels_alt) {
        const auto& names = set == labels_normal ? labels.normal : labels.alt;
        for (int key = 0; key < key_count; ++key)
            write_at(s, label_column(key), s.rows(), cut(names[key], label_size - 1));
    }
    mouse.show();
}

uint8_t title_row_attribute(const TextScreen& s) {
    return static_cast<uint8_t>((s.colour(colour_title) & 0x0F) | red_background);
}

void draw_static_frame(TextScreen& s, std::string_view banner) {
    s.fill(1, 1, s.columns(), s.rows(), s.colour(colour_panel));
    s.fill(1, 1, s.columns(), 1, title_row_attribute(s));
    write_at(s, s.columns() / 2 - banner_half, 1, banner);
    s.paint_key_bar(s.colour(colour_key_digit), s.colour(colour_key_label));
}

void draw_panel(TextScreen& s, const ModuleInfo& info) {
    const uint8_t panel = s.colour(colour_panel);
    const int foreground = panel & 0x0F;
    const int background = panel >> 4;
    s.fill(1, panel_first_row, s.columns(), heading_row, panel);

    write_at(s, 3, 2, "Songname: ");
    s.write_text(cut(info.song_name, song_name_width));
    // A size beyond any DOS file would run into the next row: cut at the edge.
    s.set_write_position(55, 2);
    char size_text[32];
    std::snprintf(size_text, sizeof size_text, "Filesize: %llukB",
                  static_cast<unsigned long long>(info.file_size / 1024));
    // Keeps standard_columns - 54 characters, so the last one falls in column standard_columns; a
    // shorter text has already ended before this.
    size_text[standard_columns - 55 + 1] = '\0';
    s.formatted_write(foreground, background, "%s", size_text);

    write_at(s, 1, 3, "Moduletype: ");
    s.write_text(cut(info.current_descriptor.type_name, type_name_width));
    s.set_write_position(45, 3);
    s.formatted_write(foreground, background, "Number of channels: %i",
                      info.current_descriptor.channel_count);

    write_at(s, 3, 4, "Filename: ");
    write_at(s, value_column_left, 4, cut(info.file_name, file_name_width));
    write_at(s, 53, 4, "Songlength: ");
    s.write_text(cut(info.song_length_text, song_length_width));
}

void draw_column_headings(TextScreen& s, ListForm form) {
    // Each form comes to 78 characters, columns 2 to 79: 20 + 58 for the list forms, 3 + 75 for
    // none. A new heading therefore covers the old one whole.
    std::string text = rules(3);
    // Any selector but these two reads a single list, as the examination does.
    if (form == ListForm::two_lists) {
        text += " Instrumentname  ";
    } else if (form == ListForm::none) {
        text += rules(75);
    } else {
        text += " Samplename " + rules(5);
    }
    if (form != ListForm::none) text += rules(23) + " Samplename " + rules(23);
    write_at(s, 2, heading_row, text);
}

} // namespace sondrix
