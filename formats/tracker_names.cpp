#include "formats/tracker_names.h"

#include <algorithm>
#include <chrono>

#include "formats/reader.h"
#include "text/text.h"

namespace sondrix {

namespace {

constexpr uint16_t version_digits = 0x0FFF;

// Impulse Tracker 2.14's patches write 2.15 to 2.17 in the made-with word.
constexpr uint16_t first_patch_word = 0x0215;
constexpr uint16_t last_patch_word = 0x0217;
constexpr const char* patch_names[] = {"1-2", "3", "4-5"};
constexpr uint16_t last_compatible_word = 0x0214;

// Schism Tracker: 0x050 stood for any version up to its day count's start,
// 0xFFF says the count is in the spare field.
constexpr uint16_t schism_day_base = 0x050;
constexpr uint16_t schism_days_elsewhere = 0xFFF;

} // namespace

std::string impulse_tracker_version(uint16_t made_with, uint16_t compatible_with) {
    uint16_t v = made_with & version_digits;
    if (compatible_with > last_compatible_word) return "Impulse Tracker 2.15";
    if (v >= first_patch_word && v <= last_patch_word)
        return format_text("Impulse Tracker 2.14p%s", patch_names[v - first_patch_word]);
    return name_and_version("Impulse Tracker", v);
}

std::string schism_tracker_version(uint16_t made_with, uint32_t spare) {
    uint16_t v = made_with & version_digits;
    if (v <= schism_day_base) return format_text("Schism Tracker 0.%02X", v);
    using namespace std::chrono;
    uint32_t days = v < schism_days_elsewhere ? v - schism_day_base : spare;
    // Beyond any real date the count is no version.
    if (days > 100 * 366) return "Schism Tracker";
    year_month_day date{sys_days{2009y / October / 31} + std::chrono::days{days}};
    return format_text("Schism Tracker %04d-%02u-%02u", int(date.year()), unsigned(date.month()),
                       unsigned(date.day()));
}

std::string openmpt_version(uint32_t version) {
    auto part = [&](int shift) { return (version >> shift) & 0xFF; };
    if ((version & 0xFFFF) == 0) return format_text("OpenMPT %X.%02X", part(24), part(16));
    return format_text("OpenMPT %X.%02X.%02X.%02X", part(24), part(16), part(8), part(0));
}

uint32_t openmpt_saved_version(Reader& stream) {
    // The properties are a few dozen bytes at the very end (at most 120 in
    // the corpus): the last 256 hold them.
    constexpr size_t tail_size = 256;
    uint8_t tail[tail_size];
    uint64_t size = stream.size();
    size_t n = static_cast<size_t>(std::min<uint64_t>(size, tail_size));
    if (stream.read_at(size - n, tail, n) != n) return 0;
    std::string_view text(reinterpret_cast<const char*>(tail), n);
    size_t at = text.rfind("STPM");
    if (at == std::string_view::npos) return 0;
    // Chunk codes are stored as little-endian words: "LSWV" reads "VWSL".
    for (at += 4; at + 6 <= n;) {
        std::string_view code = text.substr(at, 4);
        uint16_t length = get_u16le(tail + at + 4);
        at += 6;
        if (at + length > n) return 0;
        if (code == "VWSL" && length == 4) return get_u32le(tail + at);
        at += length;
    }
    return 0;
}

std::string openmpt_saved_name(uint32_t version) {
    // Releases end in a zero byte; before 1.18.02 the test builds had
    // numbers of their own.
    bool test = (version > 0x01170254 && version < 0x01180200 && version != 0x01180000) ||
                (version > 0x01180200 && (version & 0xFF) != 0);
    return openmpt_version(version) + (test ? " (test build)" : "");
}

std::string name_and_version(std::string_view name, uint16_t word) {
    return format_text("%.*s %X.%02X", int(name.size()), name.data(), (word & 0x0F00) >> 8,
                       word & 0xFF);
}

bool is_windows_tracker(std::string_view tracker) {
    for (std::string_view program : {"ModPlug Tracker", "OpenMPT", "MadTracker", "BeRoTracker",
                                     "Skale Tracker", "Sk@le Tracker"})
        if (tracker.substr(0, program.size()) == program) return true;
    return false;
}

} // namespace sondrix
