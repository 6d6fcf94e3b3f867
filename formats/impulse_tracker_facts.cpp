// What an Impulse Tracker file tells of its making and its build: the
// made-with and compatible-with words and the spare field beside them, by
// which the trackers that write IT files are told apart, and the samples.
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

// Gathers the facts of one module from its first 192 bytes and the tables behind them. The header
// is read once into a raw buffer that the helpers take by pointer, so they rely on the whole of it
// being there. Samples and instruments are walked next, counting those in use and keeping a copy
// of the first sample header. Naming the tracker comes last, since it weighs the header words
// against the edit history and that first sample.
constexpr size_t header_size = 192; // the order list follows
constexpr size_t order_count_field = 32;
constexpr size_t instrument_count_field = 34;
constexpr size_t sample_count_field = 36;
constexpr size_t pattern_count_field = 38;
constexpr size_t made_with_field = 40;
constexpr size_t compatible_with_field = 42;
constexpr size_t flags_field = 44;
constexpr size_t special_field = 46;
constexpr size_t speed_field = 50;
constexpr size_t tempo_field = 51;
constexpr size_t pitch_wheel_field = 53;
constexpr size_t spare_field = 60;
constexpr uint16_t has_edit_history = 1 << 1;
constexpr uint16_t flags_cheese_tracker_checks = 0x10C6; // mode bits CheeseTracker leaves
constexpr uint16_t instrument_mode = 1 << 2;

// The made-with word's top digit names the tracker family.
enum Family : uint8_t {
    impulse = 0x0,
    schism = 0x1,
    py_it = 0x4,
    openmpt = 0x5,
    bero = 0x6,
    itmck = 0x7,
    tools_d = 0xD,
    tools_e = 0xE,
};
constexpr uint16_t openmpt_117_word = 0x0888;

// Sample header: flags (18), volume (19), name (20, 26 bytes), length,
// loop start and end, middle C rate (48 on, 4 bytes each).
constexpr uint32_t sample_file_name_field = 4;
constexpr uint32_t sample_flags_field = 18;
constexpr uint32_t sample_volume_field = 19;
constexpr uint32_t sample_name_field = 20;
constexpr uint32_t sample_name_width = 26;
constexpr uint32_t sample_length_field = 48;
// Reaches just past the middle C rate, the last field taken: 48 + 12 + 4 = 64.
constexpr uint32_t sample_header_read = 64;
constexpr uint8_t sample_has_data = 1 << 0;
constexpr uint8_t sample_16_bit = 1 << 1;
constexpr uint8_t sample_stereo = 1 << 2;
constexpr uint8_t sample_loops = 1 << 4;

// Instrument header: name (32, 26 bytes), the note-to-sample table (64,
// 120 pairs of note and sample).
constexpr uint32_t instrument_name_field = 32;
constexpr uint32_t instrument_name_width = 26;
constexpr uint32_t keyboard_field = 64;
constexpr uint32_t keyboard_notes = 120;

// OpenMPT says its own version at the file's end, and in the spare field
// "OMPT" when it saved its own extensions, else it saved only what IT knows.
std::string openmpt_tracker(uint32_t saved, const uint8_t* h) {
    std::string name = openmpt_saved_name(saved);
    bool spare_is_ompt = std::memcmp(h + spare_field, "OMPT", 4) == 0;
    // Both callers pass through here. When the made-with word carries another family's digit, the
    // missing "OMPT" proves nothing and the plain name stands.
    if (!spare_is_ompt && get_u16le(h + made_with_field) >> 12 == openmpt)
        return openmpt_version(saved) + " (compatibility export)";
    return name;
}

