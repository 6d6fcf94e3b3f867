// An in-memory file through the per-file sequence with its archive walk:
// every member examined and given the console report, as a console run
// does, archives inside it opened one level deep.
#include <cstddef>
#include <cstdint>
#include <memory>

#include "driver/archive_walk.h"
#include "driver/examine.h"
#include "driver/report.h"
#include "formats/module_info.h"

using namespace sondrix;

namespace {

// The report is made and dropped.
class Discard final : public OutputStream {
  public:
    void write(std::string_view) override {}
    bool is_terminal() const override { return false; }
    bool flush() override { return true; }
};

class Quiet final : public MemberListener {
  public:
    void examined(const FileOutcome&, const std::string&, const std::string&) override {}
    void unreadable(const std::string&, const std::string&, const std::string&) override {}
    void not_read(const std::string&, const std::string&, const std::string&,
                  const std::string&) override {}
    void notice(const std::string&) override {}
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // One record for the whole run, as in a real run.
    static ModuleInfo* info = new ModuleInfo;
    Discard out;
    ConsoleReport report(out);
    Quiet quiet;
    ExamineOptions options;
    ArchiveContents contents(report, *info, quiet, options);
    options.contents = &contents;
    examine_file({std::make_unique<MemorySource>(data, size), "fuzz.zip", nullptr}, report, *info,
                 options);
    return 0;
}
