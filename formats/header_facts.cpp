// Who made a module, for the kinds whose header says it in a version byte
// or a tracker's name, and the counts those headers give.
#include <cstring>
#include <string_view>

#include "formats/module_facts.h"
#include "formats/module_info.h"
#include "formats/order_list.h"
#include "formats/reader.h"
#include "text/charset.h"
#include "text/text.h"

namespace sondrix {

namespace {

bool is(const uint8_t* field, std::string_view text) {
    return std::memcmp(field, text.data(), text.size()) == 0;
}

// Major and minor version as the two nibbles of a byte: "1.0".
std::string nibbles(uint8_t v) {
    return format_text("%u.%u", v >> 4, v & 0x0F);
}

} // namespace

// Composer 669 ("if") and its extension by Unis ("JN"): sample and pattern
// counts, the order list up to its end marker 255, each pattern's speed.
void read_composer_669_facts(Reader& stream, const ModuleInfo& info, ModuleFacts& facts) {
    constexpr size_t counts_field = 110;
    constexpr size_t orders_field = 113;
    constexpr size_t speeds_field = 241;
    constexpr size_t order_count = 128;
    constexpr uint64_t samples_field = 497;
    constexpr size_t sample_size = 25; // name (13), length, loop start, loop end
    constexpr uint32_t no_loop_end = 0xFFFFF;
    uint8_t h[speeds_field + 1];
    if (stream.read_at(0, h, sizeof h) != sizeof h) return;
    facts.tracker = is(h, "JN") ? "UNIS 669" : "Composer 669";
    facts.patterns = h[counts_field + 1];
    int orders = 0;
    while (orders < int(order_count) && h[orders_field + orders] != order_end) ++orders;
    facts.orders = orders;
    facts.initial_speed = h[speeds_field];
    uint8_t s[sample_size];
    for (uint8_t i = 0; i < h[counts_field]; ++i) {
        if (stream.read_at(samples_field + sample_size * i, s, sizeof s) != sizeof s) break;
        SampleFacts f;
        f.number = static_cast<uint16_t>(i + 1);
        f.length = get_u32le(s + 13);
        uint32_t loop_end = get_u32le(s + 21);
        set_loop(f, loop_end != no_loop_end, get_u32le(s + 17), loop_end);
        facts.samples.push_back(f);
    }
    count_used_slots(info.names, facts);
}

// MultiTracker: "MTM" and the version byte, the last pattern and order
// numbers, and the sample records: name (22), length, loop start and end
// (4 bytes each, bytes), finetune, volume, attributes (bit 0: 16 bits).
void read_multitracker_facts(Reader& stream, const ModuleInfo& info, ModuleFacts& facts) {
    constexpr size_t header_size = 66;
    constexpr size_t sample_size = 37;
    uint8_t h[header_size];
    if (stream.read_at(0, h, sizeof h) != sizeof h) return;
    facts.format_version = nibbles(h[3]);
    facts.tracker = "MultiTracker " + facts.format_version;
    facts.patterns = h[26] + 1;
    facts.orders = h[27] + 1;
    uint8_t s[sample_size];
    for (uint8_t i = 0; i < h[30]; ++i) {
        if (stream.read_at(header_size + sample_size * i, s, sizeof s) != sizeof s) break;
        SampleFacts f;
        f.number = static_cast<uint16_t>(i + 1);
        f.bits = (s[36] & 1) != 0 ? 16 : 8;
        uint32_t frame = f.bits / 8;
        f.length = get_u32le(s + 22) / frame;
        set_loop(f, true, get_u32le(s + 26) / frame, get_u32le(s + 30) / frame);
        f.finetune = static_cast<int16_t>(((s[34] & 0x0F) ^ 8) - 8);
        f.volume = s[35];
        facts.samples.push_back(f);
    }
    count_used_slots(info.names, facts);
}

// Poly Tracker: the version word after the song name, and the counts of
// the Scream Tracker 3 header it took over.
void read_poly_tracker_facts(Reader& stream, const ModuleInfo&, ModuleFacts& facts) {
    constexpr uint64_t order_list = 96;
    uint8_t h[40];
    if (stream.read_at(0, h, sizeof h) != sizeof h) return;
    facts.format_version = format_text("%X.%02X", h[30], h[29]);
    facts.tracker = "PolyTracker " + facts.format_version;
    facts.patterns = get_u16le(h + 36);
    stream.seek(order_list);
    facts.orders = count_order_entries(stream, get_u16le(h + 32));
}

// Ultra Tracker: "MAS_UTrack_V00" and a digit, the format's version; each
// came with one release of the tracker.
void read_ultra_tracker_facts(Reader& stream, const ModuleInfo&, ModuleFacts& facts) {
    constexpr const char* releases[] = {"<1.4", "1.4", "1.5", "1.6"};
    uint8_t version;
    if (!stream.seek(14) || !stream.u8(version) || version < '1' || version > '4') return;
    facts.format_version = std::string(1, static_cast<char>(version));
    facts.tracker = std::string("UltraTracker ") + releases[version - '1'];
}

// Digitrakker: "DMDL" and the version byte.
void read_digitrakker_facts(Reader& stream, const ModuleInfo&, ModuleFacts& facts) {
    uint8_t version;
    if (!stream.seek(4) || !stream.u8(version)) return;
    facts.format_version = nibbles(version);
    if (version == 0x11) facts.tracker = "Digitrakker 3";
    if (version == 0x10) facts.tracker = "Digitrakker 2.3";
    if (version == 0x00) facts.tracker = "Digitrakker 2.0 - 2.2b"; // no 1.x was released
}

// Scream Tracker 2: the tracker's name at 20, its version at 30 and 31.
void read_scream_tracker_2_facts(Reader& stream, const ModuleInfo&, ModuleFacts& facts) {
    uint8_t h[32];
    if (stream.read_at(0, h, sizeof h) != sizeof h) return;
    const uint8_t* name = h + 20;
    facts.format_version = format_text("%u.%02u", h[30], h[31]);
    if (is(name, "!Scream!")) facts.tracker = "Scream Tracker " + facts.format_version;
    if (is(name, "BMOD2STM")) facts.tracker = "BMOD2STM";
    if (is(name, "WUZAMOD!")) facts.tracker = "Wuzamod";
    if (is(name, "SWavePro")) facts.tracker = "SoundWave Pro";
}

// Scream Tracker 1.10: Scream Tracker 2's tags, and the one the tracker
// itself wrote, "PCSTV", or none.
void read_scream_tracker_1_facts(Reader& stream, const ModuleInfo& info, ModuleFacts& facts) {
    read_scream_tracker_2_facts(stream, info, facts);
    uint8_t tag[5];
    if (stream.read_at(20, tag, sizeof tag) != sizeof tag) return;
    if (is(tag, "PCSTV") || tag[0] == 0) facts.tracker = "Scream Tracker " + facts.format_version;
}

// MED/OctaMED: "MMD" and the structure's version, each the one a
// generation of the program introduced.
void read_med_facts(Reader& stream, const ModuleInfo& info, ModuleFacts& facts) {
    uint8_t version;
    if (!stream.seek(3) || !stream.u8(version) || version < '0' || version > '3') return;
    facts.format_version = std::string("MMD") + static_cast<char>(version);
    switch (version) {
    case '0':
        facts.tracker =
            info.current_descriptor.channel_count > 4 ? "OctaMED v2.10 (MMD0)" : "MED v2 (MMD0)";
        break;
    case '1':
        facts.tracker = "OctaMED v4 (MMD1)";
        break;
    case '2':
        facts.tracker = "OctaMED v5 (MMD2)";
        break;
    default:
        facts.tracker = "OctaMED Soundstudio (MMD3)";
    }
}

// Farandole Composer: the version byte after the song name.
void read_farandole_facts(Reader& stream, const ModuleInfo&, ModuleFacts& facts) {
    uint8_t version;
    if (!stream.seek(49) || !stream.u8(version)) return;
    facts.format_version = nibbles(version);
}

// X-Tracker's DMF: the version byte and the tracker's name.
void read_x_tracker_facts(Reader& stream, const ModuleInfo&, ModuleFacts& facts) {
    uint8_t h[13];
    if (stream.read_at(0, h, sizeof h) != sizeof h) return;
    facts.format_version = format_text("%u", h[4]);
    facts.tracker = field_text(h + 5, 8);
}

// Extreme's Tracker: "Extreme" and the version, minor byte first.
void read_extreme_tracker_facts(Reader& stream, const ModuleInfo&, ModuleFacts& facts) {
    uint8_t v[2];
    if (stream.read_at(7, v, sizeof v) != sizeof v) return;
    facts.format_version = format_text("%u.%u", v[1], v[0]);
    facts.tracker = "Extreme's Tracker " + facts.format_version;
}

// Velvet Studio: "AMShdr", the song name with its length byte, then the
// version, minor byte first.
void read_velvet_studio_facts(Reader& stream, const ModuleInfo&, ModuleFacts& facts) {
    uint8_t name_length;
    uint8_t v[2];
    if (!stream.seek(7) || !stream.u8(name_length) ||
        stream.read_at(8 + uint64_t(name_length), v, sizeof v) != sizeof v)
        return;
    facts.format_version = format_text("%u.%02u", v[1], v[0]);
    facts.tracker = "Velvet Studio " + facts.format_version;
}

} // namespace sondrix
