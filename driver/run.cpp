#include "driver/run.h"

#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>

#include "driver/enumerate.h"
#include "driver/examine.h"
#include "driver/full_screen.h"
#include "driver/host.h"
#include "driver/report.h"
#include "formats/module_info.h"
#include "formats/names.h"
#include "formats/text.h"

namespace sondrix {

namespace {

constexpr const char syntax_text[] =
    "\nSyntax: sondrix [-c] filename [filename] ...      \t      \n"
    "Wildcards and multiple filenames are supported\t      \n"
    "Options:\t      \n"
    "  -c : Output to standard output\n";

struct Run {
    RunServices& io;
    bool console = false;
    OutputStream* message_stream;
    bool screen_saved = false;
    std::optional<ViewerShow> viewer;
    bool quit = false;
    ModuleInfo info;

    explicit Run(RunServices& services) : io(services), message_stream(&services.out) {}

    void message_line(const std::string& text) {
        if (console || !message_stream->is_terminal() || io.screen == nullptr) {
            // A message line has no line end of its own: all of it is characters.
            message_stream->write("\n");
            message_stream->write_field(text);
        } else if (screen_saved) {
            io.screen->terminal.add_message_line(text);
        }
    }

    void set_file_name(const std::string& name, size_t limit) {
        set_cell(info.file_name, std::min(limit + 1, sizeof info.file_name), name.c_str());
    }

    void report_open_failure(const OpenError& error) {
        const char* name = info.file_name;
        switch (error.number) {
        case 2:
            message_line(format_text("Error opening %-12s : No such file or directory", name));
            break;
        case 4:
            message_line(format_text("Error opening %-12s : Too many open files", name));
            break;
        case 5:
            message_line(format_text("Error opening %-12s : Permission denied", name));
            break;
        default:
            // Any other failure is still a failure the user must see.
            message_line(format_text("Error opening %-12s : %s", name, error.text.c_str()));
            break;
        }
    }

    // The notices about a file that was not shown, and a failed removal.
    void act_on(const FileOutcome& outcome) {
        if (outcome.removal_failure)
            message_line(format_text("Error deleting %-12s : %s", info.file_name,
                                     outcome.removal_failure->c_str()));
        const Identification& found = outcome.found;
        if (found.packed == PackedKind::music_module_compressor) {
            info.file_name[29] = '\0';
            message_line(format_text("%-12s has been compressed with Music Module Compressor",
                                     info.file_name));
            message_line("Decompress it before using Sondrix");
        } else if (found.packed == PackedKind::powerpacker) {
            message_line(format_text("%-12s has been crunched with PowerPacker", info.file_name));
            message_line("Decrunch it before using Sondrix");
        } else if (!found.kind) {
            message_line(
                format_text("Error loading %-12s : Fileformat not supported", info.file_name));
        }
        if (outcome.answer.result == ViewerResult::quit) quit = true;
    }

    void examine(FileSearch& search) {
        OpenedFile opened = search.take_file();
        IncomingFile file{std::move(opened.source), search.name(), std::move(opened.removal)};
        ConsoleReport report(io.out);
        if (console) {
            act_on(examine_file(std::move(file), report, info));
            return;
        }
        viewer->take_terminal();
        act_on(examine_file(std::move(file), *viewer, info));
    }

    void walk_pattern(FileSearch& search, const std::string& pattern) {
        MatchResult match = search.find_first(pattern);
        if (match == match_none) {
            message_line("File not found " + pattern.substr(0, 65));
        } else {
            set_file_name(search.name(), match == match_failed ? 25 : 39);
            if (match == match_failed) report_open_failure(search.error());
        }
        while (match != match_none && !quit) {
            if (match == match_opened) examine(search);
            if (quit) break;
            match = search.find_next();
            if (match != match_none) set_file_name(search.name(), 39);
            if (match == match_failed) report_open_failure(search.error());
        }
        search.end_search();
    }

    void scan_options(int argc, const char* const* argv) {
        for (int i = 1; i < argc; ++i) {
            const char* arg = argv[i];
            if (arg[0] != '-') continue;
            if (arg[1] == 'c') {
                if (!console) set_console_mode();
            } else if (arg[1] != 's') {
                message_stream->write(format_text("\nUnsupported option %s", arg));
            }
        }
    }

    void set_console_mode() {
        message_stream = &io.err;
        console = true;
        io.out.write(format_text("\nGenerated by: %s\n", banner));
    }

    int finish() {
        if (!console) {
            io.screen->terminal.give_back();
        } else {
            io.out.write("\n");
            io.out.write(rule(80));
        }
        io.out.write("\n");
        bool written = io.out.flush();
        io.err.flush();
        if (!written) {
            io.err.write("\nsondrix: cannot write the report: " + io.out.error_text() + "\n");
            io.err.flush();
            return exit_write_error;
        }
        return exit_ok;
    }
};

Run* fatal_run = nullptr;

void fatal_exit(int code) {
    if (fatal_run != nullptr) {
        // The terminal first, so that the notice lands on the user's screen.
        if (fatal_run->io.screen != nullptr) fatal_run->io.screen->terminal.give_back();
        fatal_run->io.out.write("\nNot enough memory");
        fatal_run->io.out.flush();
        fatal_run->io.err.flush();
    }
    std::_Exit(code);
}

bool is_help_request(const char* arg) {
    return (arg[0] == '-' || arg[0] == '/') && (arg[1] == 'h' || arg[1] == '?');
}

} // namespace

int run(int argc, const char* const* argv, RunServices& io) {
    bool host = argc > 1 && std::strncmp(argv[1], "/MEM", 4) == 0;
    if (!host) io.err.write(banner);
    if (argc < 2 || is_help_request(argv[1])) {
        io.err.write(syntax_text);
        io.err.flush();
        return exit_syntax;
    }
    if (io.screen != nullptr && io.screen->terminal.monochrome()) {
        io.err.write("\nSondrix doesn't support monochrome screens, sorry");
        io.err.flush();
        return exit_ok;
    }

    Run r(io);
    fatal_run = &r;
    set_fatal_handler(fatal_exit);
    if (host) return run_host(argv[1], io, r.info);

    r.scan_options(argc, argv);
    // Without a terminal there is nothing to view on: report as with -c.
    if (io.screen == nullptr && !r.console) r.set_console_mode();
    if (!r.console) {
        r.screen_saved = io.screen->terminal.take_over();
        r.viewer.emplace(*io.screen, io.err);
    }

    FileSearch search(io.fs);
    for (int i = 1; i < argc && !r.quit; ++i) {
        if (argv[i][0] == '-') continue;
        r.walk_pattern(search, argv[i]);
    }
    int code = r.finish();
    fatal_run = nullptr;
    return code;
}

} // namespace sondrix
