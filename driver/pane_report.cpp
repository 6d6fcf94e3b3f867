/*
 * Fits a report into a narrow pane in two separate ways: PaneOutput cuts the lines passing through
 * it, and write_narrow_report_main lays the module's fields and names out one below the other. The
 * layout starts each line with its line end and sends module texts through write_field, so a
 * PaneOutput underneath can tell them from the program's own text.
 */
#include "driver/pane_report.h"

#include <algorithm>
#include <cstring>

#include "formats/module_info.h"
#include "text/text.h"

namespace sondrix {

namespace {

// Without the cast, a signed char such as 0xE4 would compare below 0x20 and count as a control.
bool is_control(char c) {
    auto byte = static_cast<unsigned char>(c);
    return byte < 0x20 || byte == 0x7F;
}

// One character for one, so the column count in pass stays true.
char harmless(char c) {
    if (c == '\t') return ' ';
    return is_control(c) ? '?' : c;
}

// A cell of the name rows without the blanks that pad it.
std::string_view trimmed(const char* cell, size_t size) {
    // A full cell may have no terminator, so the search stops at size.
    std::string_view text(cell, strnlen(cell, size));
    while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
    return text;
}

void write_line(OutputStream& out, std::string_view label, std::string_view field) {
    out.write("\n");
    out.write(label);
    out.write_field(field);
}

// The rule and title that head a list of names.
void write_heading(OutputStream& out, std::string_view title) {
    out.write("\n");
    out.write(rule(3));
    if (!title.empty()) {
        out.write(" ");
        out.write(title);
        out.write(" ");
    }
    // Asked for at full pane width whatever the title's length; a PaneOutput cuts the excess.
    out.write(rule(narrow_pane_width));
}

// The cells of the name rows that hold more than blanks, the left column
// first; two lists go row by row, an instrument's samples indented below it.
enum class Cells { left_then_right, row_by_row };

// For rows (A, B) and (C, blank), row_by_row writes A, indented B, C; left_then_right writes A, C,
// B.
void write_cells(OutputStream& out, const ModuleInfo& info, Cells order) {
    auto write_cell = [&out](const char* cell, size_t size, std::string_view indent) {
        std::string_view text = trimmed(cell, size);
        if (text.empty()) return;
        out.write("\n");
        out.write(indent);
        out.write_field(text);
    };
    const int rows = std::min<int>(info.name_row_count, name_list_rows);
    for (int row = 0; row < rows; ++row) {
        const NameRow& r = info.name_list[row];
        write_cell(r.left, sizeof r.left, "");
        if (order == Cells::row_by_row) write_cell(r.right, sizeof r.right, "    ");
    }
    if (order == Cells::row_by_row) return;
    for (int row = 0; row < rows; ++row)
        write_cell(info.name_list[row].right, sizeof info.name_list[row].right, "");
}

} // namespace

// column_ outlasts the call, so a line written in pieces is cut as one: at width 10, "Type: "
// leaves four characters for the field. Only the program's line end resets it.
void PaneOutput::pass(std::string_view bytes, Source source) {
    piece_.clear();
    for (char c : bytes) {
        if (source == Source::program && c == '\n') {
            piece_ += c;
            column_ = 0;
        } else if (column_ < width_) {
            piece_ += source == Source::file ? harmless(c) : c;
            ++column_;
        }
    }
    if (source == Source::file)
        out_.write_field(piece_);
    else
        out_.write(piece_);
}

void write_narrow_report_main(const ModuleInfo& info, OutputStream& out,
                              const std::string* md5_line) {
    const FormatDescriptor& d = info.current_descriptor;
    auto text = [](const char* field, size_t size) {
        return std::string_view(field, strnlen(field, size));
    };
    write_line(out, "Songname: ", text(info.song_name, sizeof info.song_name));
    write_line(out, "Type: ", text(d.type_name, sizeof d.type_name));
    write_line(out, "Channels: ", std::to_string(d.channel_count));
    write_line(out, "Length: ", text(info.song_length_text, sizeof info.song_length_text));
    // The shift rounds down: 1536 bytes show as 1kB, 1023 as 0kB.
    write_line(out, "Size: ", std::to_string(info.file_size >> 10) + "kB");
    write_line(out, "File: ", text(info.file_name, sizeof info.file_name));
    if (md5_line) write_line(out, "MD5: ", *md5_line);
    switch (info.names.form) {
    case ListForm::two_lists:
        write_heading(out, "Instrumentname, Samplename");
        write_cells(out, info, Cells::row_by_row);
        break;
    case ListForm::one_list:
        write_heading(out, "Samplename");
        write_cells(out, info, Cells::left_then_right);
        break;
    case ListForm::none:
        write_heading(out, "");
        write_cells(out, info, Cells::left_then_right);
        break;
    }
}

} // namespace sondrix
