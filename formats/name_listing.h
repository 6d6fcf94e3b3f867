// The names of a file as the name reader laid them out, numbered as the
// list shows them: what the report and the viewer show, kept in a form
// other outputs can read as well.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace sondrix {

// How the list area is headed: sample names only, instrument and sample
// names, or no names at all (audio details instead).
enum class ListForm : uint8_t { one_list, two_lists, none };

struct ListedName {
    int number = 0;
    std::string text;
};

struct ListedInstrument {
    ListedName name;
    std::vector<ListedName> samples; // those it owns, numbered from 1
};

struct NameListing {
    ListForm form = ListForm::none;
    // One list: every name. Two lists: the samples listed apart from the
    // instruments, beside them.
    std::vector<ListedName> samples;
    std::vector<ListedInstrument> instruments;

    // The names of the first list: the instruments of two lists, else all.
    size_t name_count() const;
    // Every sample, owned by an instrument or not.
    size_t sample_count() const;
    void clear();
};

} // namespace sondrix
