// Epic MegaGames' MASI modules of the new form ("PSM " ... "FILE"): chunks
// from offset 12 on. TITL holds the song name; each SONG a song with its
// channel count and, among chunks of its own, the play list (OPLH) of
// pattern names, speed and tempo; each PBOD a pattern; each DSMP a sample.
// Files of the game Sinaria name their patterns "PATT0" rather than "P0"
// and keep their sample names four bytes further on.
#include <algorithm>
#include <array>
#include <optional>
#include <vector>

#include "formats/chunks.h"
#include "formats/format.h"
#include "formats/module_info.h"
#include "formats/song_decoders.h"

namespace sondrix {

namespace {

constexpr ChunkLayout psm_chunks{12, 4, false};
constexpr uint64_t channels_in_song = 10; // behind the song type (9) and the compression
constexpr uint64_t song_header_size = 11;
constexpr size_t most_chunks_kept = 4096; // patterns, samples each

constexpr uint64_t sample_name_in_sample = 13;
constexpr uint64_t sinaria_sample_name_in_sample = 17;
constexpr uint64_t sample_number_after_name = 39; // a name of 33, six bytes
constexpr uint32_t sample_name_width = 33;
constexpr uint16_t most_samples = 4000;

struct PsmChunks {
    std::optional<Chunk> title;
    std::vector<Chunk> songs;
    std::vector<Chunk> patterns;
    std::vector<Chunk> samples;
};

PsmChunks find_chunks(Reader& stream) {
    PsmChunks found;
    walk_chunks(stream, psm_chunks, [&](const Chunk& c) {
        if (c.is("TITL") && !found.title)
            found.title = c;
        else if (c.is("SONG") && found.songs.size() < most_chunks_kept)
            found.songs.push_back(c);
        else if (c.is("PBOD") && found.patterns.size() < most_chunks_kept)
            found.patterns.push_back(c);
        else if (c.is("DSMP") && found.samples.size() < most_chunks_kept)
            found.samples.push_back(c);
        return ChunkStep::next;
    });
    return found;
}

// A pattern's name: "P" and its number, blank-padded to 4 bytes, or in
// Sinaria "PATT" and 4 bytes of the number. The stream stands behind it
// afterwards.
struct PatternName {
    uint16_t number = 0;
    bool sinaria = false;
};

std::optional<PatternName> read_pattern_name(Reader& stream) {
    constexpr size_t name_size = 4;
    char name[name_size];
    if (!stream.read_exact(name, sizeof name)) return std::nullopt;
    PatternName p;
    size_t from = 1;
    if (std::equal(name, name + name_size, "PATT")) {
        if (!stream.read_exact(name, sizeof name)) return std::nullopt;
        p.sinaria = true;
        from = 0;
    }
    while (from < name_size && name[from] == ' ') ++from;
    uint32_t number = 0;
    for (; from < name_size && name[from] >= '0' && name[from] <= '9'; ++from)
        number = number * 10 + uint32_t(name[from] - '0');
    p.number = static_cast<uint16_t>(number);
    return p;
}

// The play list of the first song: pattern numbers in play order (255
// ends the song, 254 plays nothing), speed, tempo, where it starts over.
struct PlayList {
    std::vector<uint16_t> orders;
    std::optional<uint8_t> speed;
    std::optional<uint8_t> tempo;
    std::optional<uint16_t> restart;
    bool sinaria = false;
};
constexpr uint16_t end_of_song = 255;
constexpr uint16_t marker = 254;

void read_play_items(Reader& stream, uint64_t end, PlayList& list) {
    enum Opcode : uint8_t {
        list_end = 0x00,
        play = 0x01,
        play_range = 0x02,
        jump_loop = 0x03,
        jump_line = 0x04,
        channel_flip = 0x05,
        transpose = 0x06,
        default_speed = 0x07,
        default_tempo = 0x08,
        sample_map = 0x0C,
        channel_pan = 0x0D,
        channel_volume = 0x0E,
    };
    constexpr size_t most_items = 65536;
    constexpr uint64_t item_count_size = 2;
    stream.skip(item_count_size);
    std::optional<uint16_t> first_order_item;
    for (uint16_t item = 0; item < most_items - 1 && stream.tell() < end; ++item) {
        uint8_t opcode = 0;
        uint8_t value = 0;
        uint16_t line = 0;
        if (!stream.u8(opcode) || opcode == list_end) return;
        switch (opcode) {
        case play: {
            // No real play list comes near; the walk's memory grows with it.
            constexpr size_t most_orders = 256;
            std::optional<PatternName> name = read_pattern_name(stream);
            if (!name || list.orders.size() == most_orders) return;
            list.sinaria = list.sinaria || name->sinaria;
            list.orders.push_back(name->number);
            if (!first_order_item) first_order_item = item;
            break;
        }
        case play_range:
            stream.skip(4);
            break;
        case jump_loop:
        case jump_line:
            if (!stream.u16le(line)) return;
            if (first_order_item && line >= *first_order_item)
                list.restart = static_cast<uint16_t>(line - *first_order_item);
            if (opcode == jump_loop) stream.skip(1);
            break;
        case channel_flip:
        case channel_volume:
            stream.skip(2);
            break;
        case transpose:
            stream.skip(1);
            break;
        case default_speed:
            if (stream.u8(value)) list.speed = value;
            break;
        case default_tempo:
            if (stream.u8(value)) list.tempo = value;
            break;
        case sample_map:
            stream.skip(6);
            break;
        case channel_pan:
            stream.skip(3);
            break;
        default:
            return; // MASI would freeze here
        }
    }
}

PlayList read_play_list(Reader& stream, const PsmChunks& chunks) {
    PlayList list;
    if (chunks.songs.empty()) return list;
    const Chunk& song = chunks.songs.front();
    ChunkLayout inside{song.data_start + song_header_size, 4, false, song.end()};
    walk_chunks(stream, inside, [&](const Chunk& c) {
        if (!c.is("OPLH")) return ChunkStep::next;
        read_play_items(stream, c.end(), list);
        return ChunkStep::stop;
    });
    // Sinaria's patterns are named so in the pattern chunks too.
    if (!list.sinaria && !chunks.patterns.empty()) {
        stream.seek(chunks.patterns.front().data_start + 4);
        std::optional<PatternName> name = read_pattern_name(stream);
        list.sinaria = name && name->sinaria;
    }
    return list;
}

bool detect_epic_psm(const Probe& probe) {
    return probe.is(0, "PSM ") && probe.is(8, "FILE");
}

NamePlan read_epic_psm(Reader& stream, ModuleInfo& info, MessageLocator&) {
    FormatDescriptor& d = info.current_descriptor;
    PsmChunks chunks = find_chunks(stream);
    // At most the bytes a song name shows.
    constexpr uint32_t shown_name = sizeof info.song_name - 1;
    if (chunks.title)
        place_song_name(d, chunks.title->data_start, std::min(chunks.title->length, shown_name));
    // The title is blank-padded; the converter left zero bytes in front of
    // some, which MASI shows as blanks: the name begins after them.
    uint8_t lead = 0;
    stream.seek(d.song_name_offset);
    while (d.song_name_length > 0 && stream.u8(lead) && lead == 0) {
        ++d.song_name_offset;
        --d.song_name_length;
    }
    for (const Chunk& song : chunks.songs) {
        uint8_t channels = 0;
        stream.seek(song.data_start + channels_in_song);
        if (stream.u8(channels))
            d.channel_count = std::max(d.channel_count, std::min<uint8_t>(channels, max_channels));
    }
    PlayList list = read_play_list(stream, chunks);
    d.song_length = static_cast<int16_t>(std::min<size_t>(list.orders.size(), INT16_MAX));

    const uint64_t name_at = list.sinaria ? sinaria_sample_name_in_sample : sample_name_in_sample;
    NameList names;
    for (const Chunk& sample : chunks.samples) {
        uint16_t number = 0;
        stream.seek(sample.data_start + name_at + sample_number_after_name);
        if (!stream.u16le(number) || number >= most_samples ||
            sample.length < name_at + sample_number_after_name + 2)
            continue;
        if (names.size() <= number) names.resize(number + 1u);
        names[number] = NamePlace{sample.data_start + name_at, sample_name_width};
    }
    return names;
}

// A row's entries: flags saying what follows, the channel, then the note,
// instrument and volume bytes the flags name and the effect.
constexpr uint8_t has_note = 0x80;
constexpr uint8_t has_instrument = 0x40;
constexpr uint8_t has_volume = 0x20;
constexpr uint8_t has_effect = 0x10;
constexpr size_t shortest_entry = 3;
constexpr uint16_t most_rows = 1024;
constexpr uint16_t most_patterns = 4000;

constexpr TimingCommand psm_timing[] = {
    {0x33, TimingRole::jump_in_halves}, {0x34, TimingRole::break_to_first_row},
    {0x35, TimingRole::pattern_loop},   {0x36, TimingRole::row_delay},
    {0x3D, TimingRole::speed},          {0x3E, TimingRole::tempo},
};

// Effects whose parameter has more bytes behind it.
size_t extra_bytes_of(uint8_t command) {
    constexpr uint8_t three_byte_offset = 0x29;
    constexpr uint8_t position_jump = 0x33;
    return command == three_byte_offset ? 2 : command == position_jump ? 1 : 0;
}

void read_row(const std::vector<uint8_t>& b, size_t at, size_t end, Pattern& p, uint16_t row) {
    while (end - at >= shortest_entry) {
        uint8_t flags = b[at];
        size_t channel = b[at + 1];
        at += 2;
        size_t fields = ((flags & has_note) != 0) + ((flags & has_instrument) != 0) +
                        ((flags & has_volume) != 0);
        at += std::min(fields, end - at);
        if ((flags & has_effect) == 0) continue;
        if (end - at < 2) return;
        const uint8_t command = b[at];
        const uint8_t param = b[at + 1];
        at += 2 + std::min(extra_bytes_of(command), end - at - 2);
        add_timing_command(p, row, channel, psm_timing, command, param);
    }
}

// A pattern chunk: its length once more, its name, its row count, then
// each row behind its size, which counts the size's two bytes too.
void read_pattern(Reader& stream, const Chunk& c, Song& song) {
    constexpr uint64_t length_again = 4;
    stream.seek(c.data_start + length_again);
    std::optional<PatternName> name = read_pattern_name(stream);
    uint16_t rows = 0;
    if (!name || !stream.u16le(rows)) {
        song.cut = true;
        return;
    }
    if (name->number >= most_patterns) return;
    if (song.patterns.size() <= name->number) song.patterns.resize(name->number + 1u);
    Pattern& p = song.patterns[name->number];
    p = Pattern{};
    p.rows = rows == 0 ? default_pattern_rows : std::min(rows, most_rows);

    uint64_t start = stream.tell();
    PackedData data(stream, start, static_cast<size_t>(c.end() > start ? c.end() - start : 0));
    if (data.cut_short()) song.cut = true;
    const std::vector<uint8_t>& b = data.bytes();
    size_t at = 0;
    constexpr size_t row_size_field = 2;
    for (uint16_t row = 0; row < p.rows && b.size() - at >= row_size_field; ++row) {
        size_t size = get_u16le(b.data() + at);
        if (size <= row_size_field) {
            at += row_size_field;
            continue;
        }
        size_t end = std::min(b.size(), at + size);
        read_row(b, at + row_size_field, end, p, row);
        at = end;
    }
}

std::optional<Song> decode_epic_psm_song(Reader& stream, const ModuleInfo&) {
    Song song;
    PsmChunks chunks = find_chunks(stream);
    PlayList list = read_play_list(stream, chunks);
    set_speed_and_tempo(song, list.speed.value_or(0), list.tempo.value_or(0));
    for (uint16_t n : list.orders) {
        if (n == end_of_song)
            song.orders.push_back({OrderType::end, 0});
        else if (n == marker)
            song.orders.push_back({OrderType::skip, 0});
        else
            song.orders.push_back({OrderType::play, n});
    }
    if (list.restart && *list.restart < song.orders.size()) song.restart = list.restart;
    std::vector<bool> played = played_patterns(song, most_patterns);
    for (const Chunk& c : chunks.patterns) {
        stream.seek(c.data_start + 4);
        std::optional<PatternName> name = read_pattern_name(stream);
        if (name && name->number < most_patterns && played[name->number])
            read_pattern(stream, c, song);
    }
    return song;
}

constexpr std::string_view epic_psm_extensions[] = {"psm"};

} // namespace

extern const Format epic_psm_format = {
    .kind = Kind::epic_psm,
    .id = "epic_psm",
    .descriptor = {.type_name = "Epic MegaGames PSM", .names = {.width = sample_name_width}},
    .extensions = epic_psm_extensions,
    .detect = detect_epic_psm,
    .read = read_epic_psm,
    .decode_song = decode_epic_psm_song,
};

} // namespace sondrix
