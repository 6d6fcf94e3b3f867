/*
 * Builds the grouped name lists within 8-bit limits on instruments, samples in total and a counted
 * name's width.
 */
#include "formats/name_plan.h"

#include <algorithm>

namespace sondrix {

namespace {

constexpr uint32_t max_counted_width = 255;

} // namespace

// A count of 300 leaves 44 entries, and 256 leaves none.
GroupedNames::GroupedNames(uint32_t instrument_count)
    : instruments_(static_cast<uint8_t>(instrument_count)) {}

void GroupedNames::instrument(size_t i, std::optional<NamePlace> name) {
    if (i < instruments_.size()) instruments_[i].name = name;
}

bool GroupedNames::sample(size_t i, std::optional<NamePlace> name) {
    // The limit spans all instruments together, not each one.
    if (i >= instruments_.size() || samples_ >= max_samples) return false;
    instruments_[i].samples.push_back(name);
    ++samples_;
    return true;
}

NamePlace counted_name(uint64_t offset, uint32_t stored_length) {
    return NamePlace{offset, std::min(stored_length, max_counted_width)};
}

} // namespace sondrix
