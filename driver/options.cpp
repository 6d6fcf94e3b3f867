/*
 * Turns the program's arguments into a CommandLine and writes the --help text, both from the same
 * table of option rows. Parser walks the arguments once, finds the row of each option and calls
 * the row's function, which stores the value or returns the text of a usage error. Whatever moves
 * line_.request away from Request::files, be it help, version or an error, ends the walk, so the
 * first of these wins and later arguments are not looked at. An unknown short option is only
 * recorded, while an unknown long one is an error.
 */
#include "driver/options.h"

#include "driver/list_form.h"

#include <algorithm>
#include <string>

namespace sondrix {

namespace {

// An option that only switches something on.
template <bool CommandLine::*flag>
std::optional<std::string> set_flag(CommandLine& line, std::string_view) {
    // The member is a template argument, so each flag gets a plain function that a table row can
    // name directly.
    line.*flag = true;
    return std::nullopt;
}

// Having a row at all is the point: without one the option would be recorded as unsupported.
std::optional<std::string> accept(CommandLine&, std::string_view) {
    return std::nullopt;
}

std::optional<std::string> ask_help(CommandLine& line, std::string_view) {
    line.request = Request::help;
    return std::nullopt;
}

std::optional<std::string> ask_version(CommandLine& line, std::string_view) {
    line.request = Request::version;
    return std::nullopt;
}

std::optional<std::string> set_form(CommandLine& line, OutputForm form) {
    // Giving the same form twice is fine; only a second, different form is refused, in either
    // order.
    if (line.form != OutputForm::report && line.form != form)
        return std::string("options '--json' and '--list' cannot be combined");
    line.form = form;
    return std::nullopt;
}

std::optional<std::string> set_json(CommandLine& line, std::string_view) {
    return set_form(line, OutputForm::json);
}

std::optional<std::string> set_list(CommandLine& line, std::string_view) {
    return set_form(line, OutputForm::list);
}

// A count of 1 to most in decimal digits alone.
std::optional<unsigned> count_of(std::string_view value, unsigned most) {
    unsigned n = 0;
    for (char c : value) {
        // Testing n before it grows keeps it from overflowing: with most at 256, n can reach 2569
        // at the very most. For "2570" n is 257 when the last digit comes up, and the count is
        // refused there. Signs and spaces are refused too, while leading zeros pass, so "007" is
        // 7.
        if (c < '0' || c > '9' || n > most) return std::nullopt;
        n = n * 10 + static_cast<unsigned>(c - '0');
    }
    // Catches what the loop cannot: no digits at all, zero, and a last digit that took n past
    // most.
    if (value.empty() || n < 1 || n > most) return std::nullopt;
    return n;
}

std::string invalid_count(std::string_view what, std::string_view value, unsigned most) {
    return "invalid " + std::string(what) + " '" + std::string(value) + "' (1 to " +
           std::to_string(most) + ")";
}

std::optional<std::string> set_fields(CommandLine& line, std::string_view value) {
    // A later --fields replaces an earlier one instead of adding to it.
    line.list_columns.clear();
    // The test is <= so that an empty last name is looked up as well: "path," and an empty value
    // both end in the unknown field error. After the last name start is value.size() + 1, which
    // ends the loop.
    for (size_t start = 0; start <= value.size();) {
        size_t end = std::min(value.find(',', start), value.size());
        std::string_view name = value.substr(start, end - start);
        const ListColumn* column = list_column(name);
        if (column == nullptr)
            return "unknown field '" + std::string(name) + "' for --fields (" +
                   list_column_names() + ")";
        line.list_columns.push_back(column);
        start = end + 1;
    }
    return std::nullopt;
}

// More would only queue open files; the examination of one takes microseconds.
constexpr unsigned max_jobs = 256;

std::optional<std::string> set_jobs(CommandLine& line, std::string_view value) {
    line.jobs = count_of(value, max_jobs);
    if (!line.jobs) return invalid_count("number of jobs", value, max_jobs);
    return std::nullopt;
}

// Wider than any terminal; a pane is narrower.
constexpr unsigned max_preview_width = 9999;

// A preview is a console report.
std::optional<std::string> set_preview(CommandLine& line, std::string_view value) {
    line.preview_width = count_of(value, max_preview_width);
    if (!line.preview_width) return invalid_count("preview width", value, max_preview_width);
    // Set as if -c had been given, so unsupported() treats a short option after --preview like one
    // after -c.
    line.console = true;
    return std::nullopt;
}

// One row per option: the parser, the --help text and the shell completions
// read it. A new option also goes into the OPTIONS section of doc/sondrix.1
// (then `make doc`) and into README's "Options" table; the Docs tests compare
// the three.
constexpr OptionRow sondrix_options[] = {
    {'c', "console", "", "print the report of every file on standard output",
     set_flag<&CommandLine::console>},
    {'s', "", "", "accepted; does nothing", accept},
    {'\0', "json", "", "one JSON object per file on standard output (JSON Lines)", set_json},
    {'\0', "list", "", "one line per file: path, kind, channels, length, size, title", set_list},
    {'\0', "fields", "F", "with --list, its columns: path,tracker,duration,...", set_fields},
    {'\0', "hash", "", "add the MD5 of every file to the JSON, list or report",
     set_flag<&CommandLine::hash>},
    {'r', "recursive", "", "walk folders to any depth", set_flag<&CommandLine::recursive>},
    {'L', "", "", "with -r, follow symbolic links to folders too",
     set_flag<&CommandLine::follow_links>},
    {'j', "jobs", "N", "examine N files at a time (default: every processor)", set_jobs},
    {'t', "time", "", "show a module's playing time as its song length",
     set_flag<&CommandLine::playing_time>},
    {'\0', "preview", "N", "the report for a preview pane N columns wide", set_preview},
    {'\0', "literal", "", "take file names as they are: no wildcards",
     set_flag<&CommandLine::literal>},
    {'\0', "help", "", "show this help and exit", ask_help},
    {'\0', "version", "", "show the version and exit", ask_version},
};

// Only the character after the dash counts, as it always has: "-cx" is -c.
const OptionRow* find_short(std::span<const OptionRow> rows, char name) {
    auto row = std::find_if(rows.begin(), rows.end(), [name](const OptionRow& r) {
        // Rows without a short name hold '\0' and must never match.
        return r.short_name != '\0' && r.short_name == name;
    });
    return row == rows.end() ? nullptr : &*row;
}

const OptionRow* find_long(std::span<const OptionRow> rows, std::string_view name) {
    auto row = std::find_if(rows.begin(), rows.end(), [name](const OptionRow& r) {
        // Rows such as -s have an empty long name. Without this test "--=x", whose name is empty,
        // would match the first of them.
        return !r.long_name.empty() && r.long_name == name;
    });
    return row == rows.end() ? nullptr : &*row;
}

// Looks at the first two characters only, so "-help" counts as well. "--help" does not, its second
// character being a dash, and is found in the option table instead.
bool is_help_request(std::string_view arg) {
    return arg.size() >= 2 && (arg[0] == '-' || arg[0] == '/') && (arg[1] == 'h' || arg[1] == '?');
}

// Serves a single parse() call. next_ is the index of the next unread argument and is shared:
// parse() moves it for each argument, and take() moves it once more when an option's value stands
// in an argument of its own.
class Parser {
  public:
    Parser(std::span<const char* const> args, std::span<const OptionRow> rows)
        : args_(args), rows_(rows) {}

