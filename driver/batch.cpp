#include "driver/batch.h"

#include <algorithm>

#include "driver/archive_walk.h"
#include "driver/content_hash.h"
#include "driver/json_form.h"
#include "driver/list_form.h"
#include "driver/report.h"
#include "formats/module_info.h"
#include "text/text.h"

namespace sondrix {

namespace {

// The JSON and list forms' way of showing a file: its entry, one for each
// member of an archive, each written as soon as it is known.
class CatalogueShow final : public FileShow {
  public:
    CatalogueShow(bool with_hash, EntryWriter& writer, NoticedOutput& out, const BatchFile& file)
        : hash_(with_hash), writer_(writer), out_(out), given_(file.given), path_(file.found.path) {
    }
    ViewerAnswer show(OpenFile& file, Kind kind, MessageLocator& locator, ModuleInfo& info,
                      Deletable) override {
        CatalogueEntry& e = shown_.emplace();
        fill_identified_entry(e, info, kind, file.stream, locator);
        e.packer = file.unpacked_from;
        if (hash_) {
            ContentHash hash = content_hash_of(file);
            e.md5 = std::move(hash.md5);
            if (!e.md5) e.md5_failure = std::move(hash.failure);
        }
        e.given = given_;
        e.path = path_;
        return {};
    }

    // After a file's or a member's examination: the entry it was shown by,
    // or the one of a file not shown, when it is no archive.
    void examined(const FileOutcome& outcome, const std::string& archive,
                  const std::string& member) {
        if (outcome.found.kind && shown_) {
            shown_->archive = archive;
            shown_->member = member;
            writer_.write(out_, *shown_);
            shown_.reset();
            return;
        }
        if (outcome.found.kind || outcome.held_files) return;
        CatalogueEntry e = error_of(outcome.found.packed_module() ? CatalogueError::packed
                                                                  : CatalogueError::not_supported,
                                    archive, member);
        e.packer = outcome.found.packed;
        writer_.write(out_, e);
    }
    void add_unreadable(const std::string& archive, const std::string& member,
                        const std::string& reason) {
        CatalogueEntry e = error_of(CatalogueError::io, archive, member);
        e.error_text = reason;
        writer_.write(out_, e);
    }

  private:
    CatalogueEntry error_of(CatalogueError error, const std::string& archive,
                            const std::string& member) const {
        CatalogueEntry e = error_entry(error);
        e.given = given_;
        e.path = path_;
        e.archive = archive;
        e.member = member;
        return e;
    }

    bool hash_;
    EntryWriter& writer_;
    NoticedOutput& out_;
    std::string_view given_;
    const std::string& path_;
    std::optional<CatalogueEntry> shown_; // the last file shown, until it is named
};

// Hears of the members of an archive: notices kept in their place, and in
// the catalogue forms each member's entry, an archive that cannot be read
// on among them.
class BatchListener final : public MemberListener {
  public:
    // The report's notices name a member with folder before it (-r).
    BatchListener(NoticedOutput& output, CatalogueShow* catalogue, std::function<void()> after,
                  std::string folder = {})
        : output_(output), catalogue_(catalogue), after_member_(std::move(after)),
          folder_(std::move(folder)) {}
    void examined(const FileOutcome& outcome, const std::string& archive,
                  const std::string& name) override {
        if (catalogue_ == nullptr) {
            for (const std::string& line : outcome_notices(outcome, folder_ + name))
                output_.notice(line);
        } else {
            catalogue_->examined(outcome, archive, name);
        }
        after_member_();
    }
    // In the catalogue forms an object, as for any file that cannot be read.
    void unreadable(const std::string& archive, const std::string& name,
                    const std::string& reason) override {
        if (catalogue_ == nullptr) {
            output_.notice(unreadable_notice(folder_ + name, reason));
            return;
        }
        catalogue_->add_unreadable(archive, name, reason);
    }
    void not_read(const std::string& archive, const std::string& name, const std::string& reason,
                  const std::string& line) override {
        if (catalogue_ == nullptr) {
            output_.notice(line);
            return;
        }
        catalogue_->add_unreadable(archive, name, reason);
    }
    void notice(const std::string& line) override { output_.notice(line); }

