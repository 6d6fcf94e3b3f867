// Scream Tracker 2 (.stm). The descriptor row gives the 31 sample names
// (12 bytes from offset 48, stride 32); the handler counts the song length
// in the 64-byte order list that follows the sample records.
#include <cstdint>

#include "formats/handlers.h"
#include "formats/module_info.h"
#include "formats/reader.h"

namespace sondrix {

namespace {

constexpr uint64_t order_list_offset = 1040; // 48 + 31 * 32
constexpr size_t order_list_size = 64;
constexpr uint8_t last_pattern = 98; // anything higher ends the song

} // namespace

NamePlan read_scream_tracker_2(Reader& stream, ModuleInfo& info, MessageLocator&) {
    uint8_t orders[order_list_size];
    size_t got = stream.read_at(order_list_offset, orders, sizeof orders);
    int16_t length = 0;
    while (static_cast<size_t>(length) < got && orders[length] <= last_pattern) ++length;
    info.current_descriptor.song_length = length;
    return info.current_descriptor.names;
}

} // namespace sondrix
