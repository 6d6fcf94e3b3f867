// Where Ultra Tracker keeps what its handler and its pattern decoder both
// read: the version digit, the song text of 32-character lines, then the
// sample records (longer from version 4 on) and the order list.
#pragma once

#include <cstddef>
#include <cstdint>

namespace sondrix::ultra_tracker_layout {

constexpr uint64_t version_digit_offset = 14; // last byte of the signature
constexpr uint8_t wide_records_version = '4';
constexpr uint32_t record_size = 64;
constexpr uint32_t wide_record_size = 66;
constexpr uint64_t text_line_count_offset = 47;
constexpr uint32_t song_text_offset = 48;
constexpr uint8_t text_line_width = 32;
constexpr size_t order_list_size = 256;
constexpr uint8_t end_of_orders = 255;

} // namespace sondrix::ultra_tracker_layout
