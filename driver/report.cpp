#include "driver/report.h"

#include <cinttypes>
#include <cstring>

#include "driver/run.h"

#include "formats/message.h"
#include "formats/module_info.h"
#include "formats/text.h"

namespace sondrix {

std::string console_report_main(const ModuleInfo& info) {
    const FormatDescriptor& d = info.current_descriptor;
    std::string out = "\n";
    out += rule(80);
    append_format(out, "\n  Songname: %-41s Filesize: %" PRIu64 "kB", info.song_name,
                  info.file_size >> 10);
    append_format(out, "\n  Moduletype: %-29s Number of channels: %i", d.type_name,
                  d.channel_count);
    append_format(out, "\n  Filename: %-39s Songlength: %s", info.file_name, info.song_length_text);
    out += "\n ";
    out += rule(3);
    if (d.reader_selector == no_reader) {
        out += rule(75);
    } else {
        out += d.reader_selector == two_list_reader ? " Instrumentname  " : " Samplename ";
        out += rule(d.reader_selector == two_list_reader ? 23 : 5 + 23);
        out += " Samplename ";
        out += rule(23);
    }
    // "%-40.40s%.40s" per row, without a printf call for each of the many.
    constexpr size_t column = cell_width - 1;
    for (int row = 0; row < info.name_row_count && row < name_list_rows; ++row) {
        const NameRow& r = info.name_list[row];
        size_t left = strnlen(r.left, column);
        out += '\n';
        out.append(r.left, left).append(column - left, ' ');
        out.append(r.right, strnlen(r.right, column));
    }
    return out;
}

std::string console_report_message(Reader& stream, MessageLocator& locator, ModuleInfo& info) {
    std::string out = "\n";
    out += rule(3) + " Songmessage " + rule(62);
    load_song_message(stream, locator, info.message);
    for (int i = 0; i < locator.line_count; ++i) {
        MessageLine line = message_line(info.message, locator, i);
        out += '\n';
        out.append(line.text, line.length);
    }
    free_song_message(info.message);
    return out;
}

std::vector<PanelText> quick_info_panel(const ModuleInfo& info, int panel_column,
                                        uint8_t host_text_attribute) {
    constexpr int banner_colour = 12; // light red
    const int column = panel_column + 2;
    const FormatDescriptor& d = info.current_descriptor;
    auto text = [](const char* s, size_t width) { return std::string(s, strnlen(s, width)); };
    return {
        {column, 4, banner, banner_colour},
        {column, 5, "  Songname: " + text(info.song_name, sizeof info.song_name), -1},
        {column, 6, "Moduletype: " + text(d.type_name, sizeof d.type_name), -1},
        {column, 7, "  Channels: ", -1},
        {column + 12, 7, format_text("%i", d.channel_count), host_text_attribute & 0x0F},
        {column, 8, "Songlength: " + text(info.song_length_text, sizeof info.song_length_text), -1},
    };
}

ViewerAnswer ConsoleReport::show(OpenFile& file, Kind /*kind*/, MessageLocator& locator,
                                 ModuleInfo& info) {
    out_.write(console_report_main(info));
    if (locator.offset != 0) out_.write(console_report_message(file.stream, locator, info));
    out_.write("\n");
    return {};
}

} // namespace sondrix
