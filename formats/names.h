// The two generic name readers that fill name_list from current_descriptor
// and the handler tables, and the small helpers that handlers share.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace sondrix {

class Reader;
struct ModuleInfo;

void read_single_list(Reader& file, ModuleInfo& info);
void read_two_lists(Reader& file, ModuleInfo& info);

// Reads count items of item_size bytes, each stored with its bytes
// reversed. Returns the number of whole items read.
size_t read_big_endian(void* dst, size_t item_size, size_t count, Reader& stream);

// Handler tables. A table holds at most 65535 bytes; a count of 0 gives an
// empty table. Storage refused throws std::bad_alloc, which ends the run.
void alloc_offset_table(std::vector<uint32_t>& table, uint32_t count);
void alloc_byte_table(std::vector<uint8_t>& table, uint32_t count);
constexpr uint32_t max_table_bytes = 65535;

// Table entry i, or 0 past the table's end.
template <typename T> T table_entry(const std::vector<T>& table, size_t i) {
    return i < table.size() ? table[i] : T(0);
}
// Stores v at i when the table has room; a handler walking more items than
// it sized the table for simply stops recording.
template <typename T> void set_entry(std::vector<T>& table, size_t i, T v) {
    if (i < table.size()) table[i] = v;
}

void report_unsupported_version(ModuleInfo& info);

} // namespace sondrix
