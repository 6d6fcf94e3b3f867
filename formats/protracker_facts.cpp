// What the Amiga modules and their PC kin tell of their making and their
// build: the signature at offset 1080 names the tracker family, the order
// table the patterns stored, the sample records their samples.
#include <algorithm>
#include <cstring>
#include <string_view>

#include "formats/module_facts.h"
#include "formats/module_info.h"
#include "formats/reader.h"

namespace sondrix {

namespace {

constexpr uint64_t first_sample_record = 20;
constexpr uint64_t sample_record_size = 30;
constexpr uint64_t tag_offset = 1080;
constexpr size_t order_table_size = 128;
constexpr size_t most_samples = 31;
// The trackers start every module at these.
constexpr int start_speed = 6;
constexpr int start_tempo = 125;

// Sample record: name (22), length in words (2, big-endian), finetune in
// the low nibble, volume, loop start and loop length in words.
constexpr size_t record_length_field = 22;
constexpr size_t record_finetune_field = 24;
constexpr size_t record_volume_field = 25;
constexpr size_t record_loop_field = 26;
constexpr uint16_t no_loop_words = 1;

struct Signature {
    std::string_view tag;
    std::string_view tracker;
    size_t compared; // how many of the tag's bytes say it
};

// As the module libraries name them: a signature tells the family, rarely
// the program.
constexpr Signature signatures[] = {
    {"M.K.", "Generic ProTracker or compatible", 4},
    {"M!K!", "Generic ProTracker or compatible", 4},
    {"M&K!", "His Master's NoiseTracker", 4},
    {"FEST", "His Master's NoiseTracker", 4},
    {"PATT", "Generic ProTracker or compatible", 4},
    {"NSMS", "Generic ProTracker or compatible", 4},
    {"LARD", "Generic ProTracker or compatible", 4},
    {"WARD", "Generic MOD-compatible Tracker", 4},
    {"N.T.", "NoiseTracker", 4},
    {"FLT", "Startrekker", 3},
    {"EXO", "Startrekker", 3},
    {"CD81", "Octalyser (Atari)", 4},
    {"CD61", "Octalyser (Atari)", 4},
    {"OKTA", "Oktalyzer", 4},
    {"OCTA", "Oktalyzer", 4},
    {"FA0", "Digital Tracker", 3},
    {"TDZ", "TakeTracker", 3},
};

std::string tracker_of(const uint8_t tag[4]) {
    for (const Signature& s : signatures)
        if (std::memcmp(tag, s.tag.data(), s.compared) == 0) return std::string(s.tracker);
    // "6CHN", "16CH": the layout of many trackers.
    auto digit = [](uint8_t c) { return c >= '0' && c <= '9'; };
    if ((digit(tag[0]) && std::memcmp(tag + 1, "CHN", 3) == 0) ||
        (digit(tag[0]) && digit(tag[1]) &&
         (std::memcmp(tag + 2, "CH", 2) == 0 || std::memcmp(tag + 2, "CN", 2) == 0)))
        return "Generic MOD-compatible Tracker";
    return {};
}

void read_amiga_facts(Reader& stream, const ModuleInfo& info, ModuleFacts& facts,
                      size_t sample_count) {
    const uint64_t song_length_field = first_sample_record + sample_record_size * sample_count;
    uint8_t order[2 + order_table_size];
    if (stream.read_at(song_length_field, order, sizeof order) != sizeof order) return;
    facts.orders = order[0];
    facts.patterns = *std::max_element(order + 2, order + sizeof order) + 1;

    // The records lie in the first kilobyte: read at once.
    uint8_t records[sample_record_size * most_samples];
    size_t got = stream.read_at(first_sample_record, records, sample_record_size * sample_count);
    for (size_t i = 0; i < sample_count && (i + 1) * sample_record_size <= got; ++i) {
        const uint8_t* r = records + sample_record_size * i;
        SampleFacts f;
        f.number = static_cast<uint16_t>(i + 1);
        f.length = 2 * uint32_t(get_u16be(r + record_length_field));
        uint16_t loop_start = get_u16be(r + record_loop_field);
        uint16_t loop_words = get_u16be(r + record_loop_field + 2);
        set_loop(f, loop_words > no_loop_words, 2 * uint32_t(loop_start),
                 2 * (uint32_t(loop_start) + loop_words));
        // A signed nibble: 8 to 15 are -8 to -1.
        f.finetune = static_cast<int16_t>(((r[record_finetune_field] & 0x0F) ^ 8) - 8);
        f.volume = r[record_volume_field];
        facts.samples.push_back(f);
    }
    count_used_slots(info.names, facts);
    facts.initial_speed = start_speed;
    // A signature there says the tracker also where the classic tests saw
    // a module of 15 samples, which has none.
    uint8_t tag[4];
    if (stream.read_at(tag_offset, tag, sizeof tag) == sizeof tag) facts.tracker = tracker_of(tag);
}

} // namespace

void read_amiga_31_facts(Reader& stream, const ModuleInfo& info, ModuleFacts& facts) {
    read_amiga_facts(stream, info, facts, most_samples);
    facts.initial_tempo = start_tempo;
}

// Soundtracker's restart byte sets a timer tempo in some of its versions,
// so only the speed is the same in all.
void read_amiga_15_facts(Reader& stream, const ModuleInfo& info, ModuleFacts& facts) {
    read_amiga_facts(stream, info, facts, 15);
}

} // namespace sondrix
