// What a handler found out about a file's names, handed to the name
// reader, which reads and lays them out: a table of fixed-size records, a
// list of places, two lists side by side, or instruments that own samples.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <variant>
#include <vector>

namespace sondrix {

// Where one name lies and how many bytes it has; what is shown is the part
// before its first zero byte.
struct NamePlace {
    uint64_t offset = 0;
    uint32_t width = 0;
};

// A place, or none for an entry the file lists without a name.
using NameList = std::vector<std::optional<NamePlace>>;

// count records of stride bytes from first on, each beginning with a name
// of width bytes.
struct NameTable {
    uint64_t first = 0;
    uint32_t stride = 0;
    uint32_t count = 0;
    uint32_t width = 0;
};

// Instruments in the left column, samples in the right, each numbered on
// its own. Zero bytes inside a name show as blanks.
struct SideBySide {
    NameList instruments;
    NameList samples;
};

// Each instrument with the samples it owns, shown beside it.
struct GroupedInstrument {
    std::optional<NamePlace> name;
    NameList samples;
};

// Builds the grouped lists. Samples are numbered by a count of 8 bits, so
// recording stops at 255 samples whatever the instruments claim; a sample
// left out is not counted for its instrument either.
class GroupedNames {
  public:
    static constexpr size_t max_samples = 255;

    GroupedNames() = default;
    // Instruments past 255 cannot be listed; the count keeps its low 8 bits.
    explicit GroupedNames(uint32_t instrument_count);

    void instrument(size_t i, std::optional<NamePlace> name);
    // Adds a sample to instrument i; false when it was left out.
    bool sample(size_t i, std::optional<NamePlace> name);

    const std::vector<GroupedInstrument>& instruments() const { return instruments_; }

  private:
    std::vector<GroupedInstrument> instruments_;
    size_t samples_ = 0;
};

// The handler has written the rows of the list itself (audio details).
struct OwnRows {};

// One list of names the handler unpacked: the places lie in bytes, not
// in the file.
struct UnpackedNames {
    std::vector<uint8_t> bytes;
    NameList names;
};

using NamePlan =
    std::variant<NameTable, NameList, SideBySide, GroupedNames, OwnRows, UnpackedNames>;

// A name stored with its length in front: the length as the one byte a
// name's width is kept in elsewhere, so a longer name shows cut.
NamePlace counted_name(uint64_t offset, uint32_t stored_length);

} // namespace sondrix
