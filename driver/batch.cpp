#include "driver/batch.h"

#include "driver/content_hash.h"
#include "driver/report.h"
#include "formats/module_info.h"
#include "formats/text.h"

namespace sondrix {

namespace {

// The JSON and list forms' way of showing a file: its entry.
class CatalogueShow final : public FileShow {
  public:
    explicit CatalogueShow(bool with_hash) : hash_(with_hash) {}
    ViewerAnswer show(OpenFile& file, Kind kind, MessageLocator& locator,
                      ModuleInfo& info) override {
        entry = identified_entry(info, kind, file.stream, locator);
        if (hash_) entry->md5 = md5_hex(file.source);
        return {};
    }
    std::optional<CatalogueEntry> entry;

  private:
    bool hash_;
};

} // namespace

std::vector<std::string> outcome_notices(const FileOutcome& outcome, ModuleInfo& info) {
    std::vector<std::string> lines;
    if (outcome.removal_failure)
        lines.push_back(format_text("Error deleting %-12s : %s", info.file_name,
                                    outcome.removal_failure->c_str()));
    const Identification& found = outcome.found;
    if (found.packed == PackedKind::music_module_compressor) {
        info.file_name[29] = '\0';
        lines.push_back(
            format_text("%-12s has been compressed with Music Module Compressor", info.file_name));
        lines.push_back("Decompress it before using Sondrix");
    } else if (found.packed == PackedKind::powerpacker) {
        lines.push_back(format_text("%-12s has been crunched with PowerPacker", info.file_name));
        lines.push_back("Decrunch it before using Sondrix");
    } else if (!found.kind) {
        lines.push_back(
            format_text("Error loading %-12s : Fileformat not supported", info.file_name));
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

BatchWorker::BatchWorker(BatchChoice choice)
    : choice_(choice), info_(std::make_unique<ModuleInfo>()) {}

BatchWorker::~BatchWorker() = default;

BatchResult BatchWorker::operator()(BatchFile& item) {
    BatchResult result;
    result.report = RecordedOutput(choice_.terminal);
    if (choice_.form == OutputForm::report) {
        ConsoleReport report(result.report, choice_.hash);
        FileOutcome outcome = examine_file(std::move(item.file), report, *info_, choice_.examine);
        result.notices = outcome_notices(outcome, *info_);
        return result;
    }
    CatalogueShow show(choice_.hash);
    FileOutcome outcome = examine_file(std::move(item.file), show, *info_, choice_.examine);
    CatalogueEntry entry;
    if (show.entry) {
        entry = std::move(*show.entry);
    } else if (outcome.found.packed_module()) {
        entry = error_entry(CatalogueError::packed);
        entry.packer = outcome.found.packed;
    } else {
        entry = error_entry(CatalogueError::not_supported);
    }
    entry.given = std::move(item.given);
    entry.path = std::move(item.path);
    result.entry = std::move(entry);
    return result;
}

} // namespace sondrix
