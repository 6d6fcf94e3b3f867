// Scream Tracker 2 (.stm). The descriptor row gives the 31 sample names
// (12 bytes from offset 48, stride 32); the handler counts the song length
// in the 64-byte order list that follows the sample records.
#include <cstdint>

#include "formats/format.h"
#include "formats/module_info.h"
#include "formats/reader.h"
#include "formats/scream_tracker_orders.h"

namespace sondrix {

namespace {

constexpr uint64_t order_list_offset = 1040; // 48 + 31 * 32
constexpr size_t order_list_size = 64;

} // namespace

NamePlan read_scream_tracker_2(Reader& stream, ModuleInfo& info, MessageLocator&) {
    uint8_t orders[order_list_size];
    size_t got = stream.read_at(order_list_offset, orders, sizeof orders);
    info.current_descriptor.song_length = scream_tracker_song_length(orders, got);
    return info.current_descriptor.names;
}

constexpr std::string_view scream_tracker_2_extensions[] = {"stm"};

// The mark at offset 28, then a zero byte at offset 12 of each of the 31
// sample records. A record past the end leaves the last byte read
// standing, as the test always did.
bool detect_scream_tracker_2(const Probe& probe) {
    if (!probe.has(30) || probe.at(28) != 0x1A || probe.at(29) != 2) return false;
    uint8_t last = probe.at(28);
    for (size_t i = 0; i < 31; ++i) {
        size_t at = 60 + 32 * i;
        if (probe.has(at + 1)) last = probe.at(at);
        if (last != 0) break;
    }
    return last == 0;
}

// Who made it, in formats/header_facts.cpp.
void read_scream_tracker_2_facts(Reader& stream, const ModuleInfo& info, ModuleFacts& facts);

extern const Format scream_tracker_2_format = {
    .kind = Kind::scream_tracker_2,
    .id = "scream_tracker_2",
    .descriptor = {.type_name = "Screamtracker 2",
                   .channel_count = 4,
                   .song_name_length = 21,
                   .names = {.first = 48, .stride = 32, .count = 31, .width = 12}},
    .extensions = scream_tracker_2_extensions,
    .detect = detect_scream_tracker_2,
    .read = read_scream_tracker_2,
    .decode_song = no_song_decoder,
    .read_facts = read_scream_tracker_2_facts,
};

} // namespace sondrix
