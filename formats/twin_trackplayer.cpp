// Twin TrackPlayer's DMO songs (TwinTeam): the whole file coded
// (formats/twin_team_coding.h); unpacked, "TwinTeam Module File" and CR LF,
// the song name in 28 bytes, the order, instrument and pattern counts, the
// initial speed and tempo, the panning of 32 channels, 256 orders, the
// packed lengths of 100 patterns and the instruments, each a 28-byte name
// and 19 bytes of settings, then the patterns in Scream Tracker 3's packed
// rows. The player plays nine AdLib voices. The playing time walks the
// orders and patterns as Scream Tracker 3's.
#include <array>
#include <vector>

#include "formats/format.h"
#include "formats/module_info.h"
#include "formats/reader.h"
#include "formats/song_decoders.h"
#include "formats/twin_team_coding.h"

namespace sondrix {

namespace {

constexpr std::string_view mark = "TwinTeam Module File\r\n";
constexpr uint64_t song_name_at = mark.size();
constexpr uint32_t name_width = 28;
constexpr uint64_t orders_at = 52; // then the instrument and the pattern count
constexpr uint64_t counts_end = orders_at + 6;
constexpr uint64_t speed_at = 60; // 16 bits, then the tempo
constexpr uint64_t tempo_at = 62;
constexpr uint64_t order_list_at = 96;
constexpr uint64_t pattern_lengths_at = 352;
constexpr size_t pattern_length_slots = 100;
constexpr uint64_t instruments_at = 552;
constexpr uint32_t instrument_size = 47;
constexpr uint16_t most_orders = 255;
constexpr uint16_t most_instruments = 99;
constexpr uint16_t most_patterns = 99;
constexpr uint8_t channels = 9;

// What the blocks unpack to at most, as the player makes room for them.
constexpr uint64_t block_room = 0x2000;
// The key header, the block count, one block's coded length and its
// unpacked length, and a code byte.
constexpr size_t least_file = twin_team::block_lengths_at + 2 + 2 + 1;

struct Counts {
    uint16_t orders, instruments, patterns;
};

Counts counts_in(const uint8_t* at) {
    return {get_u16le(at), get_u16le(at + 2), get_u16le(at + 4)};
}

bool counts_hold(const Counts& c) {
    return c.orders <= most_orders && c.instruments <= most_instruments &&
           c.patterns <= most_patterns;
}

// The file's first bytes up to the end of its first block, decrypted; empty
// when the key header's check fails or the block table does not fit.
std::vector<uint8_t> first_block_decrypted(const Probe& probe) {
    std::vector<uint8_t> bytes(probe.head(), probe.head() + probe.got());
    if (!twin_team::decrypt(bytes, probe.got() == probe.size())) return {};
    const uint64_t blocks = get_u16le(bytes.data() + twin_team::block_count_at);
    const uint64_t first_block = twin_team::block_lengths_at + 2 * blocks;
    if (blocks == 0 || first_block + 2 > bytes.size()) return {};
    const uint64_t end = first_block + get_u16le(bytes.data() + twin_team::block_lengths_at);
    if (end <= bytes.size() || end > probe.size()) return bytes;
    // The first block reaches past the head: read it from the file.
    std::vector<uint8_t> longer(static_cast<size_t>(end));
    if (!probe.bytes(0, longer.data(), longer.size()) ||
        !twin_team::decrypt(longer, end == probe.size()))
        return {};
    return longer;
}

// The key costs a round of the generator for each that the header asks,
// up to 65,536: some 40 microseconds, more than a whole report, for every
// file of no kind. The one song known asks for 177, so songs asking for
// more than this many are not looked for.
constexpr uint16_t most_rounds = 4095;

// The check word of the key header, then the mark and the counts where
// the first block unpacks.
bool detect_dmo(const Probe& probe) {
    if (!probe.has(least_file) || get_u16le(probe.head() + twin_team::rounds_at) > most_rounds)
        return false;
    // The check word before any copy: 1 file of no kind in 65,536 passes.
    if (!twin_team::check_word_holds(std::span<const uint8_t, twin_team::key_header_size>(
            probe.head(), twin_team::key_header_size)))
        return false;
    std::vector<uint8_t> coded = first_block_decrypted(probe);
    if (coded.empty()) return false;
    std::vector<uint8_t> head = twin_team::unpack(coded, counts_end);
    return head.size() == counts_end &&
           std::string_view(reinterpret_cast<const char*>(head.data()), mark.size()) == mark &&
           counts_hold(counts_in(head.data() + orders_at));
}

std::optional<CodedPart> locate_dmo(const Probe& probe) {
    std::array<uint8_t, twin_team::block_lengths_at> header{};
    if (!probe.bytes(0, header.data(), header.size()) || !twin_team::decrypt(header, false))
        return std::nullopt;
    return CodedPart{Coding::twin_team, 0, probe.size(),
                     block_room * get_u16le(header.data() + twin_team::block_count_at)};
}

NamePlan read_dmo(Reader& stream, ModuleInfo& info, MessageLocator&) {
    FormatDescriptor& d = info.current_descriptor;
    std::array<uint8_t, counts_end - orders_at> bytes{};
    stream.seek(orders_at);
    if (!stream.read_exact(bytes.data(), bytes.size())) return NameList{};
    const Counts c = counts_in(bytes.data());
    if (!counts_hold(c)) return NameList{};
    d.song_length = static_cast<int16_t>(c.orders);
    return NameTable{.first = instruments_at,
                     .stride = instrument_size,
                     .count = c.instruments,
                     .width = name_width};
}

std::optional<Song> decode_dmo(Reader& stream, const ModuleInfo&) {
    std::array<uint8_t, counts_end - orders_at> bytes{};
    stream.seek(orders_at);
    if (!stream.read_exact(bytes.data(), bytes.size())) return std::nullopt;
    const Counts c = counts_in(bytes.data());
    if (!counts_hold(c)) return std::nullopt;
    Song song;
    song.notes_read = true;
    uint16_t speed = 0;
    uint16_t tempo = 0;
    stream.seek(speed_at);
    if (!stream.u16le(speed) || !stream.seek(tempo_at) || !stream.u16le(tempo)) return std::nullopt;
    set_speed_and_tempo(song, static_cast<uint8_t>(std::min<uint16_t>(speed, UINT8_MAX)),
                        static_cast<uint8_t>(std::min<uint16_t>(tempo, UINT8_MAX)));
    stream.seek(order_list_at);
    read_marked_orders(stream, c.orders, song);
    std::array<uint8_t, 2 * pattern_length_slots> lengths{};
    stream.seek(pattern_lengths_at);
    if (!stream.read_exact(lengths.data(), lengths.size())) return std::nullopt;
    // The patterns one after the other behind the instruments.
    uint64_t at = instruments_at + uint64_t{instrument_size} * c.instruments;
    for (size_t p = 0; p < c.patterns; ++p) {
        const uint16_t length = get_u16le(lengths.data() + 2 * p);
        song.patterns.push_back(read_scream_tracker_3_rows(stream, at, length, song));
        at += length;
    }
    return song;
}

constexpr std::string_view dmo_extensions[] = {"dmo"};

} // namespace

extern const Format twin_trackplayer_format = {
    .kind = Kind::twin_trackplayer,
    .id = "twin_trackplayer",
    .descriptor = {.type_name = "Twin TrackPlayer",
                   .channel_count = channels,
                   .song_name_offset = song_name_at,
                   .song_name_length = name_width},
    .extensions = dmo_extensions,
    .detect = detect_dmo,
    .read = read_dmo,
    .decode_song = decode_dmo,
    .coded = locate_dmo,
};

} // namespace sondrix
