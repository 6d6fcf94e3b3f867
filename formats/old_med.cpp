// The MED songs before MMD0: "MED" and a version byte 2, 3 or 4 at
// offset 0, then the instruments' names and settings, the block count,
// the song length and the order list. MED2 (MED 1.12) keeps 31 names of
// 40 bytes and plain 4-channel blocks; MED3 (MED 2.00) 32 names ending in
// a zero byte, then settings present as masks say; MED4 (MED 2.10 to
// 3.x) names of a length byte each, for the instruments a mask names,
// and blocks of up to 16 channels.
#include <algorithm>

#include "formats/format.h"
#include "formats/med_tempo.h"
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

// What the header says: the names, the block count, the song length and
// where the order list begins; for MED4 where the blocks begin.
struct MedHeader {
    MedVersion version = MedVersion::med2;
    NameList names;
    uint16_t blocks = 0;
    uint16_t length = 0;
    uint8_t channels = med2_channels;
    uint64_t orders_at = 0;
    uint64_t blocks_at = 0;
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
    if (!stream.u16be(h.blocks) || !stream.u16be(h.length)) return false;
    h.orders_at = stream.tell();
    return true;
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
    h.orders_at = stream.tell();
    // The orders, tempo, transpose, flags, speed, 20 bytes, 16 track
    // volumes and the master volume; then the blocks, each headed by the
    // size of its control part, its channels, its lines and its length.
    constexpr uint64_t after_orders = 2 + 1 + 1 + 2 + 20 + 16 + 1;
    uint64_t at = h.orders_at + h.length + after_orders;
    h.blocks_at = at;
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
constexpr uint8_t slowest_tempo = 5;
constexpr uint8_t command_tempo = 0x0F;

double med2_bpm(uint16_t tempo) {
    return std::max<uint16_t>(tempo, slowest_tempo) / med_timer_tempo_per_bpm;
}

std::optional<Song> decode_med2_song(Reader& stream) {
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

// MED3 and MED4 pack their blocks by nibbles: for each line whose bit is
// set in a line mask, a mask of the channels with a note and three
// nibbles for each; then likewise for the effects: the command and two
// nibbles of data. F00 breaks, F01 to FF0 set the tempo.
class Nibbles {
  public:
    explicit Nibbles(const std::vector<uint8_t>& bytes) : bytes_(bytes) {}
    bool take(unsigned count, uint32_t& value) {
        if (bytes_.size() * 2 - at_ < count) return false;
        value = 0;
        for (unsigned i = 0; i < count; ++i, ++at_) {
            uint8_t b = bytes_[at_ / 2];
            value = value << 4 | ((at_ % 2) == 0 ? b >> 4 : b & 0x0F);
        }
        return true;
    }

  private:
    const std::vector<uint8_t>& bytes_;
    size_t at_ = 0;
};

constexpr uint8_t tempo_break = 0x00;
constexpr uint8_t last_tempo = 0xF0;
constexpr unsigned lines_per_mask = 32;
constexpr uint32_t first_line_bit = 0x80000000u;

struct LineMasks {
    uint32_t notes[8] = {};
    uint32_t effects[8] = {};
};

// Lines decoded until the data ran out.
uint16_t read_packed_lines(Nibbles& data, Pattern& p, size_t channels, const LineMasks& masks) {
    const unsigned mask_nibbles = static_cast<unsigned>(std::max<size_t>((channels + 3) / 4, 1));
    const unsigned top_bit = mask_nibbles * 4 - 1;
    for (uint16_t line = 0; line < p.rows; ++line) {
        const uint32_t bit = first_line_bit >> (line % lines_per_mask);
        const size_t y = line / lines_per_mask;
        uint32_t present, cell;
        if (masks.notes[y] & bit) {
            if (!data.take(mask_nibbles, present)) return line;
            for (unsigned c = 0; c < channels && c <= top_bit; ++c)
                if ((present >> (top_bit - c)) & 1)
                    if (!data.take(3, cell)) return line;
        }
        if (masks.effects[y] & bit) {
            if (!data.take(mask_nibbles, present)) return line;
            for (unsigned c = 0; c < channels && c <= top_bit; ++c) {
                if (((present >> (top_bit - c)) & 1) == 0) continue;
                if (!data.take(3, cell)) return line;
                const uint8_t command = static_cast<uint8_t>(cell >> 8), param = cell & 0xFF;
                if (command != command_tempo) continue;
                if (param == tempo_break)
                    p.add(line, c, Timing::pattern_break, 0);
                else if (param <= last_tempo)
                    p.add(line, c, Timing::set_tempo, param);
            }
        }
    }
    return p.rows;
}

Pattern read_packed_block(Reader& stream, uint64_t at, uint32_t length, uint16_t lines,
                          size_t channels, const LineMasks& masks, Song& song) {
    Pattern p;
    p.rows = lines;
    PackedData bytes(stream, at, length);
    Nibbles data(bytes.bytes());
    uint16_t done = read_packed_lines(data, p, channels, masks);
    // Lines the data leaves out are empty, unless the file ended first.
    finish_pattern(p, done, bytes, song);
    return p;
}

// A mask word that flags say is all set, all clear, or stored.
bool read_mask(Reader& stream, bool all_set, bool all_clear, uint32_t& mask) {
    mask = all_set ? ~0u : 0;
    return all_set || all_clear || stream.u32be(mask);
}

// MED3: after the order list the tempo, transpose, flags, sliding,
// jumping mask, colours and the masked MIDI channels and programs; each
// block then a track count, flags for its four masks, the packed length,
// the masks the flags leave stored and the packed lines.
std::optional<uint64_t> med3_blocks_at(Reader& stream, uint64_t after_orders) {
    stream.seek(after_orders + 2 + 1 + 1 + 2 + 4 + 16);
    for (int table = 0; table < 2; ++table) {
        uint32_t mask;
        if (!stream.u32be(mask) || !skip_masked(stream, mask, 1)) return std::nullopt;
    }
    return stream.tell();
}

// MED3's flags: a clear mask goes before a set one.
bool read_med3_mask(Reader& stream, uint8_t flags, uint8_t set, uint8_t clear, uint32_t& mask) {
    return read_mask(stream, (flags & set) && !(flags & clear), flags & clear, mask);
}

void read_med3_blocks(Reader& stream, uint64_t at, Song& song) {
    constexpr uint8_t notes_0_set = 0x01, notes_1_set = 0x02, effects_0_set = 0x04;
    constexpr uint8_t effects_1_set = 0x08, notes_0_clear = 0x10, notes_1_clear = 0x20;
    constexpr uint8_t effects_0_clear = 0x40, effects_1_clear = 0x80;
    std::vector<bool> played = played_patterns(song, song.patterns.size());
    for (size_t n = 0; n < song.patterns.size(); ++n) {
        uint8_t tracks, flags;
        uint16_t length;
        LineMasks m;
        stream.seek(at);
        if (!stream.u8(tracks) || !stream.u8(flags) || !stream.u16be(length) ||
            !read_med3_mask(stream, flags, notes_0_set, notes_0_clear, m.notes[0]) ||
            !read_med3_mask(stream, flags, notes_1_set, notes_1_clear, m.notes[1]) ||
            !read_med3_mask(stream, flags, effects_0_set, effects_0_clear, m.effects[0]) ||
            !read_med3_mask(stream, flags, effects_1_set, effects_1_clear, m.effects[1])) {
            song.cut = true;
            song.patterns.resize(n);
            return;
        }
        at = stream.tell();
        if (played[n])
            song.patterns[n] =
                read_packed_block(stream, at, length, default_pattern_rows, med2_channels, m, song);
        at += length;
    }
}

// MED4: each block the size of its control part, then its channels, its
// lines less one, the packed length, a control byte per 64 lines whose
// bit pairs say which 32-line masks are all set, all clear or stored, the
// masks, and after the control part the packed lines.
void read_med4_blocks(Reader& stream, uint64_t at, Song& song) {
    constexpr unsigned max_masks = 8;
    std::vector<bool> played = played_patterns(song, song.patterns.size());
    for (size_t n = 0; n < song.patterns.size(); ++n) {
        uint8_t control_size, channels, last_line;
        uint16_t length;
        stream.seek(at);
        if (!stream.u8(control_size) || !stream.u8(channels) || !stream.u8(last_line) ||
            !stream.u16be(length)) {
            song.cut = true;
            song.patterns.resize(n);
            return;
        }
        const uint64_t control_at = at + 1;
        const uint16_t lines = static_cast<uint16_t>(last_line + 1);
        at = control_at + control_size + length;
        if (!played[n]) continue;
        uint8_t control[4] = {};
        LineMasks m;
        bool read = stream.read_exact(control, (lines + 63u) / 64u);
        for (unsigned y = 0; read && y < max_masks && lines > y * lines_per_mask; ++y) {
            const uint8_t c = control[y / 2];
            const unsigned shift = 4 * (y % 2);
            read = read_mask(stream, c & (0x80 >> shift), c & (0x40 >> shift), m.notes[y]) &&
                   read_mask(stream, c & (0x20 >> shift), c & (0x10 >> shift), m.effects[y]);
        }
        if (!read) {
            song.cut = true;
            continue;
        }
        song.patterns[n] = read_packed_block(stream, control_at + control_size, length, lines,
                                             std::min(channels, med4_max_channels), m, song);
    }
}

// MED4's speed: its own field from MED 3 on, which a "MEDV" chunk near
// the end names; MED 2.10 played 5 ticks a line with ST sliding, else 6.
uint8_t med4_speed(Reader& stream, uint16_t speed, uint8_t flags) {
    constexpr uint64_t min_size = 2000, tail = 1024;
    constexpr uint8_t st_sliding = 0x20;
    constexpr char mark[] = {'M', 'E', 'D', 'V', 0, 0, 0, 4};
    uint8_t version_major = 2;
    if (stream.size() > min_size) {
        std::vector<uint8_t> end(tail);
        stream.read_at(stream.size() - tail, end.data(), end.size());
        for (size_t i = 0; i + sizeof mark + 4 <= end.size(); ++i)
            if (std::equal(mark, mark + sizeof mark,
                           end.begin() + static_cast<std::ptrdiff_t>(i))) {
                version_major = end[i + 10];
                break;
            }
    }
    if (version_major == 2) return (flags & st_sliding) ? 5 : 6;
    return static_cast<uint8_t>(std::clamp<uint16_t>(speed, 1, 255));
}

std::optional<Song> decode_old_med_song(Reader& stream, const ModuleInfo&) {
    std::optional<MedHeader> h = read_header(stream);
    if (!h) return std::nullopt;
    if (h->version == MedVersion::med2) return decode_med2_song(stream);
    Song song;
    stream.seek(h->orders_at);
    for (uint16_t i = 0; i < h->length; ++i) {
        uint8_t order;
        if (!stream.u8(order)) {
            song.cut = true;
            return song;
        }
        song.orders.push_back({OrderType::play, order});
    }
    uint16_t tempo = 0, speed = 0;
    uint8_t transpose = 0, flags = 0;
    if (!stream.u16be(tempo) || !stream.u8(transpose) || !stream.u8(flags) ||
        (h->version == MedVersion::med4 && !stream.u16be(speed))) {
        song.cut = true;
        return song;
    }
    if (tempo != 0) song.tempo = med_timer_tempo_bpm(tempo);
    song.tempo_of_value.resize(last_tempo + 1);
    for (uint16_t v = 1; v <= last_tempo; ++v) song.tempo_of_value[v] = med_timer_tempo_bpm(v);
    song.patterns.resize(std::min<size_t>(h->blocks, max_blocks));
    if (h->version == MedVersion::med3) {
        std::optional<uint64_t> at = med3_blocks_at(stream, h->orders_at + h->length);
        if (!at) {
            song.cut = true;
            return song;
        }
        read_med3_blocks(stream, *at, song);
    } else {
        song.speed = med4_speed(stream, speed, flags);
        read_med4_blocks(stream, h->blocks_at, song);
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
