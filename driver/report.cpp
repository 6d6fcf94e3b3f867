/*
 * Turns the facts gathered in a ModuleInfo into text for people to read. ConsoleReport::show picks
 * the stream, wrapped for a preview pane when a width is set, and sends it first the header with
 * the name list, then the song message if there is one. The writers take any OutputStream, so the
 * string versions run the same code into a TextOutput. In the writers, names and texts from the
 * module go out as fields and the program's own labels through plain write.
 */
#include "driver/report.h"

#include <charconv>
#include <cstring>
#include <iterator>

#include "driver/content_hash.h"
#include "driver/pane_report.h"
#include "driver/run.h"

#include "formats/message.h"
#include "formats/module_info.h"
#include "text/text.h"

namespace sondrix {

namespace {

// Collects what a report writes, fields and all, as one text.
struct TextOutput final : OutputStream {
    std::string text;
    void write(std::string_view bytes) override { text += bytes; }
    bool is_terminal() const override { return false; }
    bool flush() override { return true; }
};

// A zero-terminated field of at most size bytes, padded as "%-*s" pads it.
void write_padded(OutputStream& out, const char* field, size_t size, size_t width) {
    static const std::string blanks(cell_width, ' ');
    size_t length = strnlen(field, size);
    out.write_field(std::string_view(field, length));
    // The test keeps width - length from wrapping round. A field longer than width is written
    // whole and pushes the rest of its line to the right.
    if (length < width) out.write(std::string_view(blanks).substr(0, width - length));
}

// N comes from the array itself, so a field filled to its last byte, with no zero, is still read
// within bounds.
template <size_t N> void write_field(OutputStream& out, const char (&field)[N], size_t width = 0) {
    write_padded(out, field, N, width);
}

// A number as "%i" or "%" PRIu64 writes it, without a printf call per file.
template <typename Number> void write_number(OutputStream& out, Number value) {
    // A 64-bit value takes at most 20 characters, sign included, so the conversion fits.
    char digits[24];
    auto [end, error] = std::to_chars(std::begin(digits), std::end(digits), value);
    if (error == std::errc{})
        out.write(std::string_view(digits, static_cast<size_t>(end - digits)));
}

// The rule above the names, one for each form of list.
const std::string& names_heading(ListForm form) {
    // With rule(n) n characters wide, each heading is 79 wide: 1+3+75, 1+3+12+28+12+23 and
    // 1+3+17+23+12+23. A changed label needs its rule changed by as much.
    static const std::string none = "\n " + rule(3) + rule(75);
    static const std::string one_list =
        "\n " + rule(3) + " Samplename " + rule(5 + 23) + " Samplename " + rule(23);
    static const std::string two_lists =
        "\n " + rule(3) + " Instrumentname  " + rule(23) + " Samplename " + rule(23);
    switch (form) {
    case ListForm::one_list:
        return one_list;
    case ListForm::two_lists:
        return two_lists;
    case ListForm::none:
        break;
    }
    return none;
}

} // namespace

void write_console_report_main(const ModuleInfo& info, OutputStream& out,
                               std::optional<std::string_view> md5_line) {
    static const std::string top_rule = rule(80);
    const FormatDescriptor& d = info.current_descriptor;
    // Written piece by piece: g++ 12 -O3 misreads joins with a temporary.
    out.write("\n");
    out.write(top_rule);
    if (!info.shown_path.empty()) {
        out.write("\n  Path: ");
        out.write_field(info.shown_path); // a name's control bytes as the field shows them
    }
    if (md5_line) {
        out.write("\n  MD5: ");
        out.write(*md5_line);
    }
    out.write("\n  Songname: ");
    // The widths 41, 29 and 39 make up for labels of different length, so the colons of the
    // right-hand labels line up: 12+41+10, 14+29+20 and 12+39+12 all give 63.
    write_field(out, info.song_name, 41);
    out.write(" Filesize: ");
    // Whole units of 1024 bytes, rounded down: a file of 1023 bytes shows 0kB.
    write_number(out, info.file_size >> 10);
    out.write("kB\n  Moduletype: ");
    write_field(out, d.type_name, 29);
    out.write(" Number of channels: ");
    write_number(out, int{d.channel_count});
    out.write("\n  Filename: ");
    write_field(out, info.file_name, 39);
    out.write(" Songlength: ");
    write_field(out, info.song_length_text);
    out.write(names_heading(info.names.form));
    // "%-40.40s%.40s" per row, without a printf call for each of the many.
    constexpr size_t column = cell_width - 1;
    // The blanks between the columns are written with the fields: a blank
    // reads the same in both.
    char line[2 * column];
    // The second bound stops at the table's end even when the count is larger.
    for (int row = 0; row < info.name_row_count && row < name_list_rows; ++row) {
        const NameRow& r = info.name_list[row];
        size_t left = strnlen(r.left, column);
        size_t right = strnlen(r.right, column);
        std::memcpy(line, r.left, left);
        // Only the left cell is padded. The row ends with the right cell's last byte, and an empty
        // right cell still leaves a row of column bytes.
        std::memset(line + left, ' ', column - left);
        std::memcpy(line + column, r.right, right);
        out.write_field_line(std::string_view(line, column + right));
    }
}

void write_console_report_message(Reader& stream, MessageLocator& locator, ModuleInfo& info,
                                  OutputStream& out) {
    out.write("\n");
    out.write(rule(3));
    out.write(" Songmessage ");
    out.write(rule(62));
    load_song_message(stream, locator, info.message);
    for (int i = 0; i < locator.line_count; ++i) {
        MessageLine line = message_line(info.message, locator, i);
        out.write_field_line(std::string_view(line.text, line.length));
    }
    // Each line is looked up in info.message, so it is freed only after the last one is written.
    free_song_message(info.message);
}

std::string console_report_main(const ModuleInfo& info) {
    TextOutput out;
    write_console_report_main(info, out);
    return out.text;
}

std::string console_report_message(Reader& stream, MessageLocator& locator, ModuleInfo& info) {
    TextOutput out;
    write_console_report_message(stream, locator, info, out);
    return out.text;
}

std::vector<PanelText> quick_info_panel(const ModuleInfo& info, int panel_column,
                                        uint8_t host_text_attribute) {
    constexpr uint8_t banner_colour = 12; // light red
    const int column = panel_column + 2;
    const FormatDescriptor& d = info.current_descriptor;
    auto text = [](const char* s, size_t width) { return std::string(s, strnlen(s, width)); };
    // Row 7 takes two entries because the count has its own colour; it starts 12 columns on, the
    // length of its label. The mask keeps the foreground half of the attribute: 0x1E gives 14.
    return {
        {column, 4, banner, banner_colour},
        {column, 5, "  Songname: " + text(info.song_name, sizeof info.song_name), {}},
        {column, 6, "Moduletype: " + text(d.type_name, sizeof d.type_name), {}},
        {column, 7, "  Channels: ", {}},
        {column + 12, 7, format_text("%i", d.channel_count),
         static_cast<uint8_t>(host_text_attribute & 0x0F)},
        {column, 8, "Songlength: " + text(info.song_length_text, sizeof info.song_length_text), {}},
    };
}

std::string md5_line_text(OpenFile& file) {
    ContentHash hash = content_hash_of(file);
    // A failure stands in brackets, which tells it from a digest.
    return hash.md5 ? *hash.md5 : "(" + hash.failure + ")";
}

ViewerAnswer ConsoleReport::show(OpenFile& file, Kind /*kind*/, MessageLocator& locator,
                                 ModuleInfo& info, Deletable /*deletable*/) {
    std::optional<PaneOutput> pane;
    if (pane_width_) pane.emplace(out_, *pane_width_);
    OutputStream& out = pane ? static_cast<OutputStream&>(*pane) : out_;
    // Lives until the end of show, since the header writer gets only a view or pointer to it.
    std::optional<std::string> md5;
    if (hash_) md5 = md5_line_text(file);
    // A pane at least narrow_pane_width wide gets the usual layout, sent through PaneOutput.
    if (pane_width_ && *pane_width_ < narrow_pane_width)
        write_narrow_report_main(info, out, md5 ? &*md5 : nullptr);
    else
        write_console_report_main(info, out, md5);
    // An offset of 0 means that the module has no message, so its heading is left out too.
    if (locator.offset != 0) write_console_report_message(file.stream, locator, info, out);
    out.write("\n");
    return {};
}

} // namespace sondrix
