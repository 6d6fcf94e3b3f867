// The archive layer on an in-memory file: every member examined and
// reported as a console run does, archives inside it opened one level deep.
#include <cstddef>
#include <cstdint>
#include <memory>

#include "driver/archive_walk.h"
#include "driver/examine.h"
#include "driver/report.h"
#include "formats/module_info.h"

using namespace sondrix;

namespace {

class Examiner final : public MemberExaminer {
  public:
    bool examine_member(std::unique_ptr<ByteSource> source, const std::string& name,
                        int depth) override {
        OpenFile file(std::move(source));
        set_cell(info_.file_name, sizeof info_.file_name, last_part(name).c_str());
        MessageLocator locator;
        Identification found = identify_file(file, info_, locator);
        if (found.kind) {
            std::string report = console_report_main(info_);
            if (locator.offset != 0) report += console_report_message(file.stream, locator, info_);
        } else if (!found.packed_module()) {
            walk_archive(file.source, name, depth, pool_, *this);
        }
        return true;
    }
    void notice(const std::string&) override {}

    UnpackPool pool_;

  private:
    ModuleInfo info_;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static Examiner* examiner = new Examiner;
    MemorySource source(data, size);
    walk_archive(source, "fuzz.zip", 0, examiner->pool_, *examiner);
    return 0;
}