// The header bytes must be complete; first_sample may be null. An empty result means that the
// tracker is not known.
std::string tracker_of(const uint8_t* h, bool edit_history, const uint8_t* first_sample,
                       uint32_t openmpt_saved) {
    uint16_t cwtv = get_u16le(h + made_with_field);
    uint16_t cmwt = get_u16le(h + compatible_with_field);
    uint32_t spare = get_u32le(h + spare_field);
    bool spare_is_ompt = std::memcmp(h + spare_field, "OMPT", 4) == 0;
    // A version saved at the file's end outranks the made-with word, whatever family its digit
    // names.
    if (openmpt_saved >= openmpt_properties_version) return openmpt_tracker(openmpt_saved, h);
    // 0x0214 >> 12 is 0 and 0x5129 >> 12 is 5; a digit without a case, such as 2, gives no name.
    switch (cwtv >> 12) {
    case impulse:
        // This word has the top digit 0 too, so it has to be caught before the Impulse Tracker
        // version is worked out.
        if (cwtv == openmpt_117_word || cmwt == openmpt_117_word) return "OpenMPT 1.17";
        // Must stand before the edit history test below, which would leave such a file without a
        // name.
        if (cwtv == 0x0214 && cmwt == 0x0202 && spare == 0) return "ModPlug Tracker b3.2 - 1.09";
        if (cwtv == 0x0217 && cmwt == 0x0200 && spare == 0) return "ModPlug Tracker 1.09 - 1.16";
        if (cwtv == 0x0214 && cmwt == 0x0214 && std::memcmp(h + spare_field, "CHBI", 4) == 0)
            return "ChibiTracker";
        // Of the mode bits checked, instrument mode alone may be set: flags of 0x000D pass, as
        // 0x000D & 0x10C6 is 0x0004. The null test has to precede the comparison of the sample's
        // file name.
        if (cwtv == 0x0214 && cmwt == 0x0214 && get_u16le(h + special_field) <= 1 &&
            h[pitch_wheel_field] == 0 && spare == 0 &&
            (get_u16le(h + flags_field) & flags_cheese_tracker_checks) == instrument_mode &&
            get_u16le(h + sample_count_field) > 1 && first_sample != nullptr &&
            std::memcmp(first_sample + sample_file_name_field, "XXXXXXXX.YYY", 12) == 0)
            return "CheeseTracker";
        // Impulse Tracker keeps an edit history from 2.07 on; a file
        // without one that says 2.08 to 2.14 came from something else.
        if (cwtv == 0 || (cwtv >= 0x0208 && cwtv <= 0x0214 && spare == 0 && !edit_history))
            return {};
        if (cmwt < 0x0300) return impulse_tracker_version(cwtv, cmwt);
        return {};
    case schism:
        return schism_tracker_version(cwtv, spare);
    case py_it:
        return name_and_version("pyIT", cwtv);
    case openmpt: {
        // The low three digits become the upper half of the version: 0x5129 gives 0x01290000.
        uint32_t version = uint32_t(cwtv & 0x0FFF) << 16;
        if (spare_is_ompt) return openmpt_version(version);
        // The spare field supplies the lower half, so a low word of 5 makes 0x01290005. With
        // "OMPT" there it holds letters instead, which is why that case has returned already.
        if (version >= openmpt_full_version_from) version |= spare & 0xFFFF;
        return openmpt_tracker(version, h);
    }
    case bero:
        return "BeRoTracker";
    case itmck:
        if (cwtv == 0x7FFF && cmwt == 0x0215) return "munch.py";
        // One hex digit for each part: 0x7123 gives "ITMCK 1.2.3".
        return format_text("ITMCK %u.%u.%u", (cwtv >> 8) & 0xF, (cwtv >> 4) & 0xF, cwtv & 0xF);
    case tools_d:
        if (cwtv == 0xDAEB) return "spc2it";
        if (cwtv == 0xD1CE) return "itwriter";
        return {};
    case tools_e:
        if (cwtv == 0xEFFF) return "rosetracker";
        return {};
    default:
        return {};
    }
}

// The pointers of a table, as many as the file holds.
std::vector<uint32_t> pointers(Reader& stream, uint64_t at, size_t count) {
    std::vector<uint32_t> out;
    stream.seek(at);
    uint32_t p;
    // Zero pointers are kept, so that a place in the list still tells the sample's number. Reading
    // stops at the first pointer the file cannot give.
    for (size_t i = 0; i < count && stream.u32le(p); ++i) out.push_back(p);
    return out;
}

SampleFacts sample_of(const uint8_t* s, uint16_t number) {
    SampleFacts f;
    f.number = number;
    uint8_t flags = s[sample_flags_field];
    // Without the data flag the stored length is ignored, and the sample can count as used by its
    // name alone.
    if ((flags & sample_has_data) != 0) f.length = get_u32le(s + sample_length_field);
    set_loop(f, (flags & sample_loops) != 0, get_u32le(s + sample_length_field + 4),
             get_u32le(s + sample_length_field + 8));
    f.bits = (flags & sample_16_bit) != 0 ? 16 : 8;
    f.stereo = (flags & sample_stereo) != 0;
    f.volume = s[sample_volume_field];
    f.c5_rate = get_u32le(s + sample_length_field + 12);
    return f;
}

} // namespace

