#include "driver/host.h"

#include <cstring>

#include "driver/examine.h"
#include "driver/report.h"
#include "driver/text.h"
#include "formats/module_info.h"

namespace sondrix {

namespace {

// The block: a signed count byte n, then the 80-byte path. The parameter
// bytes sit at fixed distances before offset n (bytes 13, 19 and 21 of a
// 48-byte record ending at n), so they may lie before the count byte.
constexpr size_t path_size = 80;
constexpr int colour_set_from_n = -35;
constexpr int quick_info_from_n = -29;
constexpr int panel_column_from_n = -27;
constexpr size_t parameter_span = panel_column_from_n - colour_set_from_n + 1;

// The path's last part, as the viewer shows it.
std::string name_of(const std::string& path) {
    size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

int finish_host(RunServices& io, int result) {
    io.err.flush();
    return result;
}

} // namespace

uint32_t parse_block_address(const char* mem_argument) {
    const char* p = mem_argument + 4; // past "/MEM"
    while (*p == ' ' || (*p >= '\t' && *p <= '\r')) ++p;
    bool negative = *p == '-';
    if (*p == '+' || *p == '-') ++p;
    uint32_t value = 0;
    for (; *p >= '0' && *p <= '9'; ++p) value = value * 10u + static_cast<uint32_t>(*p - '0');
    return negative ? 0u - value : value;
}

std::string read_parameter_block(HostMemory& memory, uint32_t address, HostRequest& request) {
    uint8_t block[1 + path_size];
    if (!memory.read(address, block, sizeof block)) return memory.error_text();
    const char* path = reinterpret_cast<const char*>(block + 1);
    size_t length = strnlen(path, path_size);
    if (length == path_size) return "the file name has no end within its 80 bytes";
    request.path.assign(path, length);

    auto n = static_cast<int8_t>(block[0]);
    int64_t first = int64_t{address} + n + colour_set_from_n;
    uint8_t parameters[parameter_span];
    if (first < 0 || !memory.read(static_cast<uint64_t>(first), parameters, sizeof parameters))
        return first < 0 ? "the parameters lie before address 0" : memory.error_text();
    uint8_t colour_set = parameters[0];
    request.colour_set = colour_set <= 3 ? colour_set : -1;
    request.quick_info = parameters[quick_info_from_n - colour_set_from_n] != 0;
    request.panel_column = parameters[panel_column_from_n - colour_set_from_n];
    return {};
}

int run_host(const char* mem_argument, RunServices& io, ModuleInfo& info) {
    uint32_t address = parse_block_address(mem_argument);
    HostRequest request;
    std::string failure = io.host_memory == nullptr
                              ? "the host's memory cannot be read here"
                              : read_parameter_block(*io.host_memory, address, request);
    if (!failure.empty()) {
        io.err.write(format_text("sondrix: cannot read the parameter block at %u: %s\n", address,
                                 failure.c_str()));
        return finish_host(io, host_cannot_open);
    }
    set_cell(info.file_name, sizeof info.file_name, name_of(request.path).c_str());
    OpenError error;
    std::unique_ptr<ByteSource> source = io.fs.open_read(request.path, error);
    if (!source) return finish_host(io, host_cannot_open);

    auto file = std::make_unique<OpenFile>(std::move(source));
    MessageLocator locator;
    Identification found = identify_file(*file, info, locator);
    int result = found.kind ? examined_next : unidentified_result(found);
    // Whatever is to be shown (the file, its panel, the question about a
    // packed module) needs the terminal.
    if (result != examined_unknown && io.screen == nullptr) {
        io.err.write("sondrix: no terminal to show the file on\n");
        return finish_host(io, host_cannot_open);
    }
    if (io.screen != nullptr) io.screen->begin_host(request.colour_set, !request.quick_info);
    bool remove_file = false;
    if (found.kind && request.quick_info) {
        io.screen->draw_in_place(
            quick_info_panel(info, request.panel_column, io.screen->host_text_attribute()));
    } else if (found.kind) {
        ViewerOutcome outcome = io.screen->viewer().show(file->stream, *found.kind, locator, info);
        free_song_message(info.message);
        result = outcome.result;
        remove_file = outcome.remove_file;
    }

    switch (result) {
    case examined_mmc:
    case examined_powerpacker:
        result = io.screen->ask_view_packed(result == examined_mmc) ? host_show_as_text : host_done;
        break;
    case examined_quit:
        result = host_done;
        break;
    default:
        break;
    }
    if (io.screen != nullptr) {
        io.screen->end_host();
        io.screen->end_of_run();
    }
    // A file the user confirmed to delete goes once it is closed.
    file.reset();
    if (remove_file) {
        std::string reason = io.fs.remove_file(request.path);
        if (!reason.empty())
            io.err.write(format_text("sondrix: cannot delete %s: %s\n", request.path.c_str(),
                                     reason.c_str()));
    }
    return finish_host(io, result);
}

} // namespace sondrix
