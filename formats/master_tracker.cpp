// Master Tracker songs: a text header of 50 bytes whose counts are written
// as hexadecimal numbers, apart by blanks. Version 1 ("MTRAC ") holds the song name of 20
// characters at 6 and from 26 on the channels less one, the patterns less
// one, the order list's length less one, the restart and the file size;
// then come the timer value and the sound device. Version 2 ("MTRACK NC")
// holds the channels, the digital channels, the patterns, the order list,
// the instrument count, the restart, the timer value and the file size,
// and then the song name. The 256-entry order list follows, then the
// instruments (64 in version 1) of a 20-character name and 44 bytes more.
#include <array>

#include "formats/format.h"
#include "formats/module_info.h"
#include "formats/reader.h"

namespace sondrix {

namespace {

constexpr uint64_t header_size = 50;
constexpr uint32_t text_width = 20;
constexpr uint32_t order_entries = 256;
constexpr uint32_t instrument_size = 64;
constexpr uint32_t version_1_instruments = 64;
constexpr uint8_t most_channels = 18;

struct MasterVersion {
    std::string_view mark;
    uint64_t song_name_at;
    uint64_t numbers_at;
    size_t field_count;    // numbers of two digits
    size_t channels_field; // which of the numbers
    size_t patterns_field; // less one
    size_t orders_field;   // less one
    std::optional<size_t> instruments_field;
    uint64_t orders_at; // behind the header
};

constexpr MasterVersion version_1{"MTRAC ", 6, 26, 4, 0, 1, 2, std::nullopt, header_size + 3};
constexpr MasterVersion version_2{
    "MTRACK NC", header_size, 10, 6, 0, 2, 3, 4, header_size + text_width};
constexpr size_t most_fields = 6;

int hex_digit(uint8_t c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

const MasterVersion* version_of(const uint8_t* header) {
    std::string_view text(reinterpret_cast<const char*>(header), header_size);
    if (text.starts_with(version_2.mark)) return &version_2;
    if (text.starts_with(version_1.mark)) return &version_1;
    return nullptr;
}

// The numbers of the header, each one or two hex digits after blanks; none
// when one is missing.
std::optional<std::array<uint8_t, most_fields>> numbers_of(const uint8_t* header,
                                                           const MasterVersion& v) {
    std::array<uint8_t, most_fields> n{};
    size_t at = v.numbers_at;
    for (size_t i = 0; i < v.field_count; ++i) {
        while (at < header_size && header[at] == ' ') ++at;
        int digits = 0;
        for (int d; digits < 2 && at < header_size && (d = hex_digit(header[at])) >= 0; ++at) {
            n[i] = static_cast<uint8_t>(n[i] << 4 | d);
            ++digits;
        }
        if (digits == 0) return std::nullopt;
    }
    return n;
}

NamePlan read_mtr(Reader& stream, ModuleInfo& info, MessageLocator&) {
    FormatDescriptor& d = info.current_descriptor;
    std::array<uint8_t, header_size> header{};
    if (!stream.seek(0) || !stream.read_exact(header.data(), header.size())) return NameList{};
    const MasterVersion* v = version_of(header.data());
    if (!v) return NameList{};
    auto n = numbers_of(header.data(), *v);
    if (!n) return NameList{};
    place_song_name(d, v->song_name_at, text_width);
    d.channel_count = static_cast<uint8_t>((*n)[v->channels_field] + 1);
    d.song_length = static_cast<int16_t>((*n)[v->orders_field] + 1);
    uint32_t instruments =
        v->instruments_field ? (*n)[*v->instruments_field] : version_1_instruments;
    return NameTable{.first = v->orders_at + order_entries,
                     .stride = instrument_size,
                     .count = instruments,
                     .width = text_width};
}

bool detect_mtr(const Probe& probe) {
    if (!probe.has(header_size)) return false;
    const MasterVersion* v = version_of(probe.head());
    if (!v) return false;
    auto n = numbers_of(probe.head(), *v);
    return n && (*n)[v->channels_field] < most_channels;
}

constexpr std::string_view mtr_extensions[] = {"mtr"};

} // namespace

extern const Format master_tracker_format = {
    .kind = Kind::master_tracker,
    .id = "master_tracker",
    .descriptor = {.type_name = "Master Tracker", .channel_count = 9},
    .extensions = mtr_extensions,
    .detect = detect_mtr,
    .read = read_mtr,
    .decode_song = no_song_decoder,
};

} // namespace sondrix
