// Twin TrackPlayer's DMO songs (TwinTeam): the whole file coded
// (formats/twin_team_coding.h); unpacked, "TwinTeam Module File" and CR LF,
// the song name in 28 bytes, the order, instrument and pattern counts, the
// initial speed and tempo, the panning of 32 channels, 256 orders, the
// packed lengths of 100 patterns and the instruments, each a 28-byte name
// and 19 bytes of settings, then the patterns in Scream Tracker 3's packed
// rows. The player plays nine AdLib voices.
#include <array>
#include <vector>

#include "formats/format.h"
#include "formats/module_info.h"
#include "formats/reader.h"
#include "formats/twin_team_coding.h"

namespace sondrix {

namespace {

constexpr std::string_view mark = "TwinTeam Module File\r\n";
constexpr uint64_t song_name_at = mark.size();
constexpr uint32_t name_width = 28;
constexpr uint64_t orders_at = 52; // then the instrument and the pattern count
constexpr uint64_t counts_end = orders_at + 6;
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

// The check word of the key header, then the mark and the counts where
// the first block unpacks.
bool detect_dmo(const Probe& probe) {
    if (!probe.has(least_file)) return false;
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
    .decode_song = no_song_decoder,
    .coded = locate_dmo,
};

} // namespace sondrix
