// Un4seen's MO3: a module of another format (MOD, MTM, S3M, XM, IT) with
// its header, patterns and names packed in MO3's own LZ scheme, its samples
// after that, each packed on its own. The record says where the packed
// header lies; the handler reads it unpacked: the song name and message,
// the 422-byte header, the orders, patterns and tracks, then the
// instruments and samples, each a name (and from version 5 a file name)
// ending in a zero byte, then a fixed record.
#include <algorithm>
#include <cstring>

#include "formats/format.h"
#include "formats/mo3_layout.h"
#include "formats/module_info.h"

namespace sondrix {

using namespace mo3_layout;

namespace {

constexpr uint64_t version_offset = 3;
constexpr uint64_t music_size_offset = 4;
constexpr uint64_t packed_size_offset = 8;
constexpr uint64_t music_offset_before_5 = 8;
constexpr uint64_t music_offset_from_5 = 12;
constexpr uint8_t newest_version = 5;
constexpr uint8_t file_names_from = 5;

constexpr uint32_t header_size = 422;
constexpr uint32_t largest_music = 0x20000000; // beyond any real module's header

// In the header.
constexpr uint64_t channels_at = 0;
constexpr uint64_t orders_at = 1;
constexpr uint64_t restart_at = 3;
constexpr uint64_t patterns_at = 5;
constexpr uint64_t tracks_at = 7;
constexpr uint64_t instruments_at = 9;
constexpr uint64_t samples_at = 11;
constexpr uint64_t speed_at = 13;
constexpr uint64_t tempo_at = 14;
constexpr uint64_t flags_at = 15;

constexpr uint64_t instrument_record_size = 826;
constexpr uint64_t sample_record_size = 41;
constexpr uint64_t sample_flags_at = 20;
constexpr uint16_t compression_mask = 0xF000;
constexpr uint16_t shared_ogg = 0x7000; // followed by 2 bytes: the shared header
constexpr uint64_t shared_header_size = 2;

// The longest name or message read; longer ones show their start.
constexpr uint64_t longest_text = 65535;

// A text ending in a zero byte at the reader's place: where it lies and how
// long it is; the reader is left behind its zero byte.
std::optional<NamePlace> zero_ended(Reader& music) {
    const uint64_t start = music.tell();
    uint8_t b = 0;
    while (music.u8(b))
        if (b == 0) {
            uint64_t length = music.tell() - 1 - start;
            return NamePlace{start, static_cast<uint32_t>(std::min(length, longest_text))};
        }
    return std::nullopt;
}

const char* type_name_of(Origin origin) {
    switch (origin) {
    case Origin::it:
        return "MO3 (Impulse Tracker)";
    case Origin::s3m:
        return "MO3 (Scream Tracker 3)";
    case Origin::mod:
        return "MO3 (Protracker)";
    case Origin::mtm:
        return "MO3 (MultiTracker)";
    case Origin::xm:
        break;
    }
    return "MO3 (Fasttracker 2)";
}

} // namespace

Origin Music::origin() const {
    if ((flags & from_it) != 0) return Origin::it;
    if ((flags & from_s3m) != 0) return Origin::s3m;
    if ((flags & from_mod) != 0) return Origin::mod;
    if ((flags & not_xm) != 0) return Origin::mtm;
    return Origin::xm;
}

std::optional<Music> mo3_layout::read_music(Reader& bytes) {
    Music m;
    uint8_t version = 0;
    if (!bytes.seek(version_offset) || !bytes.u8(version)) return std::nullopt;
    m.file_names = version >= file_names_from;
    bytes.seek(m.file_names ? music_offset_from_5 : music_offset_before_5);
    std::optional<NamePlace> name = zero_ended(bytes);
    std::optional<NamePlace> message = name ? zero_ended(bytes) : std::nullopt;
    if (!message) return std::nullopt;
    m.song_name = *name;
    m.message = *message;
    const uint64_t header = bytes.tell();
    if (!bytes.seek(header + channels_at) || !bytes.u8(m.channels) ||
        !bytes.seek(header + orders_at) || !bytes.u16le(m.orders) ||
        !bytes.seek(header + restart_at) || !bytes.u16le(m.restart) ||
        !bytes.seek(header + patterns_at) || !bytes.u16le(m.patterns) ||
        !bytes.seek(header + tracks_at) || !bytes.u16le(m.tracks) ||
        !bytes.seek(header + instruments_at) || !bytes.u16le(m.instruments) ||
        !bytes.seek(header + samples_at) || !bytes.u16le(m.samples) ||
        !bytes.seek(header + speed_at) || !bytes.u8(m.speed) || !bytes.seek(header + tempo_at) ||
        !bytes.u8(m.tempo) || !bytes.seek(header + flags_at) || !bytes.u32le(m.flags))
        return std::nullopt;
    m.order_list = header + header_size;
    m.track_map = m.order_list + m.orders;
    m.pattern_lengths = m.track_map + uint64_t{m.patterns} * m.channels * 2;
    m.track_data = m.pattern_lengths + uint64_t{m.patterns} * 2;
    return m;
}

namespace {

bool detect_mo3(const Probe& probe) {
    uint8_t size[4];
    if (!probe.is(0, "MO3") || !probe.has(version_offset + 1) ||
        probe.at(version_offset) > newest_version ||
        !probe.bytes(music_size_offset, size, sizeof size))
        return false;
    const uint32_t music = get_u32le(size);
    return music > header_size && music < largest_music;
}

std::optional<CodedPart> locate_mo3_music(const Probe& probe) {
    uint8_t size[4];
    uint8_t packed[4];
    if (!probe.has(version_offset + 1) || !probe.bytes(music_size_offset, size, sizeof size))
        return std::nullopt;
    CodedPart part{Coding::mo3_lz, music_offset_before_5, probe.size(), get_u32le(size), true};
    // From version 5 on the packed size is stored; before, the rest of
    // the file is read as far as the header unpacks.
    if (probe.at(version_offset) >= newest_version) {
        part.offset = music_offset_from_5;
        if (probe.bytes(packed_size_offset, packed, sizeof packed)) part.length = get_u32le(packed);
    }
    return part;
}

NamePlan read_mo3(Reader& bytes, ModuleInfo& info, MessageLocator& locator) {
    FormatDescriptor& d = info.current_descriptor;
    std::optional<Music> m = read_music(bytes);
    if (!m) return NameList{};
    place_song_name(d, m->song_name.offset, m->song_name.width);
    if (m->message.width > 0) {
        locator.offset = static_cast<uint32_t>(m->message.offset);
        locator.length = m->message.width;
    }
    d.channel_count = m->channels;
    d.song_length = static_cast<int16_t>(std::min<uint16_t>(m->orders, INT16_MAX));
    std::strncpy(d.type_name, type_name_of(m->origin()), sizeof d.type_name - 1);

    bytes.seek(m->track_data);
    for (uint16_t t = 0; t < m->tracks; ++t) {
        uint32_t length = 0;
        if (!bytes.u32le(length) || !bytes.skip(length)) return NameList{};
    }
    const bool file_names = m->file_names;
    Reader& music = bytes;
    // Instrument records are kept in IT's sample mode too, but show as
    // none there, as in the tracker.
    const bool instruments_shown = m->origin() == Origin::xm || (m->flags & instrument_mode) != 0;
    NameList instruments;
    for (uint16_t i = 0; i < m->instruments; ++i) {
        std::optional<NamePlace> n = zero_ended(music);
        if (!n || (file_names && !zero_ended(music)) || !music.skip(instrument_record_size)) break;
        if (instruments_shown) instruments.push_back(counted_name(n->offset, n->width));
    }
    NameList samples;
    for (uint16_t i = 0; i < m->samples; ++i) {
        std::optional<NamePlace> n = zero_ended(music);
        if (!n || (file_names && !zero_ended(music))) break;
        samples.push_back(counted_name(n->offset, n->width));
        const uint64_t record = music.tell();
        uint16_t flags = 0;
        if (!music.seek(record + sample_flags_at) || !music.u16le(flags)) break;
        uint64_t next = record + sample_record_size;
        if (file_names && (flags & compression_mask) == shared_ogg) next += shared_header_size;
        if (!music.seek(next)) break;
    }
    if (instruments.empty()) return samples;
    return SideBySide{std::move(instruments), std::move(samples)};
}

constexpr std::string_view mo3_extensions[] = {"mo3"};

} // namespace

extern const Format mo3_format = {
    .kind = Kind::mo3,
    .id = "mo3",
    .descriptor = {.type_name = "MO3"},
    .extensions = mo3_extensions,
    .detect = detect_mo3,
    .read = read_mo3,
    .decode_song = decode_mo3_song,
    .coded = locate_mo3_music,
};

} // namespace sondrix
