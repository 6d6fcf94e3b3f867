/*
 * Counts and empties the listing, whose form decides which list comes first.
 */
#include "formats/name_listing.h"

namespace sondrix {

size_t NameListing::name_count() const {
    return form == ListForm::two_lists ? instruments.size() : samples.size();
}

size_t NameListing::sample_count() const {
    size_t count = samples.size();
    // Two samples listed apart and instruments owning 3 and 1 give 6.
    for (const ListedInstrument& instrument : instruments) count += instrument.samples.size();
    return count;
}

void NameListing::clear() {
    form = ListForm::none;
    samples.clear();
    instruments.clear();
}

} // namespace sondrix
