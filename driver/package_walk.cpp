/*
 * Tells a package by its first byte, lists its music objects and passes each to examine_file as a
 * PartSource, a window that reads straight from the package's own source.
 */
#include "driver/package_walk.h"

#include <algorithm>

#include "driver/archive.h"
#include "formats/unreal_package.h"

namespace sondrix {

namespace {

// A part of another source, read through it.
class PartSource final : public ByteSource {
  public:
    PartSource(ByteSource& whole, uint64_t offset, uint64_t size)
        : whole_(whole), offset_(offset), size_(size) {}
    uint64_t size() const override { return size_; }

  protected:
    // Offsets count from the part's start. With size_ 100, a read of 16 at 90 is cut to 10; the
    // test above the subtraction keeps it from wrapping.
    size_t read_outside_window(uint64_t offset, void* dst, size_t n) override {
        if (offset >= size_) return 0;
        return whole_.read_at(offset_ + offset, dst,
                              static_cast<size_t>(std::min<uint64_t>(n, size_ - offset)));
    }

  private:
    // Held by reference: the whole source must outlive the part.
    ByteSource& whole_;
    uint64_t offset_;
    uint64_t size_;
};

constexpr uint8_t package_mark_byte = 0xC1;

} // namespace

std::optional<ViewerResult> walk_package(ByteSource& source, const IncomingFile& file,
                                         FileShow& show, ModuleInfo& info, MemberListener& listener,
                                         const ExamineOptions& options) {
    uint8_t first = 0;
    // An empty file fails the read here and is no package either.
    if (source.read_at(0, &first, 1) != 1 || first != package_mark_byte) return std::nullopt;
    Reader reader(source);
    std::optional<std::vector<PackageMusic>> music = read_package_music(reader);
    if (!music) return std::nullopt;
    const std::string& name = file.notice_name();
    for (const PackageMusic& m : *music) {
        std::string member = name + "/" + shown_name(m.name.c_str());
        if (!m.offset) {
            listener.unreadable(name, member, no_module_data);
            continue;
        }
        IncomingFile incoming(std::make_unique<PartSource>(source, *m.offset, m.size),
                              last_part(member), nullptr);
        // Copied, not moved: the listener still needs member afterwards.
        incoming.member_name = member;
        incoming.depth = file.depth + 1;
        FileOutcome outcome = examine_file(std::move(incoming), show, info, options);
        listener.examined(outcome, name, member);
        // The listener hears of this member before a quit ends the walk.
        if (outcome.answer.result == ViewerResult::quit) return ViewerResult::quit;
    }
    // A package with an empty music list also ends here.
    return ViewerResult::next;
}

} // namespace sondrix
