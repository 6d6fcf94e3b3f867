// The handler side of the two-list reader's grouped layout: instruments in
// order, each with the samples it owns beside it. Sample names are recorded
// in the order the layout shows them. sample_count has 8 bits, so the
// recording stops at 255 samples whatever the instruments claim; a sample
// left out is not counted for its instrument either, so the layout never
// shows a line for a sample that was not recorded.
#pragma once

#include <cstddef>
#include <cstdint>

namespace sondrix {

struct ModuleInfo;

constexpr uint32_t max_recorded_samples = 255;

class GroupedLists {
  public:
    // Sets name_count and allocates the tables for that many instruments.
    // names_have_lengths: the format gives every name its own length
    // (name_width 0) rather than the descriptor's common width.
    GroupedLists(ModuleInfo& info, uint32_t instrument_count, bool names_have_lengths);

    void instrument(size_t i, uint32_t name_offset, uint8_t name_length = 0);
    // Adds a sample to instrument i; false when it was left out.
    bool sample(size_t i, uint32_t name_offset, uint8_t name_length = 0);

  private:
    ModuleInfo& info_;
    bool lengths_;
};

} // namespace sondrix