    CommandLine parse() {
        if (args_.empty() || is_help_request(args_[0])) {
            line_.request = Request::syntax;
            return line_;
        }
        // Recognized as the first argument only, and before any option; the arguments after it are
        // not parsed here.
        if (std::string_view(args_[0]).starts_with("/MEM")) {
            line_.request = Request::host;
            return line_;
        }
        bool options_ended = false;
        for (next_ = 0; next_ < args_.size() && line_.request == Request::files;) {
            std::string_view arg = args_[next_++];
            // Files and options may come in any order until "--". A lone "-" is not a file name:
            // it goes to short_option(), which finds no letter in it and records it as
            // unsupported.
            if (options_ended || !arg.starts_with('-')) {
                line_.patterns.emplace_back(arg);
            } else if (arg == "--") {
                options_ended = true;
            } else if (arg.starts_with("--")) {
                long_option(arg);
            } else {
                short_option(arg);
            }
        }
        return line_;
    }

  private:
    void long_option(std::string_view arg) {
        std::string_view name = arg.substr(2);
        std::optional<std::string_view> attached;
        // Only the first '=' separates, so a value may contain more of them. The optional tells
        // "--fields=", which has an empty value, from "--fields", which takes the next argument.
        if (size_t equals = name.find('='); equals != std::string_view::npos) {
            attached = name.substr(equals + 1);
            name = name.substr(0, equals);
        }
        // No classic option begins with two dashes: a mistyped long option
        // is an error a script notices, as in GNU tools.
        const OptionRow* row = find_long(rows_, name);
        if (row == nullptr)
            return fail(std::string("unrecognized option '").append(arg).append("'"));
        std::string spelling = std::string("--").append(name);
        // An attached value is refused even when it is empty, as in "--json=".
        if (row->value_name.empty() && attached) {
            return fail_option(spelling, "doesn't allow an argument");
        }
        take(*row, spelling, attached);
    }

    void short_option(std::string_view arg) {
        const OptionRow* row = arg.size() >= 2 ? find_short(rows_, arg[1]) : nullptr;
        if (row == nullptr) return unsupported(arg);
        std::optional<std::string_view> attached;
        // "-j8" attaches "8" and "-j" attaches nothing. An '=' is not skipped here: "-j=8"
        // attaches "=8", which count_of() refuses. For an option without a value, as in "-cx",
        // take() ignores the rest.
        if (arg.size() > 2) attached = arg.substr(2);
        take(*row, std::string(arg.substr(0, 2)), attached);
    }

