// The command line: the classic options, the GNU long options and the file
// patterns, read by one table of option rows.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace sondrix {

// What the command line asks of the run.
enum class Request {
    files,       // walk the patterns, in the viewer or as a console report
    syntax,      // no argument or a help request first: the classic syntax text
    help,        // --help: the usage text
    version,     // --version
    host,        // /MEM<address> first: host invocation
    usage_error, // an option used wrongly; usage_error says how
};

// How the files are reported: the classic report (or the viewer), JSON
// Lines, or the list of one line per file.
enum class OutputForm { report, json, list };

struct ListColumn;

struct CommandLine {
    Request request = Request::files;
    bool console = false;
    OutputForm form = OutputForm::report;
    bool hash = false;         // the MD5 of every file
    bool recursive = false;    // folders are walked
    bool follow_links = false; // symbolic links to folders too
    // Files examined at a time; none: chosen by the run.
    std::optional<unsigned> jobs;
    bool playing_time = false; // -t: playing times in place of pattern counts
    // --preview=WIDTH: the report laid out for a file manager's pane.
    std::optional<unsigned> preview_width;
    bool literal = false; // --literal: names are names, with no wildcards
    // --fields: the list's columns; none: the classic ones.
    std::vector<const ListColumn*> list_columns;
    bool unpack = false; // packed modules unpacked in the report and the viewer too
    // Every argument that is not an option, in order.
    std::vector<std::string> patterns;
    // Options no row knows, in order; the first unsupported_before_console
    // of them stood before the first -c.
    std::vector<std::string> unsupported;
    size_t unsupported_before_console = 0;
    std::string usage_error;
};

// Applies an option to the command line; the text of an error when the
// value cannot be taken.
using OptionAction = std::optional<std::string> (*)(CommandLine&, std::string_view value);

struct OptionRow {
    char short_name;             // '\0': long form only
    std::string_view long_name;  // empty: short form only
    std::string_view value_name; // empty: the option takes no value
    std::string_view help;       // the line of the usage text
    OptionAction apply;
};

// Sondrix's own options.
std::span<const OptionRow> option_rows();

// args are the arguments after the program name.
CommandLine parse_command_line(std::span<const char* const> args,
                               std::span<const OptionRow> rows = option_rows());

// The --help text, generated from rows.
std::string usage_text(std::span<const OptionRow> rows = option_rows());

} // namespace sondrix
