#include "driver/run.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>
#include <optional>
#include <span>
#include <string>
#include <thread>

#include "driver/archive_walk.h"
#include "driver/batch.h"
#include "driver/enumerate.h"
#include "driver/examine.h"
#include "driver/full_screen.h"
#include "driver/host.h"
#include "driver/list_form.h"
#include "driver/options.h"
#include "driver/report.h"
#include "formats/module_info.h"
#include "formats/names.h"
#include "text/text.h"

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
    OutputForm form = OutputForm::report;
    bool hash = false;
    // The runs that write rather than show take every file through it.
    SpareTexts spares; // before the pool, whose workers use it
    ImmediateOutput immediate{io.out, [this](const std::string& line) { message_line(line); },
                              [this](const std::string& row) { list_row(row); }};
    std::optional<BatchPool> batch;
    BatchFiles pending; // the next worker's files, handed over when full
    unsigned jobs = 1;
    size_t handed = 0; // files handed over so far
    std::optional<ListTable> list;
    std::optional<EntryWriter> entries; // the run's own: the errors of the walk

    explicit Run(RunServices& services) : io(services), message_stream(&services.out) {}

    void message_line(const std::string& text) {
        if (console || !message_stream->is_terminal() || io.screen == nullptr) {
            message_stream->write_message_line(text);
        } else if (screen_saved) {
            io.screen->terminal.add_message_line(text);
        } else {
            // No user's screen to put it on: standard error, where it is seen.
            io.err.write_message_line(text);
        }
    }

    void hand_over() {
        if (pending.empty()) return;
        size_t files = pending.size();
        handed += files;
        batch->submit(std::move(pending), files);
        pending.clear();
        pending.reserve(jobs == 1 ? 1 : most_files_per_handover);
    }

    // A notice of the walk, in its turn among the files' output.
    void walk_notice(const std::string& text) {
        if (!batch) return message_line(text);
        hand_over();
        BatchResult r;
        r.output.notice(text);
        batch->submit_ready(std::move(r));
    }

    // An error object of the JSON and list forms, in its turn.
    void error_entry_of(const CatalogueEntry& entry) {
        hand_over();
        BatchResult r;
        entries->write(r.output, entry);
        batch->submit_ready(std::move(r));
    }

    void list_row(const std::string& row) { io.out.write_utf8(list->add_row(row)); }

    void report_open_failure(const OpenError& error, const std::string& pattern,
                             const std::string& path) {
        if (form != OutputForm::report)
            return error_entry_of(open_failure_entry(error, pattern, path));
        walk_notice(open_failure_notice(info.file_name, error));
    }

    void report_not_found(const std::string& pattern) {
        if (form != OutputForm::report) {
            CatalogueEntry e = error_entry(CatalogueError::not_found);
            e.given = pattern;
            return error_entry_of(std::move(e));
        }
        walk_notice("File not found " + pattern.substr(0, 65));
    }

    void take_walk_notices(FileSearch& search) {
        for (const std::string& text : search.take_notices()) walk_notice(text);
    }

    void deliver(BatchResult& r) {
        r.examined.clear();
        if (pending.capacity() < r.examined.capacity()) std::swap(pending, r.examined);
        r.output.replay(
            io.out, [this](const std::string& line) { message_line(line); },
            [this](const std::string& row) { list_row(row); });
        spares.give(r.output.take_room());
    }

    // The notices about a file that was not shown, and a failed removal.
    // name is the file's name, or for a member of an archive its whole name.
    void act_on(const FileOutcome& outcome, const char* name) {
        std::vector<std::string> lines = outcome_notices(outcome, name);
        for (const std::string& text : lines) message_line(text);
        // The user who pressed Delete sees its failure below the command
        // line too, when the message lines go to a file.
        if (outcome.removal_failure && !console && !message_stream->is_terminal() && screen_saved)
            io.screen->terminal.add_message_line(lines.front());
        if (outcome.answer.result == ViewerResult::quit) quit = true;
    }

    void examined(const FileOutcome& outcome, const std::string& /*archive*/,
                  const std::string& name) override {
        act_on(outcome, name.c_str());
    }
    void unreadable(const std::string& /*archive*/, const std::string& name,
                    const std::string& reason) override {
        message_line(unreadable_notice(name, reason));
    }
    void not_read(const std::string& /*archive*/, const std::string& /*name*/,
                  const std::string& /*reason*/, const std::string& line) override {
        message_line(line);
    }
    void notice(const std::string& line) override { message_line(line); }

    // A file found: the workers open it, or here for the viewer.
    void examine(FileSearch& search, const std::string& pattern, size_t name_limit) {
        if (batch) {
            pending.push_back(BatchFile{search.take_found(), pattern, name_limit});
            if (jobs == 1 || pending.size() >= files_per_handover(handed, batch->untaken(), jobs))
                hand_over();
            // Each file waiting holds its folder open: in a tree of many
            // small folders they are examined before the walk goes on.
            if (search.many_folders_held()) {
                hand_over();
                batch->finish();
            }
            return;
        }
        OpenError error;
        OpenedFile opened = open_found(io.fs, search.found(), error, Removal::offered);
        if (!opened.source) {
            // Replaced by a directory, FIFO or device since the walk: not a match.
            if (!error.not_regular) report_open_failure(error, pattern, search.path());
            return;
        }
        IncomingFile file{std::move(opened.source), search.name(), std::move(opened.removal)};
        viewer->take_terminal();
        ArchiveContents contents(*viewer, info, *this, examine_options);
        ExamineOptions options = examine_options;
        options.contents = &contents;
        act_on(examine_file(std::move(file), *viewer, info, options), info.file_name);
    }

    void walk_pattern(FileSearch& search, const std::string& pattern) {
        MatchResult match = search.find_first(pattern);
        take_walk_notices(search);
        if (match == match_none) report_not_found(pattern);
        size_t name_limit = first_match_name_limit;
        while (match != match_none && !quit) {
            // The name a notice of a failed open shows; the workers of the
            // runs that write set their own.
            if (!batch || match == match_failed) set_file_name(info, search.name(), name_limit);
            if (match == match_failed)
                report_open_failure(search.error(), pattern, search.path());
            else
                examine(search, pattern, name_limit);
            if (quit) break;
            name_limit = match_name_limit;
            match = search.find_next();
            take_walk_notices(search);
        }
        search.end_search();
    }

    // The notices go where the scan of the arguments put them: before the
    // first -c to standard output, after it to standard error.
    void take_options(const CommandLine& line) {
        examine_options.playing_time = line.playing_time;
        examine_options.pane_width = line.preview_width;
        for (size_t i = 0; i < line.unsupported.size(); ++i) {
            if (line.console && i == line.unsupported_before_console && !console)
                set_console_mode();
            message_stream->write(
                format_text("\nUnsupported option %s", line.unsupported[i].c_str()));
        }
        if (line.console && !console) set_console_mode();
    }

    void set_console_mode() {
        message_stream = &io.err;
        console = true;
        // A preview pane shows the file alone.
        if (form == OutputForm::report && !examine_options.pane_width)
            io.out.write(format_text("\nGenerated by: %s\n", banner));
    }

    // The runs that write: the pool, and the list's columns.
    void start_batch(const CommandLine& line) {
        jobs = line.jobs.value_or(default_jobs(line));
        // One thread takes each file as it comes; several take them in
        // hand-overs, two full ones per thread waiting at most.
        size_t window = std::min(max_files_in_flight, size_t{2} * jobs * most_files_per_handover);
        examine_options.facts = form != OutputForm::report;
        ListChoice list_choice{io.out.is_terminal(), hash, line.list_columns, line.recursive,
                               io.out.shows_utf8() ? ListChoice::Width::cells
                                                   : ListChoice::Width::characters};
        BatchChoice choice{form, hash, io.out.is_terminal(), examine_options, &io.fs, &spares,
                           {},   {},   line.recursive,       list_choice};
        if (jobs == 1) choice.immediate = &immediate;
        choice.partial = [this](BatchResult part) { batch->partial(std::move(part)); };
        batch.emplace(
            jobs, window, [choice] { return std::make_unique<BatchWorker>(choice); },
            [this](BatchResult& r) { deliver(r); });
        if (form == OutputForm::list) list.emplace(list_choice);
        entries.emplace(form, list_choice);
    }

    // Every processor for a collection; one for a single named file, which
    // threads would only slow.
    static unsigned default_jobs(const CommandLine& line) {
        bool one_file =
            line.patterns.size() == 1 && !line.recursive && !has_wildcard(line.patterns.front());
        if (one_file) return 1;
        return std::max(1u, std::thread::hardware_concurrency());
    }

    // Files found and waiting for a worker, or examined and waiting for
    // their turn: memory stays bounded however long the walk.
    static constexpr size_t max_files_in_flight = 2048;

    int finish() {
        if (batch) {
            hand_over();
            batch->finish();
            batch.reset();
        }
        if (list) io.out.write_utf8(list->finish());
        if (form != OutputForm::report) return flush_output(io, "the catalogue");
        // A pane shows only what was found: no closing rule.
        if (!console) {
            io.screen->terminal.give_back();
        } else if (!examine_options.pane_width) {
            io.out.write("\n");
            io.out.write(rule(80));
        }
        if (!examine_options.pane_width) io.out.write("\n");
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

int run_unguarded(int argc, const char* const* argv, RunServices& io, OutputForm& form) {
    std::span<const char* const> args(argv, static_cast<size_t>(std::max(argc, 1)));
    CommandLine line = parse_command_line(args.subspan(1));
    form = line.form;
    if (std::optional<int> code = answer_request(line, io)) return *code;
    bool host = line.request == Request::host;
    // Scripts reading JSON or the list get no banner.
    if (!host && line.form == OutputForm::report && !line.preview_width) io.err.write(banner);
    if (line.request == Request::syntax) {
        io.err.write(syntax_text);
        io.err.flush();
        return exit_syntax;
    }
    Run r(io);
    if (host) return run_host(argv[1], io, r.info);
    // Only the viewer draws a screen; without a terminal the run is a console run.
    if (!line.console && line.form == OutputForm::report && refuse_monochrome(io.screen, io.err))
        return exit_ok;

    r.form = line.form;
    r.hash = line.hash;
    // The catalogue forms write no report and show nothing: console runs
    // whose notices all go to standard error.
    if (r.form != OutputForm::report) r.set_console_mode();
    r.take_options(line);
    // Without a terminal there is nothing to view on: report as with -c.
    if (io.screen == nullptr && !r.console) r.set_console_mode();
    if (!r.console) {
        r.screen_saved = io.screen->terminal.take_over();
        r.viewer.emplace(*io.screen, io.err);
    } else {
        r.start_batch(line);
    }

    FileSearch search(io.fs, WalkRules{line.recursive, line.follow_links, line.literal});
    for (const std::string& pattern : line.patterns) {
        if (r.quit) break;
        r.walk_pattern(search, pattern);
    }
    return r.finish();
}

} // namespace

int run(int argc, const char* const* argv, RunServices& io) {
    // Storage refused anywhere ends the run here, its memory given back.
    OutputForm form = OutputForm::report;
    try {
        return run_unguarded(argc, argv, io, form);
    } catch (const std::bad_alloc&) {
        // The terminal first, so that the notice lands on the user's screen.
        if (io.screen != nullptr) io.screen->terminal.give_back();
        // The catalogue forms' output stays lines of their own: the notice
        // goes with the others.
        OutputStream& notice = form == OutputForm::report ? io.out : io.err;
        notice.write("\nNot enough memory");
        io.out.flush();
        io.err.flush();
        return exit_no_memory;
    }
}

} // namespace sondrix