    // A value is the rest of the argument or, failing that, the next one.
    void take(const OptionRow& row, const std::string& spelling,
              std::optional<std::string_view> attached) {
        std::string_view value;
        if (!row.value_name.empty()) {
            if (attached) {
                value = *attached;
            } else if (next_ < args_.size()) {
                // The next argument is the value whatever it looks like: "-j -c" reports '-c' as
                // an invalid number of jobs. Moving next_ on keeps parse() from reading it again
                // as a file or option.
                value = args_[next_++];
            } else {
                return fail_option(spelling, "requires an argument");
            }
        }
        if (std::optional<std::string> error = row.apply(line_, value)) {
            fail(*error);
        }
    }

    void unsupported(std::string_view arg) {
        line_.unsupported.emplace_back(arg);
        // Follows the size of the list until the console option is seen and then stands still: "-x
        // -c -y" leaves two unsupported options and a count of 1.
        if (!line_.console) line_.unsupported_before_console = line_.unsupported.size();
    }

    void fail_option(std::string_view spelling, std::string_view problem) {
        fail(std::string("option '").append(spelling).append("' ").append(problem));
    }

    void fail(std::string text) {
        // Changing the request is what stops the loop in parse(), so only one usage error is ever
        // reported.
        line_.request = Request::usage_error;
        line_.usage_error = std::move(text);
    }

    std::span<const char* const> args_;
    std::span<const OptionRow> rows_;
    size_t next_ = 0;
    CommandLine line_;
};

// "-c, --console", "    --help", "-j, --jobs=N"; appended piece by piece, as
// g++ 12 -O3 misreads joins of temporaries.
std::string spelling_of(const OptionRow& row) {
    std::string text;
    if (row.short_name != '\0') {
        text.append(1, '-').append(1, row.short_name);
    } else {
        // Stands in for the dash and letter; the longer gap before "--" below stands in for the
        // comma, so the long names line up in one column.
        text.append(2, ' ');
    }
    if (!row.long_name.empty()) {
        text.append(row.short_name != '\0' ? ", --" : "  --").append(row.long_name);
        if (!row.value_name.empty()) text.append(1, '=').append(row.value_name);
    } else if (!row.value_name.empty()) {
        text.append(1, ' ').append(row.value_name);
    }
    return text;
}

constexpr std::string_view end_of_options = "--";
constexpr std::string_view end_of_options_help = "end of options: later arguments are file names";
constexpr std::string_view help_requests = "-h, -?, /h, /?";
constexpr std::string_view help_requests_help =
    "as the first argument: the short syntax on standard error";

void add_option_line(std::string& text, std::string_view spelling, std::string_view help,
                     size_t width) {
    text += "  ";
    text += spelling;
    // width must be at least spelling.size(), or the unsigned subtraction wraps to a huge count.
    // usage_text() sees to that by taking the maximum over every spelling it prints.
    text.append(width - spelling.size() + 2, ' ');
    text += help;
    text += '\n';
}

} // namespace

std::span<const OptionRow> option_rows() {
    return sondrix_options;
}

// The table is a parameter, so the rows given here and to usage_text() should be the same for the
// help to match what is accepted.
CommandLine parse_command_line(std::span<const char* const> args, std::span<const OptionRow> rows) {
    return Parser(args, rows).parse();
}

std::string usage_text(std::span<const OptionRow> rows) {
    std::vector<std::string> spellings;
    // These two spellings have no row in the table but are printed in the same column, so they
    // take part in the width. With the rows above it comes to 15, from "-r, --recursive", and "-c,
    // --console" is followed by 15 - 13 + 2 = 4 spaces.
    size_t width = std::max(end_of_options.size(), help_requests.size());
    for (const OptionRow& row : rows) {
        spellings.push_back(spelling_of(row));
        width = std::max(width, spellings.back().size());
    }
    std::string text = "Usage: sondrix [OPTION]... FILE...\n"
                       "Shows what music files contain: tracker modules, MPEG audio, RIFF WAVE.\n"
                       "Without -c the files are shown one by one in a full-screen viewer.\n"
                       "\n"
                       "Options:\n";
    for (size_t i = 0; i < rows.size(); ++i)
        add_option_line(text, spellings[i], rows[i].help, width);
    add_option_line(text, end_of_options, end_of_options_help, width);
    add_option_line(text, help_requests, help_requests_help, width);
    text += "\n"
            "FILE may hold the wildcards *, ? and [...] in its last part. Only the letter\n"
            "after a single dash counts: -cx is -c. Host invocation: sondrix /MEM<address>.\n"
            "\n"
            "Exit status: 0 done (also when some files could not be shown), 1 the syntax\n"
            "was shown or an option was used wrongly, 3 the report could not be written,\n"
            "8 not enough memory.\n"
            "\n"
            "Full documentation: man sondrix, and sondrix.txt in the documentation.\n";
    return text;
}

} // namespace sondrix
