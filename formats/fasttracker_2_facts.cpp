// What a Fasttracker 2 file tells of its making and its build: the tracker
// name at offset 38 and the habits by which the trackers that write XM files
// differ from Fasttracker 2, the counts and the sample headers.
#include <cstring>
#include <string_view>

#include "formats/module_facts.h"
#include "formats/module_info.h"
#include "formats/reader.h"
#include "formats/tracker_names.h"
#include "text/charset.h"
#include "text/text.h"

namespace sondrix {

namespace {

constexpr size_t header_read = 80;
constexpr size_t song_name_field = 17;
constexpr size_t song_name_width = 20;
constexpr size_t tracker_field = 38;
constexpr size_t tracker_width = 20;
constexpr size_t version_field = 58;
constexpr size_t header_size_field = 60;
constexpr size_t song_length_field = 64;
constexpr size_t pattern_count_field = 70;
constexpr size_t speed_field = 76;
constexpr size_t tempo_field = 78;
constexpr uint32_t fasttracker_header_size = 276;
constexpr uint16_t packed_patterns_version = 0x0104;

// Sample header: length, loop start, loop length (4 bytes each), volume,
// finetune, type, panning, relative note.
constexpr size_t sample_header_read = 17;
constexpr size_t sample_volume_field = 12;
constexpr size_t sample_finetune_field = 13;
constexpr size_t sample_type_field = 14;
constexpr size_t sample_relative_note_field = 16;
constexpr uint8_t loop_kind = 0x03; // 1 forward, 2 ping-pong
constexpr uint8_t sample_16_bit = 1 << 4;
constexpr uint8_t sample_stereo = 1 << 5; // ModPlug's addition

bool starts(const uint8_t* field, std::string_view text) {
    return std::memcmp(field, text.data(), text.size()) == 0;
}

std::string tracker_of(const uint8_t* h) {
    const uint8_t* name = h + tracker_field;
    std::string_view song(reinterpret_cast<const char*>(h + song_name_field), song_name_width);
    if (starts(name, "FastTracker v2.00   ") &&
        get_u32le(h + header_size_field) == fasttracker_header_size) {
        // Fasttracker 2 pads the song name with blanks; the trackers that
        // copy its name and pad with zeros are others, not told apart here.
        if (get_u16le(h + version_field) >= packed_patterns_version &&
            song.find('\0') != std::string_view::npos)
            return {};
        return "FastTracker 2 or compatible";
    }
    if (starts(name, "FastTracker v 2.00  ")) return "ModPlug Tracker 1.0";
    if (starts(name, "*Converted ") && starts(name + 14, "-File*")) return "Digitrakker";
    if (starts(name, "MadTracker 2.0")) return "MadTracker 2.0";
    // Anything else names itself: OpenMPT with its version, MilkyTracker,
    // Skale Tracker and the rest.
    std::string text;
    size_t n = strnlen(reinterpret_cast<const char*>(name), tracker_width);
    while (n > 0 && name[n - 1] == ' ') --n;
    append_decoded(text, std::string_view(reinterpret_cast<const char*>(name), n),
                   TextCharset::cp437);
    return text;
}

} // namespace

SampleFacts read_fasttracker_2_sample_facts(Reader& stream, uint64_t header, size_t instrument,
                                            size_t sample) {
    SampleFacts f;
    f.instrument = static_cast<uint16_t>(instrument + 1);
    f.number = static_cast<uint16_t>(sample + 1);
    uint8_t s[sample_header_read];
    if (stream.read_at(header, s, sizeof s) != sizeof s) return f;
    uint8_t type = s[sample_type_field];
    f.bits = (type & sample_16_bit) != 0 ? 16 : 8;
    f.stereo = (type & sample_stereo) != 0;
    // The lengths count bytes.
    uint32_t frame = (f.bits / 8) * (f.stereo ? 2 : 1);
    f.length = get_u32le(s) / frame;
    uint32_t loop_start = get_u32le(s + 4) / frame;
    uint64_t loop_end = uint64_t(loop_start) + get_u32le(s + 8) / frame;
    set_loop(f, (type & loop_kind) != 0 && loop_end <= f.length, loop_start,
             static_cast<uint32_t>(loop_end));
    f.volume = s[sample_volume_field];
    f.finetune = static_cast<int8_t>(s[sample_finetune_field]);
    f.relative_note = static_cast<int8_t>(s[sample_relative_note_field]);
    return f;
}

void read_fasttracker_2_facts(Reader& stream, const ModuleInfo& info, ModuleFacts& facts) {
    uint8_t h[header_read];
    if (stream.read_at(0, h, sizeof h) != sizeof h) return;
    uint16_t version = get_u16le(h + version_field);
    facts.format_version = format_text("%X.%02X", version >> 8, version & 0xFF);
    // OpenMPT, saving as Fasttracker 2 does, says its version at the end.
    uint32_t openmpt = openmpt_saved_version(stream);
    facts.tracker =
        openmpt >= openmpt_properties_version ? openmpt_saved_name(openmpt) : tracker_of(h);
    facts.windows_texts = is_windows_tracker(facts.tracker);
    facts.patterns = get_u16le(h + pattern_count_field);
    facts.orders = get_u16le(h + song_length_field);
    facts.initial_speed = get_u16le(h + speed_field);
    facts.initial_tempo = get_u16le(h + tempo_field);
    count_used_slots(info.names, facts);
}

} // namespace sondrix