void read_impulse_tracker_facts(Reader& stream, const ModuleInfo&, ModuleFacts& facts) {
    uint8_t h[header_size];
    // A file shorter than the header leaves the facts untouched.
    if (stream.read_at(0, h, header_size) != header_size) return;
    uint16_t orders = read_counts(
        stream, h, {order_count_field, pattern_count_field, speed_field, tempo_field, header_size},
        facts);
    uint16_t instruments = get_u16le(h + instrument_count_field);
    uint16_t samples = get_u16le(h + sample_count_field);
    uint16_t patterns = get_u16le(h + pattern_count_field);

    // With 10 orders and 2 instruments the tables start at 202 and 210. The full counts are used
    // here, not the 256 that bound the walks below, or the later tables would be misplaced.
    const uint64_t instrument_table = header_size + uint64_t(orders);
    const uint64_t sample_table = instrument_table + 4 * uint64_t(instruments);
    bool edit_history = false;
    if ((get_u16le(h + special_field) & has_edit_history) != 0) {
        uint16_t entries = 0;
        // The edit history's entry count follows the sample and pattern pointers: with 3 samples
        // and 4 patterns, 210 + 4 x 7 = 238. A count of 0, or one that cannot be read, is no
        // history.
        stream.seek(sample_table + 4 * (uint64_t(samples) + patterns));
        edit_history = stream.u16le(entries) && entries > 0;
    }

    int used = 0;
    uint8_t s[sample_header_read];
    bool first_read = false;
    uint8_t first[sample_header_read];
    std::vector<uint32_t> places = pointers(stream, sample_table, std::min<size_t>(samples, 256));
    for (size_t i = 0; i < places.size(); ++i) {
        if (places[i] == 0 || stream.read_at(places[i], s, sizeof s) != sizeof s) continue;
        // The buffer is overwritten by the next sample, hence the copy. If the first pointer is 0
        // or its header is cut, no later sample takes its place.
        if (i == 0) {
            std::memcpy(first, s, sizeof s);
            first_read = true;
        }
        SampleFacts f = sample_of(s, static_cast<uint16_t>(i + 1));
        // Unused samples are still listed below; they are just not counted.
        if (f.length > 0 || !blank_name(s + sample_name_field, sample_name_width)) ++used;
        facts.samples.push_back(f);
    }
    facts.samples_used = used;

    // Without instrument mode the instrument count is left as it was.
    if ((get_u16le(h + flags_field) & instrument_mode) != 0) {
        int instruments_used = 0;
        uint8_t name[instrument_name_width];
        uint8_t keyboard[2 * keyboard_notes];
        for (uint32_t at : pointers(stream, instrument_table, std::min<size_t>(instruments, 256))) {
            if (at == 0) continue;
            // Name and note table are read apart, so an instrument cut off behind its name can
            // still count by that name.
            bool named =
                stream.read_at(at + instrument_name_field, name, sizeof name) == sizeof name &&
                !blank_name(name, sizeof name);
            bool maps = false;
            // The second byte of a pair is the sample; one that is not 0 is enough to count the
            // instrument as used.
            if (stream.read_at(at + keyboard_field, keyboard, sizeof keyboard) == sizeof keyboard)
                for (size_t n = 0; n < keyboard_notes && !maps; ++n)
                    maps = keyboard[2 * n + 1] != 0;
            if (named || maps) ++instruments_used;
        }
        facts.instruments_used = instruments_used;
    }

    facts.tracker =
        tracker_of(h, edit_history, first_read ? first : nullptr, openmpt_saved_version(stream));
    // The digits are read as hex, so 0x0214 shows as "2.14".
    facts.format_version = format_text("%X.%02X", get_u16le(h + compatible_with_field) >> 8,
                                       get_u16le(h + compatible_with_field) & 0xFF);
    // Judged from the tracker's name, so it has to follow the naming above.
    facts.windows_texts = is_windows_tracker(facts.tracker);
}

} // namespace sondrix
