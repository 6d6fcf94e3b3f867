// The runs that write (the report with -c, --json, --list) rather than
// show: every file is examined by a worker with a record of its own, on as
// many threads as asked, and what it writes is kept until its turn, so the
// output is the same on one thread or on many.
#pragma once

#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "driver/catalogue_entry.h"
#include "driver/enumerate.h"
#include "driver/examine.h"
#include "driver/list_form.h"
#include "driver/options.h"
#include "driver/ordered_pool.h"
#include "driver/recorded_output.h"

namespace sondrix {

struct ModuleInfo;

// How much of a file's name a notice of a failed open shows: less for the
// first match of an argument, as the classic report has it.
inline constexpr size_t first_match_name_limit = 25;
inline constexpr size_t match_name_limit = 39;

// A file to open and examine, with the argument that found it.
struct BatchFile {
    FoundFile found;
    std::string_view given; // the argument, kept by the run for all its files
    size_t name_limit = match_name_limit;
};

// Files are handed to a worker a few at a time: one hand-over per file
// would cost more than examining it.
using BatchFiles = std::vector<BatchFile>;

// The files a hand-over gathers: one at first, so that the few files of a
// short list (costly ones, perhaps) go to as many threads; then more as
// files are handed over (half the files so far per thread) or wait untaken
// (as many as wait per thread), up to the most, where a hand-over's
// wake-up costs little beside its files.
inline constexpr size_t most_files_per_handover = 128;
size_t files_per_handover(size_t handed, size_t untaken, unsigned threads);

// What a few files (with the members of archives), or one notice of the
// walk, give.
struct BatchResult {
    // The report form's text, the JSON lines or the list's rows, with the
    // notices among them.
    RecordedOutput output;
    // The files examined, handed back to be freed and their room used again
    // by the thread that made them: memory freed on the thread that took it
    // costs the allocator little, on another one a lock and a merge.
    BatchFiles examined;
};

// The texts of results already written, for the workers' next results:
// their memory is then freed and taken on one thread rather than two.
class SpareTexts {
  public:
    void give(std::string text);
    // A spare text's memory, or an empty one.
    std::string take();

  private:
    static constexpr size_t most_kept = 32;
    static constexpr size_t largest_kept = 1 << 20;
    std::mutex mutex_;
    std::vector<std::string> texts_;
};

// The run's own output with its notices, for one thread: there each file's
// turn comes at once, so what it writes need not be kept for it.
class ImmediateOutput final : public NoticedOutput {
  public:
    using Notice = std::function<void(const std::string&)>;
    ImmediateOutput(OutputStream& out, Notice notice, Notice row)
        : out_(out), notice_(std::move(notice)), row_(std::move(row)) {}
    void write(std::string_view bytes) override { out_.write(bytes); }
    void write_field(std::string_view bytes) override { out_.write_field(bytes); }
    void write_field_line(std::string_view bytes) override { out_.write_field_line(bytes); }
    void write_utf8(std::string_view text) override { out_.write_utf8(text); }
    bool is_terminal() const override { return out_.is_terminal(); }
    bool flush() override { return true; } // the run sends its output at the end
    void notice(std::string_view line) override { notice_(std::string(line)); }
    void list_row(std::string_view fields) override { row_(std::string(fields)); }

  private:
    OutputStream& out_;
    Notice notice_;
    Notice row_;
};

// Writes each entry of the JSON and list forms as it comes: a JSON line, or
// a row for the run's list.
class EntryWriter {
  public:
    EntryWriter(OutputForm form, ListChoice list) : form_(form), list_(std::move(list)) {}
    void write(NoticedOutput& out, const CatalogueEntry& entry);

  private:
    OutputForm form_;
    ListChoice list_;
    std::string text_; // its room kept from entry to entry
};

struct BatchChoice {
    OutputForm form = OutputForm::report;
    bool hash = false;
    bool terminal = false; // the report goes to a terminal
    ExamineOptions examine;
    FileSystem* fs = nullptr; // the files are opened by the workers
    SpareTexts* spares = nullptr;
    // With one thread: written here at once rather than kept in the result.
    ImmediateOutput* immediate = nullptr;
    // With several: a part of a file's result, handed back in its turn
    // while the file is still examined (an archive of many members).
    std::function<void(BatchResult)> partial;
    // -r: the report and its notices name each file with its folder.
    bool name_folders = false;
    // --list: how the workers make its rows.
    ListChoice list;
};

class BatchWorker {
  public:
    explicit BatchWorker(BatchChoice choice);
    ~BatchWorker();
    BatchResult operator()(BatchFiles& files);

  private:
    // A result grown past this much of a file's members goes out in parts.
    static constexpr size_t part_bytes = 256 << 10;
    void hand_back_part();
    void examine(BatchFile& file, NoticedOutput& out);
    void examine_opened(IncomingFile file, const BatchFile& item, NoticedOutput& out);

    BatchChoice choice_;
    std::unique_ptr<ModuleInfo> info_; // large: one per worker, not per file
    EntryWriter entries_;
    BatchResult* result_ = nullptr; // the one being made
    bool own_descriptors_asked_ = false;
};

using BatchPool = OrderedPool<BatchFiles, BatchResult, BatchWorker>;

// The message lines about a file that was not shown, and about a failed
// removal. name is the file's name, or for a member of an archive its
// whole name.
std::vector<std::string> outcome_notices(const FileOutcome& outcome, const std::string& name);

// The error of an entry for a file that could not be opened.
CatalogueError open_error_of(const OpenError& error);

// What a file that could not be opened gives: the notice, with its name
// as it stands in the record, or the entry of the JSON and list forms.
std::string open_failure_notice(const char* name, const OpenError& error);
CatalogueEntry open_failure_entry(const OpenError& error, std::string_view given,
                                  const std::string& path);

// The record's file name, cut to limit characters.
void set_file_name(ModuleInfo& info, const std::string& name, size_t limit);

} // namespace sondrix
