#include "driver/run.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>
#include <optional>
#include <span>
#include <string>

#include "driver/archive_walk.h"
#include "driver/enumerate.h"
#include "driver/examine.h"
#include "driver/full_screen.h"
#include "driver/host.h"
#include "driver/options.h"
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

// Standard output sent; exit_write_error, with the reason, when it failed.
int flush_output(RunServices& io, const char* what) {
    bool written = io.out.flush();
    io.err.flush();
    if (!written) {
        io.err.write(
            format_text("\nsondrix: cannot write %s: %s\n", what, io.out.error_text().c_str()));
        io.err.flush();
        return exit_write_error;
    }
    return exit_ok;
}

struct Run final : MemberListener {
    RunServices& io;
    bool console = false;
    OutputStream* message_stream;
    bool screen_saved = false;
    std::optional<ViewerShow> viewer;
    ExamineOptions examine_options;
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
        } else {
            // No user's screen to put it on: standard error, where it is seen.
            io.err.write("\n");
            io.err.write_field(text);
        }
    }

    void set_file_name(const std::string& name, size_t limit) {
        set_cell(info.file_name, std::min(limit + 1, sizeof info.file_name), name.c_str());
    }

    // Any failure, whatever its reason, is one the user must see.
    void report_open_failure(const OpenError& error) {
        message_line(format_text("Error opening %-12s : %s", info.file_name,
                                 open_error_reason(error).c_str()));
    }

    // The notices about a file that was not shown, and a failed removal.
    // name is the file's name, or for a member of an archive its whole name.
    void act_on(const FileOutcome& outcome, const char* name) {
        if (outcome.removal_failure) {
            std::string line =
                format_text("Error deleting %-12s : %s", name, outcome.removal_failure->c_str());
            message_line(line);
            // The user who pressed Delete sees it below the command line
            // too, when the message lines go to a file.
            if (!console && !message_stream->is_terminal() && screen_saved)
                io.screen->terminal.add_message_line(line);
        }
        const Identification& found = outcome.found;
        if (found.packed == PackedKind::music_module_compressor) {
            message_line(format_text("%-12s has been compressed with Music Module Compressor",
                                     std::string(name).substr(0, 29).c_str()));
            message_line("Decompress it before using Sondrix");
        } else if (found.packed == PackedKind::powerpacker) {
            message_line(format_text("%-12s has been crunched with PowerPacker", name));
            message_line("Decrunch it before using Sondrix");
        } else if (!found.kind && !outcome.held_files) {
            message_line(format_text("Error loading %-12s : Fileformat not supported", name));
        }
        if (outcome.answer.result == ViewerResult::quit) quit = true;
    }

    void examined(const FileOutcome& outcome, const std::string& name) override {
        act_on(outcome, name.c_str());
    }
    void notice(const std::string& line) override { message_line(line); }

    void examine(FileSearch& search) {
        OpenedFile opened = search.take_file();
        IncomingFile file{std::move(opened.source), search.name(), std::move(opened.removal)};
        ConsoleReport report(io.out);
        FileShow* show = &report;
        if (!console) {
            viewer->take_terminal();
            show = &*viewer;
        }
        ArchiveContents contents(*show, info, *this, examine_options);
        ExamineOptions options = examine_options;
        options.contents = &contents;
        act_on(examine_file(std::move(file), *show, info, options), info.file_name);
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

    // The notices go where the scan of the arguments put them: before the
    // first -c to standard output, after it to standard error.
    void take_options(const CommandLine& line) {
        for (size_t i = 0; i < line.unsupported.size(); ++i) {
            if (line.console && i == line.unsupported_before_console) set_console_mode();
            message_stream->write(
                format_text("\nUnsupported option %s", line.unsupported[i].c_str()));
        }
        if (line.console && !console) set_console_mode();
        examine_options.playing_time = line.playing_time;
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
        return flush_output(io, "the report");
    }
};

// --help, --version and an option used wrongly are answered before the
// banner, as GNU tools answer them.
std::optional<int> answer_request(const CommandLine& line, RunServices& io) {
    switch (line.request) {
    case Request::help:
        io.out.write(usage_text());
        return flush_output(io, "the help");
    case Request::version:
        io.out.write(format_text("sondrix %s\nCopyright %s\n"
                                 "Identifies music files and shows what they contain.\n",
                                 program_version, copyright));
        return flush_output(io, "the version");
    case Request::usage_error:
        io.err.write(format_text("sondrix: %s\nTry 'sondrix --help' for more information.\n",
                                 line.usage_error.c_str()));
        io.err.flush();
        return exit_syntax;
    default:
        return std::nullopt;
    }
}

int run_unguarded(int argc, const char* const* argv, RunServices& io) {
    std::span<const char* const> args(argv, static_cast<size_t>(std::max(argc, 1)));
    CommandLine line = parse_command_line(args.subspan(1));
    if (std::optional<int> code = answer_request(line, io)) return *code;
    bool host = line.request == Request::host;
    if (!host) io.err.write(banner);
    if (line.request == Request::syntax) {
        io.err.write(syntax_text);
        io.err.flush();
        return exit_syntax;
    }
    Run r(io);
    if (host) return run_host(argv[1], io, r.info);
    // Only the viewer draws a screen; without a terminal the run is a console run.
    if (!line.console && refuse_monochrome(io.screen, io.err)) return exit_ok;

    r.take_options(line);
    // Without a terminal there is nothing to view on: report as with -c.
    if (io.screen == nullptr && !r.console) r.set_console_mode();
    if (!r.console) {
        r.screen_saved = io.screen->terminal.take_over();
        r.viewer.emplace(*io.screen, io.err);
    }

    FileSearch search(io.fs);
    for (const std::string& pattern : line.patterns) {
        if (r.quit) break;
        r.walk_pattern(search, pattern);
    }
    return r.finish();
}

} // namespace

int run(int argc, const char* const* argv, RunServices& io) {
    // Storage refused anywhere ends the run here, its memory given back.
    try {
        return run_unguarded(argc, argv, io);
    } catch (const std::bad_alloc&) {
        // The terminal first, so that the notice lands on the user's screen.
        if (io.screen != nullptr) io.screen->terminal.give_back();
        io.out.write("\nNot enough memory");
        io.out.flush();
        io.err.flush();
        return exit_no_memory;
    }
}

} // namespace sondrix
