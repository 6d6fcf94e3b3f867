// Funktracker modules ("Funk"): a packed date, the file's size, the form
// ("F2xx", "Fkxx", "Fvxx" with the channel count in its digits), the loop
// order, the 256-entry order list that ends at 0xFF, the pattern break
// list, then 64 instrument records of 32 bytes, each beginning with its
// 19-byte name. No song name is kept.
#include <algorithm>

#include "formats/format.h"
#include "formats/module_facts.h"
#include "formats/module_info.h"
#include "formats/order_list.h"
#include "formats/reader.h"
#include "formats/song_decoders.h"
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
constexpr uint8_t first_year = 10;                        // of the creation date, counted from 1980
constexpr uint64_t breaks_at = orders_at + order_entries; // the row each pattern ends on
constexpr uint32_t break_entries = 128;
constexpr uint64_t patterns_at = breaks_at + break_entries + 64 * 32;
constexpr uint16_t rows = 64;
constexpr uint32_t cell_size = 3;
constexpr uint8_t break_channel = 1;
constexpr uint8_t effect_extended = 0x0E;
constexpr uint8_t extended_speed = 0x0F;
constexpr uint8_t default_speed = 4;
constexpr uint8_t default_tempo = 125;
constexpr uint8_t tempo_change_mask = 0x3F; // in the info's last byte, behind one bit
constexpr uint8_t tempo_slower = 0x40;

struct Form {
    char text[4] = {};
    bool gold() const { return text[0] == 'F' && text[1] == '2'; }
    uint8_t channels() const {
        auto digit = [](char c) { return c >= '0' && c <= '9'; };
        bool counted = text[0] == 'F' && (gold() || text[1] == 'k' || text[1] == 'v') &&
                       digit(text[2]) && digit(text[3]);
        return counted ? static_cast<uint8_t>((text[2] - '0') * 10 + text[3] - '0')
                       : default_channels;
    }
};

Form read_form(Reader& stream) {
    Form form;
    stream.read_at(form_at, form.text, sizeof form.text);
    return form;
}

NamePlan read_funktracker(Reader& stream, ModuleInfo& info, MessageLocator&) {
    FormatDescriptor& d = info.current_descriptor;
    d.channel_count = read_form(stream).channels();
    d.song_length = count_entries_before(stream, orders_at, order_entries, end_of_orders);
    return d.names;
}

// Patterns of 64 rows of 3-byte cells, as many as the highest order names;
// each ends at the row its entry of the break list names. The speed is
// the only effect that times the song (EF x); Funktracker GOLD changes
// the tempo in the info's last byte, and the player runs at four fifths
// of it.
std::optional<Song> decode_funktracker_song(Reader& stream, const ModuleInfo&) {
    Song song;
    song.speed = default_speed;
    const Form form = read_form(stream);
    uint8_t info[4];
    uint8_t orders[order_entries];
    uint8_t breaks[break_entries];
    if (stream.read_at(info_at, info, sizeof info) != sizeof info ||
        stream.read_at(orders_at, orders, sizeof orders) != sizeof orders ||
        stream.read_at(breaks_at, breaks, sizeof breaks) != sizeof breaks) {
        song.cut = true;
        return song;
    }
    int tempo = default_tempo;
    if (form.gold()) {
        int change = (info[3] >> 1) & tempo_change_mask;
        tempo += (info[3] >> 1 & tempo_slower) != 0 ? -change : change;
    }
    song.tempo = 4 * tempo / 5;
    uint16_t patterns = 0;
    for (uint8_t order : orders) {
        if (order == end_of_orders) break;
        song.orders.push_back({OrderType::play, order});
        patterns = std::max<uint16_t>(patterns, order + 1u);
    }
    patterns = std::min<uint16_t>(patterns, break_entries);
    const uint16_t channels = std::max<uint8_t>(form.channels(), 1);
    std::vector<bool> played = played_patterns(song, patterns);
    song.patterns.resize(patterns);
    const uint64_t pattern_size = uint64_t{rows} * channels * cell_size;
    for (uint16_t n = 0; n < patterns; ++n) {
        Pattern& p = song.patterns[n];
        if (!played[n]) continue;
        PackedData data(stream, patterns_at + n * pattern_size, pattern_size);
        read_cell_rows(data, p, channels, cell_size, song,
                       [&](uint16_t row, size_t channel, const uint8_t* cell) {
                           if ((cell[1] & 0x0F) == effect_extended &&
                               cell[2] >> 4 == extended_speed && (cell[2] & 0x0F) != 0)
                               p.add(row, channel, Timing::set_speed, cell[2] & 0x0F);
                           if (channel == break_channel && row == breaks[n])
                               p.add(row, break_channel, Timing::pattern_break, 0);
                       });
    }
    return song;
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
    .decode_song = decode_funktracker_song,
    .read_facts = read_funktracker_facts,
};

} // namespace sondrix
