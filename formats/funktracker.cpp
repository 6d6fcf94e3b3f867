// Funktracker modules ("Funk"): a packed date, the file's size, the form
// ("F2xx", "Fkxx", "Fvxx" with the channel count in its digits), the loop
// order, the 256-entry order list that ends at 0xFF, the pattern break
// list, then 64 instrument records of 32 bytes, each beginning with its
// 19-byte name. No song name is kept.
#include "formats/format.h"
#include "formats/module_facts.h"
#include "formats/module_info.h"
#include "formats/order_list.h"
#include "formats/reader.h"
#include "text/text.h"

namespace sondrix {

namespace {

constexpr uint64_t info_at = 4;
constexpr uint64_t file_size_at = 8;
constexpr uint64_t form_at = 12;
constexpr uint64_t orders_at = 17;
constexpr uint32_t order_entries = 256;
constexpr uint8_t end_of_orders = 0xFF;
constexpr uint8_t default_channels = 8;
constexpr uint32_t min_file_size = 1024;
constexpr uint8_t first_year = 10; // of the creation date, counted from 1980

NamePlan read_funktracker(Reader& stream, ModuleInfo& info, MessageLocator&) {
    FormatDescriptor& d = info.current_descriptor;
    char form[4] = {};
    stream.read_at(form_at, form, sizeof form);
    auto digit = [](char c) { return c >= '0' && c <= '9'; };
    bool counted = form[0] == 'F' && (form[1] == '2' || form[1] == 'k' || form[1] == 'v') &&
                   digit(form[2]) && digit(form[3]);
    d.channel_count =
        counted ? static_cast<uint8_t>((form[2] - '0') * 10 + form[3] - '0') : default_channels;
    d.song_length = count_entries_before(stream, orders_at, order_entries, end_of_orders);
    return d.names;
}

// The mark, a creation year from 1990 on, a CPU and sound card in range,
// and the file's own size.
bool detect_funktracker(const Probe& probe) {
    if (!probe.is(0, "Funk") || !probe.has(file_size_at + 4)) return false;
    uint8_t year = probe.at(info_at + 1) >> 1;
    uint8_t hardware = probe.at(info_at + 2);
    uint32_t size = get_u32le(probe.head() + file_size_at);
    return year >= first_year && (hardware >> 4) <= 7 && (hardware & 0x0F) <= 9 &&
           size >= min_file_size && size == probe.size();
}

constexpr std::string_view funktracker_extensions[] = {"fnk"};

// "F2" is Funktracker Gold's form, "Fk" and "Fv" the first Funktracker's
// (fixed and variable channels).
void read_funktracker_facts(Reader& stream, const ModuleInfo& info, ModuleFacts& facts) {
    char form[2];
    if (stream.read_at(form_at, form, sizeof form) != sizeof form) return;
    if (form[0] == 'F' && form[1] == '2') facts.tracker = "Funktracker Gold";
    if (form[0] == 'F' && (form[1] == 'k' || form[1] == 'v')) facts.tracker = "Funktracker";
    facts.orders = info.current_descriptor.song_length;
    facts.initial_speed = 4;
    count_used_slots(info.names, facts);
}

} // namespace

extern const Format funktracker_format = {
    .kind = Kind::funktracker,
    .id = "funktracker",
    .descriptor = {.type_name = "Funktracker",
                   .names = {.first = 401, .stride = 32, .count = 64, .width = 19}},
    .extensions = funktracker_extensions,
    .detect = detect_funktracker,
    .read = read_funktracker,
    .decode_song = no_song_decoder,
    .read_facts = read_funktracker_facts,
};

} // namespace sondrix
