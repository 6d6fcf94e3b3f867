// Where Composer 669 and Extended 669 keep what the handler and the
// pattern decoder both read: the song text, the counts, the order, speed
// and break lists, then the sample records.
#pragma once

#include <cstddef>
#include <cstdint>

namespace sondrix::composer_669_layout {

constexpr uint64_t song_text_offset = 2;
constexpr uint32_t song_text_length = 108;
constexpr uint64_t sample_count_offset = 110; // samples, patterns, loop order
constexpr uint64_t order_list_offset = 113;
constexpr uint64_t speed_list_offset = 241;
constexpr uint64_t break_list_offset = 369;
constexpr size_t list_size = 128;
constexpr uint64_t samples_offset = 497;
constexpr uint64_t sample_record_size = 25;

} // namespace sondrix::composer_669_layout
