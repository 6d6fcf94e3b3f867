#include "driver/host.h"

#include <cstring>
#include <optional>

#include "driver/enumerate.h"
#include "driver/examine.h"
#include "driver/full_screen.h"
#include "driver/report.h"
#include "formats/module_info.h"
#include "text/text.h"
#include "viewer/viewer.h"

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

// The host's way of showing its one file: the terminal in the host's
// colours, then the quick-info panel or the viewer. Without a terminal
// nothing is shown.
class HostShow final : public FileShow {
  public:
    HostShow(FullScreen* screen, OutputStream& err, const HostRequest& request)
        : screen_(screen), request_(request) {
        if (screen != nullptr) viewer_.emplace(*screen, err);
    }

    // Once, before anything is drawn.
    void begin() {
        if (begun_ || screen_ == nullptr) return;
        screen_->host.begin(request_.colour_set, !request_.quick_info);
        begun_ = true;
    }

    ViewerAnswer show(OpenFile& file, Kind kind, MessageLocator& locator, ModuleInfo& info,
                      Deletable deletable) override {
        if (screen_ == nullptr) return {};
        begin();
        if (!request_.quick_info) {
            viewer_->take_terminal();
            return viewer_->show(file, kind, locator, info, deletable);
        }
        uint8_t text_colour = screen_->terminal.device().screen().colour(colour_host_text);
        screen_->terminal.draw_in_place(quick_info_panel(info, request_.panel_column, text_colour));
        return {};
    }

  private:
    FullScreen* screen_;
    const HostRequest& request_;
    std::optional<ViewerShow> viewer_;
    bool begun_ = false;
};

// "sondrix: WHAT PATH: REASON", the path from the block shown as characters.
void tell_failure(OutputStream& err, const char* what, const std::string& path,
                  const std::string& reason) {
    err.write(std::string("sondrix: ") + what + " ");
    err.write_field(path);
    err.write(": " + reason + "\n");
}

int finish_host(RunServices& io, int result) {
    io.err.flush();
    return result;
}

} // namespace

std::optional<uint32_t> parse_block_address(const char* mem_argument) {
    const char* digits = mem_argument + 4; // past "/MEM"
    if (*digits == '\0') return std::nullopt;
    uint64_t value = 0;
    for (const char* p = digits; *p != '\0'; ++p) {
        if (*p < '0' || *p > '9') return std::nullopt;
        value = value * 10 + static_cast<uint64_t>(*p - '0');
        if (value > UINT32_MAX) return std::nullopt;
    }
    return static_cast<uint32_t>(value);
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
    if (colour_set <= 3) request.colour_set = colour_set;
    request.quick_info = parameters[quick_info_from_n - colour_set_from_n] != 0;
    request.panel_column = parameters[panel_column_from_n - colour_set_from_n];
    return {};
}

int run_host(const char* mem_argument, RunServices& io, ModuleInfo& info) {
    std::optional<uint32_t> parsed = parse_block_address(mem_argument);
    if (!parsed) {
        io.err.write("sondrix: the block address after /MEM must be decimal digits up to "
                     "4294967295: ");
        io.err.write_field(mem_argument);
        io.err.write("\n");
        return finish_host(io, host_cannot_open);
    }
    const uint32_t address = *parsed;
    HostRequest request;
    std::string failure = io.host_memory == nullptr
                              ? "the host's memory cannot be read here"
                              : read_parameter_block(*io.host_memory, address, request);
    if (!failure.empty()) {
        io.err.write(format_text("sondrix: cannot read the parameter block at %u: %s\n", address,
                                 failure.c_str()));
        return finish_host(io, host_cannot_open);
    }
    // The quick-info panel is drawn on any terminal, the viewer not on one
    // without colours.
    if (!request.quick_info && refuse_monochrome(io.screen, io.err))
        return finish_host(io, host_done);
    OpenError error;
    OpenedFile opened = io.fs.open_read(request.path, error, Removal::offered);
    if (!opened.source) {
        tell_failure(io.err, "cannot open", request.path, open_error_reason(error));
        return finish_host(io, host_cannot_open);
    }

    HostShow show(io.screen, io.err, request);
    FileOutcome outcome = examine_file(
        {std::move(opened.source), name_of(request.path), std::move(opened.removal)}, show, info);
    // Whatever is to be shown (the file, its panel, the question about a
    // packed module) needs the terminal.
    const Identification& found = outcome.found;
    if ((found.kind || found.packed_module()) && io.screen == nullptr) {
        io.err.write("sondrix: no terminal to show the file on\n");
        return finish_host(io, host_cannot_open);
    }
    int result = host_done;
    if (found.packed_module()) {
        show.begin();
        bool view =
            io.screen->terminal.take_over() &&
            io.screen->host.ask_view_packed(found.packed == PackedKind::music_module_compressor);
        result = view ? host_show_as_text : host_done;
    } else if (!found.kind) {
        result = host_show_as_text;
    }
    if (io.screen != nullptr) {
        io.screen->host.end();
        io.screen->terminal.give_back();
    }
    if (outcome.removal_failure)
        tell_failure(io.err, "cannot delete", request.path, *outcome.removal_failure);
    return finish_host(io, result);
}

} // namespace sondrix
