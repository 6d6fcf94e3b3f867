// What a Scream Tracker 3 file tells of its making and its build: the
// made-with word, the header fields by which the trackers that write S3M
// files differ from Scream Tracker, the samples and their GUS addresses.
#include <algorithm>
#include <cstring>
#include <vector>

#include "formats/module_facts.h"
#include "formats/order_list.h"
#include "formats/reader.h"
#include "formats/tracker_names.h"
#include "text/text.h"

namespace sondrix {

namespace {

// The 32 channel bytes from 64 fall inside this size, so one read of the header covers every field
// below.
constexpr size_t header_size = 96; // the order list follows
constexpr size_t order_count_field = 32;
constexpr size_t sample_count_field = 34;
constexpr size_t pattern_count_field = 36;
constexpr size_t flags_field = 38;
constexpr size_t made_with_field = 40;
constexpr size_t format_version_field = 42;
constexpr size_t global_volume_field = 48;
constexpr size_t speed_field = 49;
constexpr size_t tempo_field = 50;
constexpr size_t master_volume_field = 51;
constexpr size_t ultra_click_field = 52;
constexpr size_t panning_table_field = 53;
// These 8 bytes run up to the special field at 62 and are read in several ways: as a 16-bit word,
// as part of a 32-bit one, or as 8 characters of text.
constexpr size_t spare_field = 54; // 2 bytes, then 4 and 2 more
constexpr size_t special_field = 62;
constexpr size_t channels_field = 64;
constexpr uint8_t panning_table_follows = 0xFC;
constexpr uint8_t stereo_master = 0x80;

// The made-with word's top digit names the tracker family.
enum Family : uint16_t {
    scream = 0x1000,
    imago = 0x2000,
    impulse = 0x3000,
    schism = 0x4000,
    openmpt = 0x5000,
    bero = 0x6000,
    cream = 0x7000,
};
// The 12 bits outside the mask carry the version: 0x1320 splits into family 0x1000 and 0x320,
// version 3.20.
constexpr uint16_t family_mask = 0xF000;
constexpr uint16_t st3_00 = 0x1300;
constexpr uint16_t st3_20 = 0x1320;

// Sample header: type (0), length, loop start and end (16 on, 4 bytes
// each), volume (28), flags (31), middle C rate (32), GUS address (40),
// name (48, 28 bytes).
constexpr uint32_t sample_header_read = 76;
constexpr uint8_t sample_type_pcm = 1;
constexpr uint8_t sample_type_adlib = 2; // and above: AdLib instruments
constexpr uint32_t sample_length_field = 16;
constexpr uint32_t sample_volume_field = 28;
constexpr uint32_t sample_flags_field = 31;
constexpr uint32_t sample_rate_field = 32;
constexpr uint32_t sample_gus_field = 40;
constexpr uint32_t sample_name_field = 48;
constexpr uint32_t sample_name_width = 28;
constexpr uint8_t sample_loops = 1 << 0;
constexpr uint8_t sample_stereo = 1 << 1;
constexpr uint8_t sample_16_bit = 1 << 2;

// Gathered over the sample headers before the tracker is named, because several trackers write the
// same made-with word and differ only in how they lay out and fill the samples.
struct SampleSurvey {
    bool any_sound = false;
    uint16_t gus_addresses = 0; // or-ed together
    // True when the first pattern's pointer is greater than the first sample header's; it stays
    // false when either pointer can't be read.
    bool pattern_after_sample = false;
};

// Scream Tracker 3 writes GUS addresses for every sample with sound; with
// its SoundBlaster driver they are 0 and 1.
std::string scream_tracker_name(const uint8_t* h, const SampleSurvey& survey) {
    uint16_t cwtv = get_u16le(h + made_with_field);
    // Sound with no GUS address at all contradicts the made-with word, so the name stays empty.
    // Version 3.00 is exempt and goes on to be named.
    if (survey.any_sound && survey.gus_addresses == 0 && cwtv != st3_00) return {};
    std::string name =
        cwtv == st3_20 ? "Scream Tracker 3.20" : name_and_version("Scream Tracker", cwtv);
    // The or-ed value passes 1 as soon as one address has a bit above the lowest: 0 and 1 give 1,
    // so SB, while 0 and 0x20 give 0x20, so GUS.
    return name + (survey.gus_addresses > 1 ? " (GUS)" : " (SB)");
}

// Narrows by family first, then by exact words and header habits, special cases ahead of the
// general name. An empty string means the tracker is not known. The survey must be complete by
// now.
std::string tracker_of(const uint8_t* h, const SampleSurvey& survey) {
    uint16_t cwtv = get_u16le(h + made_with_field);
    uint16_t orders = get_u16le(h + order_count_field);
    uint16_t flags = get_u16le(h + flags_field);
    uint16_t special = get_u16le(h + special_field);
    uint8_t ultra_clicks = h[ultra_click_field];
    uint8_t master = h[master_volume_field];
    uint16_t spare = get_u16le(h + spare_field);
    bool panning_table = h[panning_table_field] == panning_table_follows;
    switch (cwtv & family_mask) {
    case 0:
        return cwtv == 0x0208 ? "Akord" : std::string();
    case scream:
        // Tested before the version checks, since the text takes up the spare bytes whatever
        // version the word claims.
        if (std::memcmp(h + spare_field, "SCLUB2.0", 8) == 0) return "Sound Club 2";
        if (cwtv == st3_20 && special == 0 && ultra_clicks == 0) {
            // ModPlug Tracker and Schism write 3.20 with their own habits.
            if ((orders & 1) == 0 && (flags & ~0x50) == 0 && panning_table &&
                survey.pattern_after_sample) {
                // An order count padded to a multiple of 16 points to ModPlug, one that is merely
                // even to Schism: 32 & 0x0F is 0, 34 & 0x0F is 2. Both paths return, so the tests
                // further down see only files without this layout.
                if ((orders & 0x0F) == 0)
                    return (master & stereo_master) != 0 ? "ModPlug Tracker / OpenMPT 1.17"
                                                         : "ModPlug Tracker 1.0 alpha";
                return (master & stereo_master) != 0 ? "Schism Tracker" : std::string();
            }
            if (flags == 0 && !panning_table)
                return h[global_volume_field] == 64 && master == 48 ? "PlayerPRO" : "Velvet Studio";
            if (flags == 8 && !panning_table) return "Impulse Tracker < 1.03";
        }
        return scream_tracker_name(h, survey);
    case imago:
        return cwtv == 0x2013 ? "PlayerPRO" : name_and_version("Imago Orpheus", cwtv);
    case impulse:
        return cwtv == 0x3320 ? "Impulse Tracker 1.03" : impulse_tracker_version(cwtv, 0);
    case schism:
        return cwtv == 0x4100 ? "BeRoTracker"
                              : schism_tracker_version(cwtv, get_u32le(h + spare_field) & 0xFFFF);
    case openmpt: {
        if ((cwtv & 0xFF00) == 0x5700) return name_and_version("NESMusa", cwtv);
        if (spare == 0 && ultra_clicks == 16 && h[channels_field + 1] != 1)
            return name_and_version("Liquid Tracker", cwtv);
        if (cwtv == 0x5447) return "Graoumf Tracker";
        // The word's low 12 bits become the upper half of the version, and newer files keep the
        // lower half in the spare word: 0x5129 with spare 0x0304 gives 0x01290304.
        uint32_t version = uint32_t(cwtv & 0x0FFF) << 16;
        if (version >= openmpt_full_version_from) version |= spare;
        return openmpt_version(version);
    }
    case bero:
        return "BeRoTracker";
    case cream:
        return "CreamTracker";
    default:
        return cwtv == 0xCA00 ? "Camoto" : std::string();
    }
}

// Needs a whole sample header in s. The length is taken for PCM only; other types keep the field's
// default.
SampleFacts sample_of(const uint8_t* s, uint16_t number) {
    SampleFacts f;
    f.number = number;
    uint8_t flags = s[sample_flags_field];
    if (s[0] == sample_type_pcm) f.length = get_u32le(s + sample_length_field);
    set_loop(f, (flags & sample_loops) != 0, get_u32le(s + sample_length_field + 4),
             get_u32le(s + sample_length_field + 8));
    f.bits = (flags & sample_16_bit) != 0 ? 16 : 8;
    f.stereo = (flags & sample_stereo) != 0;
    f.volume = s[sample_volume_field];
    f.c5_rate = get_u32le(s + sample_rate_field);
    return f;
}

} // namespace

void read_scream_tracker_3_facts(Reader& stream, const ModuleInfo&, ModuleFacts& facts) {
    uint8_t h[header_size];
    // A header cut short leaves the facts untouched.
    if (stream.read_at(0, h, header_size) != header_size) return;
    uint16_t orders = read_counts(
        stream, h, {order_count_field, pattern_count_field, speed_field, tempo_field, header_size},
        facts);
    uint16_t samples = get_u16le(h + sample_count_field);
    uint16_t patterns = get_u16le(h + pattern_count_field);

    // Paragraph pointers: the samples', then the patterns'.
    std::vector<uint16_t> places;
    stream.seek(header_size + uint64_t(orders));
    uint16_t p;
    // At most 256 pointers are kept, and a table cut short ends the list early.
    for (size_t i = 0; i < std::min<size_t>(samples, 256) && stream.u16le(p); ++i)
        places.push_back(p);
    SampleSurvey survey;
    uint16_t first_pattern = 0;
    // Seeks again from the full sample count, as the loop above may have stopped at its cap. With
    // 8 orders and 3 samples the pattern pointers start at 96 + 8 + 6 = 110.
    stream.seek(header_size + uint64_t(orders) + 2 * uint64_t(samples));
    if (patterns > 0 && stream.u16le(first_pattern) && !places.empty())
        survey.pattern_after_sample = first_pattern > places[0];

    int used = 0;
    uint8_t s[sample_header_read];
    for (size_t i = 0; i < places.size(); ++i) {
        // Pointers count 16-byte paragraphs, so 0x20 means offset 512. An empty or unreadable slot
        // is passed over, but the number still comes from the slot, so later samples keep theirs.
        if (places[i] == 0 || stream.read_at(uint64_t(places[i]) * 16, s, sizeof s) != sizeof s)
            continue;
        SampleFacts f = sample_of(s, static_cast<uint16_t>(i + 1));
        // AdLib instruments stay out of the survey, as they hold no sampled sound to judge a GUS
        // address by.
        if (s[0] < sample_type_adlib) {
            survey.any_sound = survey.any_sound || f.length > 0;
            survey.gus_addresses |= get_u16le(s + sample_gus_field);
        }
        // A slot with only a name counts as used, though every header read is listed below whether
        // used or not.
        if (f.length > 0 || s[0] >= sample_type_adlib ||
            !blank_name(s + sample_name_field, sample_name_width))
            ++used;
        facts.samples.push_back(f);
    }
    facts.samples_used = used;

    // Has to follow the loop, which fills the survey; the Windows text flag in turn depends on the
    // name found here.
    facts.tracker = tracker_of(h, survey);
    facts.format_version = format_text("%u", get_u16le(h + format_version_field));
    facts.windows_texts = is_windows_tracker(facts.tracker);
}

} // namespace sondrix
