// The MED songs before MMD0: "MED" and a version byte 2, 3 or 4 at
// offset 0, then the instruments' names and settings, the block count,
// the song length and the order list. MED2 (MED 1.12) keeps 31 names of
// 40 bytes and plain 4-channel blocks; MED3 (MED 2.00) 32 names ending in
// a zero byte, then settings present as masks say; MED4 (MED 2.10 to
// 3.x) names of a length byte each, for the instruments a mask names,
// and blocks of up to 16 channels.
#include <algorithm>

#include "formats/format.h"
#include "formats/module_info.h"
#include "formats/song_decoders.h"

namespace sondrix {

namespace {

enum class MedVersion : uint8_t { med2 = 2, med3 = 3, med4 = 4 };
constexpr uint64_t header_size = 4;
constexpr uint32_t name_cell = 40;
constexpr size_t max_blocks = 256;

// MED2: fixed places.
constexpr uint64_t med2_names_at = header_size + name_cell; // the unused name 0 first
constexpr uint32_t med2_instruments = 31;
constexpr uint64_t med2_blocks_at = med2_names_at + med2_instruments * name_cell + 32 + 64 + 64;
constexpr uint64_t med2_orders_at = med2_blocks_at + 2;
constexpr size_t med2_order_entries = 100;
constexpr uint64_t med2_length_at = med2_orders_at + med2_order_entries;
constexpr uint64_t med2_tempo_at = med2_length_at + 2;
constexpr uint64_t med2_first_block_at = med2_tempo_at + 2 + 2 + 2 + 4 + 16;
constexpr size_t med2_block_head = 4;
constexpr size_t med2_channels = 4;
constexpr size_t med2_cell = 4;

constexpr uint32_t med3_instruments = 32;
constexpr size_t med4_max_instruments = 64;
constexpr uint8_t med4_max_channels = 16;

// What the handler reads from the header: the names, the block count,
// the song length and, for MED4, where the blocks begin.
struct MedHeader {
    MedVersion version = MedVersion::med2;
    NameList names;
    uint16_t blocks = 0;
    uint16_t length = 0;
    uint8_t channels = med2_channels;
};

bool skip_masked(Reader& stream, uint32_t mask, uint64_t width) {
    for (; mask != 0; mask <<= 1)
        if ((mask & 0x80000000u) && !stream.skip(width)) return false;
    return true;
}

// MED3: each name ends at its first zero byte or after 40 bytes; the
// volumes (1 byte), loop starts and lengths (2 bytes) follow, present
// for the instruments their 32-bit masks name.
bool read_med3_header(Reader& stream, MedHeader& h) {
    stream.seek(header_size);
    for (uint32_t i = 0; i < med3_instruments; ++i) {
        uint64_t start = stream.tell();
        uint32_t length = 0;
        uint8_t c = 1;
        while (length < name_cell && stream.u8(c) && c != 0) ++length;
        if (c != 0 && length < name_cell) return false;
        h.names.push_back(NamePlace{start, length});
    }
    for (uint64_t width : {1, 2, 2}) {
        uint32_t mask;
        if (!stream.u32be(mask) || !skip_masked(stream, mask, width)) return false;
    }
    return stream.u16be(h.blocks) && stream.u16be(h.length);
}

// MED4: a byte whose bits say which of up to eight mask bytes follow; the
// mask's bits, highest first, name the instruments that have a record:
// flags, a counted name, then the settings the flags do not leave out.
bool read_med4_header(Reader& stream, MedHeader& h) {
    uint8_t present;
    stream.seek(header_size);
    if (!stream.u8(present)) return false;
    uint64_t mask = 0;
    int mask_bytes = 0;
    for (int i = 0; i < 8; ++i, present = static_cast<uint8_t>(present << 1)) {
        if ((present & 0x80) == 0) continue;
        uint8_t b;
        if (!stream.u8(b)) return false;
        mask = mask << 8 | b;
        ++mask_bytes;
    }
    if (mask_bytes > 0) mask <<= 8 * (8 - mask_bytes);
    for (size_t i = 0; i < med4_max_instruments && mask != 0; ++i, mask <<= 1) {
        if ((mask >> 63) == 0) {
            h.names.push_back(std::nullopt);
            continue;
        }
        uint8_t flags, size;
        if (!stream.u8(flags) || !stream.u8(size)) return false;
        h.names.push_back(NamePlace{stream.tell(), std::min<uint32_t>(size, name_cell)});
        uint64_t settings = size;
        settings += (flags & 0x01) ? 0 : 2;
        settings += (flags & 0x02) ? 0 : 2;
        settings += (flags & 0x04) ? 0 : 1;
        settings += (flags & 0x08) ? 0 : 1;
        settings += (flags & 0x30) ? 0 : 1;
        settings += (flags & 0x40) ? 0 : 1;
        if (!stream.skip(settings)) return false;
    }
    // Instruments named after the last one in the mask have none.
    while (!h.names.empty() && !h.names.back()) h.names.pop_back();
    if (!stream.u16be(h.blocks) || !stream.u16be(h.length)) return false;
    // The orders, tempo, transpose, flags, speed, 20 bytes, 16 track
    // volumes and the master volume; then the blocks, each headed by the
    // size of its control part, its channels, its lines and its length.
    constexpr uint64_t after_orders = 2 + 1 + 1 + 2 + 20 + 16 + 1;
    uint64_t at = stream.tell() + h.length + after_orders;
    h.channels = 0;
    for (size_t n = 0; n < std::min<size_t>(h.blocks, max_blocks); ++n) {
        uint8_t control, channels, lines;
        uint16_t length;
        stream.seek(at);
        if (!stream.u8(control) || !stream.u8(channels) || !stream.u8(lines) ||
            !stream.u16be(length))
            break;
        h.channels = std::max(h.channels, std::min(channels, med4_max_channels));
        at += uint64_t(control) + length + 1;
    }
    return true;
}

std::optional<MedHeader> read_header(Reader& stream) {
    MedHeader h;
    uint8_t magic[4];
    if (stream.read_at(0, magic, sizeof magic) != sizeof magic) return std::nullopt;
    h.version = static_cast<MedVersion>(magic[3]);
    switch (h.version) {
    case MedVersion::med2:
        for (uint32_t i = 0; i < med2_instruments; ++i)
            h.names.push_back(NamePlace{med2_names_at + i * name_cell, name_cell});
        stream.seek(med2_blocks_at);
        if (!stream.u16be(h.blocks)) return h;
        stream.seek(med2_length_at);
        stream.u16be(h.length);
        return h;
    case MedVersion::med3:
        read_med3_header(stream, h);
        return h;
    case MedVersion::med4:
        read_med4_header(stream, h);
        return h;
    }
    return std::nullopt;
}

NamePlan read_old_med(Reader& stream, ModuleInfo& info, MessageLocator&) {
    FormatDescriptor& d = info.current_descriptor;
    std::optional<MedHeader> h = read_header(stream);
    if (!h) return NameList{};
    d.channel_count = h->channels;
    d.song_length = static_cast<int16_t>(std::min<uint16_t>(h->length, INT16_MAX));
    return std::move(h->names);
}

// MED2's tempo is a timer rate as MMD's, 33 for 125 BPM; its F command
// sets it, at least 5.
constexpr double timer_tempo_per_bpm = 0.264;
constexpr uint8_t slowest_tempo = 5;
constexpr uint8_t command_tempo = 0x0F;

double med2_bpm(uint16_t tempo) {
    return std::max<uint16_t>(tempo, slowest_tempo) / timer_tempo_per_bpm;
}

// Only MED2's blocks are read: MED3 and MED4 pack theirs by nibbles.
std::optional<Song> decode_old_med_song(Reader& stream, const ModuleInfo&) {
    uint8_t magic[4];
    if (stream.read_at(0, magic, sizeof magic) != sizeof magic ||
        magic[3] != static_cast<uint8_t>(MedVersion::med2))
        return std::nullopt;
    Song song;
    uint16_t blocks = 0, length = 0, tempo = 0;
    uint8_t orders[med2_order_entries];
    stream.seek(med2_blocks_at);
    bool read = stream.u16be(blocks) && stream.read_exact(orders, sizeof orders) &&
                stream.u16be(length) && stream.u16be(tempo);
    if (!read) {
        song.cut = true;
        return song;
    }
    song.tempo = med2_bpm(tempo);
    song.tempo_of_value.resize(256);
    for (size_t v = 0; v < song.tempo_of_value.size(); ++v)
        song.tempo_of_value[v] = med2_bpm(static_cast<uint16_t>(v));
    for (size_t i = 0; i < std::min<size_t>(length, med2_order_entries); ++i)
        song.orders.push_back({OrderType::play, orders[i]});
    const size_t count = std::min<size_t>(blocks, max_blocks);
    std::vector<bool> played = played_patterns(song, count);
    song.patterns.resize(count);
    constexpr size_t row_bytes = med2_channels * med2_cell;
    constexpr size_t block_bytes = med2_block_head + row_bytes * default_pattern_rows;
    for (size_t n = 0; n < count; ++n) {
        if (!played[n]) continue;
        PackedData data(stream, med2_first_block_at + n * block_bytes + med2_block_head,
                        block_bytes - med2_block_head);
        const std::vector<uint8_t>& cells = data.bytes();
        Pattern& p = song.patterns[n];
        for (size_t at = 0; at + med2_cell <= cells.size(); at += med2_cell)
            if ((cells[at + 2] & 0x0F) == command_tempo)
                p.add(static_cast<uint16_t>(at / row_bytes), (at % row_bytes) / med2_cell,
                      Timing::set_tempo, cells[at + 3]);
        finish_pattern(p, static_cast<uint16_t>(cells.size() / row_bytes), data, song);
    }
    return song;
}

constexpr std::string_view extensions[] = {"med"};

bool detect_old_med(const Probe& probe) {
    return probe.is(0, "MED") && probe.has(4) && probe.at(3) >= 2 && probe.at(3) <= 4;
}

} // namespace

extern const Format old_med_format = {
    .kind = Kind::old_med,
    .id = "old_med",
    .descriptor = {.type_name = "MED (MED2-MED4)", .charset = TextCharset::iso_8859_1},
    .extensions = extensions,
    .detect = detect_old_med,
    .read = read_old_med,
    .decode_song = decode_old_med_song,
};

} // namespace sondrix