  private:
    NoticedOutput& output_;
    CatalogueShow* catalogue_;
    std::function<void()> after_member_;
    std::string folder_;
};

} // namespace

std::vector<std::string> outcome_notices(const FileOutcome& outcome, const std::string& name) {
    std::vector<std::string> lines;
    if (outcome.removal_failure)
        lines.push_back(
            notice_text("Error deleting ", name.c_str(), " : ", *outcome.removal_failure));
    const Identification& found = outcome.found;
    if (found.packed == PackedKind::music_module_compressor) {
        lines.push_back(format_text("%-12s has been compressed with Music Module Compressor",
                                    name.substr(0, 29).c_str()));
        lines.push_back("Decompress it before using Sondrix");
    } else if (found.packed == PackedKind::powerpacker) {
        lines.push_back(format_text("%-12s has been crunched with PowerPacker", name.c_str()));
        lines.push_back("Decrunch it before using Sondrix");
    } else if (!found.kind && !outcome.held_files) {
        lines.push_back(notice_text("Error loading ", name.c_str(), " : Fileformat not supported"));
    }
    return lines;
}

CatalogueError open_error_of(const OpenError& error) {
    switch (error.number) {
    case open_error_missing:
        return CatalogueError::not_found;
    case open_error_denied:
        return CatalogueError::permission_denied;
    default:
        return CatalogueError::io;
    }
}

std::string open_failure_notice(const char* name, const OpenError& error) {
    // Any failure, whatever its reason, is one the user must see.
    return notice_text("Error opening ", name, " : ", open_error_reason(error));
}

CatalogueEntry open_failure_entry(const OpenError& error, std::string_view given,
                                  const std::string& path) {
    CatalogueEntry e = error_entry(open_error_of(error));
    if (e.error == CatalogueError::io) e.error_text = open_error_reason(error);
    e.given = given;
    e.path = path;
    return e;
}

void set_file_name(ModuleInfo& info, const std::string& name, size_t limit) {
    set_cell(info.file_name, std::min(limit + 1, sizeof info.file_name), name.c_str());
}

size_t files_per_handover(size_t handed, size_t untaken, unsigned threads) {
    size_t per_thread = std::max(handed / 2, untaken) / std::max(threads, 1u);
    return std::clamp<size_t>(per_thread, 1, most_files_per_handover);
}

void SpareTexts::give(std::string text) {
    // No room of its own to keep (one thread writes at once), or too much.
    if (text.capacity() <= std::string().capacity() || text.capacity() > largest_kept) return;
    std::lock_guard lock(mutex_);
    if (texts_.size() < most_kept) texts_.push_back(std::move(text));
}

std::string SpareTexts::take() {
    std::lock_guard lock(mutex_);
    if (texts_.empty()) return {};
    std::string text = std::move(texts_.back());
    texts_.pop_back();
    return text;
}

BatchWorker::BatchWorker(BatchChoice choice)
    : choice_(choice), info_(std::make_unique<ModuleInfo>()), entries_(choice.form, choice.list) {
    // The report shows only the rows; the catalogue forms read only the
    // listing.
    info_->name_keeping =
        choice_.form == OutputForm::report ? NameKeeping::rows_only : NameKeeping::listing_only;
}

BatchWorker::~BatchWorker() = default;

BatchResult BatchWorker::operator()(BatchFiles& files) {
    // One of many threads: on descriptors of its own, its opens and closes
    // do not wait for the others'.
    if (choice_.immediate == nullptr && !own_descriptors_asked_) {
        own_descriptors_asked_ = true;
        choice_.fs->use_own_descriptors();
    }
    BatchResult result;
    if (choice_.immediate == nullptr)
        result.output = RecordedOutput(choice_.terminal,
                                       choice_.spares ? choice_.spares->take() : std::string());
    result_ = &result;
    NoticedOutput& out =
        choice_.immediate ? static_cast<NoticedOutput&>(*choice_.immediate) : result.output;
    for (BatchFile& file : files) examine(file, out);
    result.examined = std::move(files);
    result_ = nullptr;
    return result;
}

// What an archive's members wrote so far goes out in its turn, and the
// members after it are recorded afresh.
void BatchWorker::hand_back_part() {
    if (choice_.immediate != nullptr || !choice_.partial || result_ == nullptr ||
        result_->output.bytes() < part_bytes)
        return;
    BatchResult part;
    part.output = std::move(result_->output);
    result_->output =
        RecordedOutput(choice_.terminal, choice_.spares ? choice_.spares->take() : std::string());
    choice_.partial(std::move(part));
}

void BatchWorker::examine(BatchFile& item, NoticedOutput& out) {
    OpenError error;
    OpenedFile opened = open_found(*choice_.fs, item.found, error, Removal::not_offered);
    if (opened.source) {
        // The name was made on the walking thread, which frees it: on one
        // thread it is taken, on several copied, as freeing it here would
        // take a lock on that thread's heap.
        std::string name =
            choice_.immediate ? std::move(item.found.name) : std::string(item.found.name);
        examine_opened({std::move(opened.source), std::move(name), std::move(opened.removal)}, item,
                       out);
        return;
    }
    // Replaced by a directory, FIFO or device since the walk: not a match.
    if (error.not_regular) return;
    if (choice_.form != OutputForm::report) {
        entries_.write(out, open_failure_entry(error, item.given, item.found.path));
        return;
    }
    set_file_name(*info_, item.found.name, item.name_limit);
    out.notice(open_failure_notice(info_->file_name, error));
}

void BatchWorker::examine_opened(IncomingFile file, const BatchFile& item, NoticedOutput& out) {
    ExamineOptions options = choice_.examine;
    options.hash = choice_.hash;
    if (choice_.form == OutputForm::report) {
        const std::string& path = item.found.path;
        if (choice_.name_folders) options.folder = path.substr(0, path.rfind('/') + 1);
        ConsoleReport report(out, choice_.hash, options.pane_width);
        BatchListener listener(
            out, nullptr, [this] { hand_back_part(); }, options.folder);
        ArchiveContents contents(report, *info_, listener, options);
        options.contents = &contents;
        FileOutcome outcome = examine_file(std::move(file), report, *info_, options);
        const char* name = choice_.name_folders ? path.c_str() : info_->file_name;
        for (const std::string& line : outcome_notices(outcome, name)) out.notice(line);
        return;
    }
    CatalogueShow show(choice_.hash, entries_, out, item);
    BatchListener listener(out, &show, [this] { hand_back_part(); });
    ArchiveContents contents(show, *info_, listener, options);
    options.contents = &contents;
    FileOutcome outcome = examine_file(std::move(file), show, *info_, options);
    show.examined(outcome, "", "");
}

void EntryWriter::write(NoticedOutput& out, const CatalogueEntry& entry) {
    text_.clear();
    if (form_ == OutputForm::json) {
        append_json_line(text_, entry);
        out.write_utf8(text_);
    } else {
        append_list_row(text_, entry, list_);
        out.list_row(text_);
    }
}

} // namespace sondrix
